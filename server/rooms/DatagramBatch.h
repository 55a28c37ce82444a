#pragma once
// The room service's socket layer under ENet. ENet reads and writes each datagram with a
// system call of its own, and on a busy service those calls and the empty reads that end
// each batch are much of the kernel's share of the core. A socket handed over here is read
// ahead in batches (recvmmsg), each datagram with the kernel's arrival time, and what ENet
// sends on it is gathered and written in one call (sendmmsg) when the service flushes.
//
// ENet's own enet_socket_send and enet_socket_receive are replaced in the service program
// (defined in DatagramBatch.cpp, which the dynamic linker prefers to libenet's); a socket
// not handed over is served one call at a time, exactly as ENet's own layer does.
#include <enet/enet.h>
#include <netinet/in.h>

#include <cstdint>
#include <span>

namespace zarvel::roomservice::batch {

// From now on the socket's datagrams are read and written in batches. Its owner calls
// Flush after each ENet call that may send on it.
void Adopt(ENetSocket socket);
// Back to one call per datagram; what was gathered is sent first.
void Release(ENetSocket socket);
// Writes what ENet gathered on the socket.
void Flush(ENetSocket socket);
// Writes what was gathered on every socket.
void FlushAll();
// Gathers a datagram of the service's own making (its head, then its body) on an adopted
// socket, behind what ENet gathered there; false when the socket is not adopted or the
// datagram is larger than any of ENet's.
bool Queue(ENetSocket socket, const ENetAddress& to, std::span<const uint8_t> head,
           std::span<const uint8_t> body);
// Offered one datagram read from a socket, with its sender and arrival time; true when it
// took the datagram, which ENet then never sees.
using Taker = bool (*)(void* context, std::span<const uint8_t> datagram, const ENetAddress& from,
                       int64_t arrivalNs);
// Reads up to about `limit` datagrams the socket has and offers each to `take`; those it
// leaves stay, in their order, for ENet's next read. True when any stayed. Datagrams still
// waiting for ENet are not passed over: nothing more is read until ENet has them.
bool Pump(ENetSocket socket, size_t limit, Taker take, void* context);
// Datagrams read ahead that ENet has not taken yet (the kernel's queue may be empty, so
// the socket's readiness no longer tells of them).
bool HasBuffered(ENetSocket socket);
// When the datagram ENet last read from the socket reached the machine, in nanoseconds
// of CLOCK_REALTIME; 0 when not known.
int64_t LastArrivalNs(ENetSocket socket);

// ENet's address (host in network order) as the socket calls take it.
sockaddr_in ToSocketAddress(const ENetAddress& address);

// Counters of the layer, for the service's stats: those of the calling thread's sockets.
// A socket is read and written by one thread only; Adopt and Release are called while no
// other thread uses the layer.
struct Counters {
    uint64_t reads = 0;     // recvmmsg calls
    uint64_t writes = 0;    // sendmmsg calls
    uint64_t dropped = 0;   // datagrams the kernel would not take (its buffer full)
    uint64_t unusable = 0;  // datagrams read that no ENet could use: empty, or too long
};
const Counters& counters();

}  // namespace zarvel::roomservice::batch
