#include "DatagramBatch.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace zarvel::roomservice::batch {

namespace {

constexpr size_t kBatch = 64;
// ENet never sends or accepts a datagram above its largest MTU.
constexpr size_t kDatagram = ENET_PROTOCOL_MAXIMUM_MTU;

struct Batched {
    // Read ahead: datagrams [next, count) are still for ENet.
    std::vector<uint8_t> in = std::vector<uint8_t>(kBatch * kDatagram);
    std::array<sockaddr_in, kBatch> from{};
    std::array<size_t, kBatch> length{};
    std::array<int64_t, kBatch> arrival{};
    std::array<std::array<uint8_t, CMSG_SPACE(sizeof(timespec))>, kBatch> control{};
    size_t next = 0, count = 0;
    // The last read found the socket's queue emptied: the next empty ring ends ENet's
    // batch without asking the kernel again.
    bool drained = false;
    int64_t lastArrival = 0;
    // Gathered for sending.
    std::vector<uint8_t> out = std::vector<uint8_t>(kBatch * kDatagram);
    std::array<sockaddr_in, kBatch> to{};
    std::array<size_t, kBatch> outLength{};
    size_t pending = 0;
};

Counters counters_;
// By descriptor; a socket's entry exists while it is adopted.
std::vector<std::unique_ptr<Batched>> sockets_;
// Adopted sockets with datagrams gathered since they were last written.
std::vector<ENetSocket> pendingSockets_;

Batched* Find(ENetSocket socket) {
    if (socket < 0 || size_t(socket) >= sockets_.size()) return nullptr;
    return sockets_[size_t(socket)].get();
}

void FromSocketAddress(const sockaddr_in& sin, ENetAddress* a) {
    if (!a) return;
    a->host = sin.sin_addr.s_addr;
    a->port = ntohs(sin.sin_port);
}

int64_t ArrivalOf(const msghdr& h) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(const_cast<msghdr*>(&h), c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        }
    }
    return 0;
}

// Reads up to a batch; false when the kernel had nothing (or failed).
bool Fill(ENetSocket socket, Batched& b) {
    std::array<mmsghdr, kBatch> h{};
    std::array<iovec, kBatch> iov{};
    for (size_t i = 0; i < kBatch; ++i) {
        iov[i] = {b.in.data() + i * kDatagram, kDatagram};
        h[i].msg_hdr.msg_name = &b.from[i];
        h[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        h[i].msg_hdr.msg_iov = &iov[i];
        h[i].msg_hdr.msg_iovlen = 1;
        h[i].msg_hdr.msg_control = b.control[i].data();
        h[i].msg_hdr.msg_controllen = b.control[i].size();
    }
    int got = recvmmsg(socket, h.data(), kBatch, MSG_DONTWAIT, nullptr);
    ++counters_.reads;
    b.next = b.count = 0;
    if (got <= 0) {
        b.drained = true;
        return false;
    }
    b.drained = size_t(got) < kBatch;
    for (size_t i = 0; i < size_t(got); ++i) {
        // A datagram longer than any of ENet's is nobody's: dropped here, not an error.
        if (h[i].msg_hdr.msg_flags & MSG_TRUNC) continue;
        size_t k = b.count++;
        if (k != i) {
            std::memmove(b.in.data() + k * kDatagram, b.in.data() + i * kDatagram, h[i].msg_len);
            b.from[k] = b.from[i];
        }
        b.length[k] = h[i].msg_len;
        b.arrival[k] = ArrivalOf(h[i].msg_hdr);
    }
    return true;
}

int ReceiveBatched(ENetSocket socket, Batched& b, ENetAddress* address, ENetBuffer* buffers,
                   size_t bufferCount) {
    while (b.next == b.count) {
        if (b.drained) {
            b.drained = false;
            return 0;
        }
        if (!Fill(socket, b)) return 0;
    }
    size_t k = b.next++;
    const uint8_t* data = b.in.data() + k * kDatagram;
    size_t left = b.length[k];
    for (size_t i = 0; i < bufferCount && left > 0; ++i) {
        size_t n = std::min(left, buffers[i].dataLength);
        std::memcpy(buffers[i].data, data, n);
        data += n;
        left -= n;
    }
    if (left > 0) return -1;  // longer than ENet's buffer, as its own layer reports it
    FromSocketAddress(b.from[k], address);
    b.lastArrival = b.arrival[k];
    return int(b.length[k]);
}

// A free slot for one more datagram, writing the gathered ones first when all are taken.
uint8_t* NextSlot(ENetSocket socket, Batched& b, const ENetAddress& to, size_t length) {
    if (b.pending == kBatch) Flush(socket);
    if (b.pending == 0) pendingSockets_.push_back(socket);
    b.to[b.pending] = ToSocketAddress(to);
    b.outLength[b.pending] = length;
    return b.out.data() + b.pending++ * kDatagram;
}

int SendBatched(ENetSocket socket, Batched& b, const ENetAddress* address,
                const ENetBuffer* buffers, size_t bufferCount) {
    size_t total = 0;
    for (size_t i = 0; i < bufferCount; ++i) total += buffers[i].dataLength;
    if (total > kDatagram || !address) return -1;
    uint8_t* slot = NextSlot(socket, b, *address, total);
    for (size_t i = 0; i < bufferCount; ++i) {
        std::memcpy(slot, buffers[i].data, buffers[i].dataLength);
        slot += buffers[i].dataLength;
    }
    return int(total);
}

}  // namespace

