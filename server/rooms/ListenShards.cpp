#include "ListenShards.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "DatagramBatch.h"
#include "platform/rooms/RoomNames.h"

namespace zarvel::roomservice {

namespace {

// Binds a plain socket (no port sharing) to the address and lets it go again: a port that
// is taken fails here, even by a group of shared sockets that would let us in, and port 0
// becomes a free port the group can bind.
bool ClaimPort(ENetAddress& address, std::string& error) {
    int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in sin = batch::ToSocketAddress(address);
    socklen_t len = sizeof sin;
    bool ok = bind(probe, reinterpret_cast<sockaddr*>(&sin), sizeof sin) == 0 &&
              getsockname(probe, reinterpret_cast<sockaddr*>(&sin), &len) == 0;
    if (ok)
        address.port = ntohs(sin.sin_port);
    else
        error = std::strerror(errno);
    close(probe);
    return ok;
}

}  // namespace

std::vector<ENetHost*> CreateListenShards(const std::string& text, size_t count, size_t peers,
                                          size_t channels, std::string& error) {
    ENetAddress address{};
    std::string host;
    if (!platform::SplitHostPort(text, host, address.port) ||
        enet_address_set_host(&address, host.c_str()) != 0) {
        error = "not an address: " + text;
        return {};
    }
    std::string why;
    if (!ClaimPort(address, why)) {
        error = "cannot listen on " + text + ": " + why;
        return {};
    }
    std::vector<ENetHost*> shards;
    auto fail = [&](const std::string& what) {
        for (ENetHost* h : shards) enet_host_destroy(h);
        error = "cannot listen on " + text + ": " + what;
        return std::vector<ENetHost*>{};
    };
    sockaddr_in sin = batch::ToSocketAddress(address);
    for (size_t i = 0; i < count; ++i) {
        // Made unbound, so the port can be shared before the socket is bound.
        ENetHost* h = enet_host_create(nullptr, peers, channels, 0, 0);
        if (!h) return fail("ENet could not make a host");
        shards.push_back(h);
        int one = 1;
        if (setsockopt(h->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
            bind(h->socket, reinterpret_cast<sockaddr*>(&sin), sizeof sin) != 0)
            return fail(std::strerror(errno));
        h->address = address;
    }
    return shards;
}

}  // namespace zarvel::roomservice
