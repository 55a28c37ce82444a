#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>

struct redisContext;

namespace zarvel::score::bench {

// A Redis server of the machine's own (Debian's redis-server), the peer the score load is
// measured against: started on a free loopback port in a folder of its own, with an
// append-only file synchronised at every write, so a reply means the write is on disk as
// our "Done" does. Stopped (and killed if it must) when the object goes.
class RedisPeer {
public:
    RedisPeer() = default;
    RedisPeer(const RedisPeer&) = delete;
    RedisPeer& operator=(const RedisPeer&) = delete;
    ~RedisPeer();

    // The program, or empty when the machine has none.
    static std::string Binary();
    // Starts it in dir; false with the reason in *why.
    bool Start(const std::string& dir, std::string* why);
    void Stop();

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }

    // Writes `count` players in pipelined batches, as the score store is seeded.
    bool Seed(int64_t count, std::string* why);

    // What a score post does in the peer, on one connection: the player's best score into
    // the world sorted set and the player's row into a hash, sent together (one round
    // trip), answered once both are on disk.
    class Connection {
    public:
        explicit Connection(int port);
        ~Connection();
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        bool Ok() const { return context_ != nullptr; }
        bool Post(const std::string& id, const std::string& name, const std::string& country,
                  int64_t score);

    private:
        redisContext* context_ = nullptr;
    };

private:
    pid_t pid_ = -1;
    int port_ = -1;
};

}  // namespace zarvel::score::bench
