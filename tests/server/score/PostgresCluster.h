#pragma once
#include <memory>
#include <string>

namespace zarvel::score::test {

// A throwaway PostgreSQL cluster of Debian's server for the tests of one process: made
// with initdb in a temporary folder, started on a free loopback port, and stopped and
// removed when the process ends, by a watchdog child that outlives a crash too.
class PostgresCluster {
public:
    // The process's cluster, started on first use; null with the reason in *error when
    // PostgreSQL cannot be started here.
    static PostgresCluster* Shared(std::string* error);
    ~PostgresCluster();

    // A fresh, empty database; its connection address.
    std::string CreateDatabase();
    int Port() const { return port_; }

private:
    PostgresCluster() = default;
    bool Start(std::string* error);

    std::string dir_;
    int port_ = -1;
    int watchdogPipe_ = -1;
    int watchdogPid_ = -1;
    int databases_ = 0;
};

}  // namespace zarvel::score::test
