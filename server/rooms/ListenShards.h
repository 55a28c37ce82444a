#pragma once
// One listen address served by several ENet hosts. Their sockets share the port through
// SO_REUSEPORT, and the kernel hands each client's datagrams to one socket of the group,
// chosen by the client's address, so a client always meets the same host. ENet walks every
// peer of a host each time the host is serviced; small hosts keep that walk short however
// many players the address carries.
#include <enet/enet.h>

#include <string>
#include <vector>

namespace zarvel::roomservice {

// Binds `count` ENet hosts of `peers` slots each to "host:port" (port 0 picks a free one).
// A port anybody else holds is an error, another service of ours on it included. On
// failure nothing is left bound and `error` says why.
std::vector<ENetHost*> CreateListenShards(const std::string& address, size_t count, size_t peers,
                                          size_t channels, std::string& error);

}  // namespace zarvel::roomservice