sockaddr_in ToSocketAddress(const ENetAddress& a) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(a.port);
    sin.sin_addr.s_addr = a.host;
    return sin;
}

void Adopt(ENetSocket socket) {
    if (socket < 0) return;
    if (size_t(socket) >= sockets_.size()) sockets_.resize(size_t(socket) + 1);
    if (!sockets_[size_t(socket)]) sockets_[size_t(socket)] = std::make_unique<Batched>();
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
}

void Release(ENetSocket socket) {
    if (!Find(socket)) return;
    Flush(socket);
    sockets_[size_t(socket)].reset();
    std::erase(pendingSockets_, socket);
}

bool Queue(ENetSocket socket, const ENetAddress& to, std::span<const uint8_t> head,
           std::span<const uint8_t> body) {
    Batched* b = Find(socket);
    if (!b || head.size() + body.size() > kDatagram) return false;
    uint8_t* slot = NextSlot(socket, *b, to, head.size() + body.size());
    std::memcpy(slot, head.data(), head.size());
    if (!body.empty()) std::memcpy(slot + head.size(), body.data(), body.size());
    return true;
}

void FlushAll() {
    // Flush takes the socket off the list.
    while (!pendingSockets_.empty()) Flush(pendingSockets_.back());
}

void Flush(ENetSocket socket) {
    Batched* b = Find(socket);
    if (!b || b->pending == 0) {
        std::erase(pendingSockets_, socket);
        return;
    }
    std::array<mmsghdr, kBatch> h{};
    std::array<iovec, kBatch> iov{};
    for (size_t i = 0; i < b->pending; ++i) {
        iov[i] = {b->out.data() + i * kDatagram, b->outLength[i]};
        h[i].msg_hdr.msg_name = &b->to[i];
        h[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
        h[i].msg_hdr.msg_iov = &iov[i];
        h[i].msg_hdr.msg_iovlen = 1;
    }
    size_t sent = 0;
    while (sent < b->pending) {
        int n = sendmmsg(socket, h.data() + sent, unsigned(b->pending - sent), MSG_NOSIGNAL);
        ++counters_.writes;
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The first unsent one failed (a full buffer, an unreachable port): it is
            // lost as a datagram on the wire can be, and the rest still go.
            ++counters_.dropped;
            ++sent;
        }
    }
    b->pending = 0;
    std::erase(pendingSockets_, socket);
}

bool Pump(ENetSocket socket, size_t limit, Taker take, void* context) {
    Batched* b = Find(socket);
    if (!b) return true;  // ENet reads it itself
    for (size_t read = 0; read < limit && b->next == b->count;) {
        if (!Fill(socket, *b)) break;
        read += b->count;
        size_t kept = 0;
        for (size_t i = 0; i < b->count; ++i) {
            uint8_t* data = b->in.data() + i * kDatagram;
            ENetAddress from;
            FromSocketAddress(b->from[i], &from);
            if (take(context, {data, b->length[i]}, from, b->arrival[i])) continue;
            if (kept != i) {
                std::memmove(b->in.data() + kept * kDatagram, data, b->length[i]);
                b->from[kept] = b->from[i];
                b->length[kept] = b->length[i];
                b->arrival[kept] = b->arrival[i];
            }
            ++kept;
        }
        b->count = kept;
        if (b->drained) break;  // the kernel's queue is empty
    }
    return b->next < b->count;
}

bool HasBuffered(ENetSocket socket) {
    Batched* b = Find(socket);
    return b && b->next < b->count;
}

int64_t LastArrivalNs(ENetSocket socket) {
    Batched* b = Find(socket);
    return b ? b->lastArrival : 0;
}

const Counters& counters() {
    return counters_;
}

}  // namespace zarvel::roomservice::batch

using zarvel::roomservice::batch::Batched;

extern "C" {

// ENet's socket calls, in the service program. The unbatched paths are ENet's own: one
// sendmsg or recvmsg, 0 when the socket would block, -1 on an error.
int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                     size_t bufferCount) {
    using namespace zarvel::roomservice::batch;
    if (Batched* b = Find(socket)) return SendBatched(socket, *b, address, buffers, bufferCount);
    msghdr h{};
    sockaddr_in sin{};
    if (address) {
        sin = ToSocketAddress(*address);
        h.msg_name = &sin;
        h.msg_namelen = sizeof sin;
    }
    // ENet's buffers are laid out as iovecs on this platform.
    h.msg_iov = reinterpret_cast<iovec*>(const_cast<ENetBuffer*>(buffers));
    h.msg_iovlen = bufferCount;
    ssize_t n = sendmsg(socket, &h, MSG_NOSIGNAL);
    if (n < 0) return errno == EWOULDBLOCK ? 0 : -1;
    return int(n);
}

int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                        size_t bufferCount) {
    using namespace zarvel::roomservice::batch;
    if (Batched* b = Find(socket)) return ReceiveBatched(socket, *b, address, buffers, bufferCount);
    msghdr h{};
    sockaddr_in sin{};
    if (address) {
        h.msg_name = &sin;
        h.msg_namelen = sizeof sin;
    }
    h.msg_iov = reinterpret_cast<iovec*>(buffers);
    h.msg_iovlen = bufferCount;
    ssize_t n = recvmsg(socket, &h, MSG_NOSIGNAL);
    if (n < 0) return errno == EWOULDBLOCK ? 0 : -1;
    if (h.msg_flags & MSG_TRUNC) return -1;
    FromSocketAddress(sin, address);
    return int(n);
}

}  // extern "C"
