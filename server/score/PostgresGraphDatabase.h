#pragma once
#include <memory>
#include <string>

#include "ConnectionPool.h"
#include "GraphDatabase.h"

namespace zarvel::score {

// The friends tables in the score service's PostgreSQL database, through libpq on a
// small pool of connections; a transaction lost to a deadlock is run again.
class PostgresGraphDatabase : public GraphDatabase {
public:
    PostgresGraphDatabase(std::string conninfo, size_t connections);
    ~PostgresGraphDatabase() override;

    Rows Query(std::string_view sql, const Params& params = {}) override;
    void Transaction(const std::function<void(Session&)>& work) override;

private:
    class Connection;
    std::string conninfo_;
    std::unique_ptr<ConnectionPool<Connection>> pool_;
};

}  // namespace zarvel::score
