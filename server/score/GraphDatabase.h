#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zarvel::score {

// The friends service's tables in the service's database, reached through statements
// that both backends understand: parameters are written $1, $2, ... and always bound,
// never spliced into the text.
class GraphDatabase {
public:
    using Param = std::variant<std::string, int64_t>;
    using Params = std::vector<Param>;
    // Every column as text (integers in decimal, NULL as empty).
    using Rows = std::vector<std::vector<std::string>>;

    // Statements of one transaction.
    class Session {
    public:
        virtual ~Session() = default;
        virtual Rows Query(std::string_view sql, const Params& params = {}) = 0;
    };

    virtual ~GraphDatabase() = default;

    // One statement in a transaction of its own.
    virtual Rows Query(std::string_view sql, const Params& params = {}) = 0;
    // Runs work in one transaction that writes; it commits when work returns and rolls
    // back when it throws (the exception goes on).
    virtual void Transaction(const std::function<void(Session&)>& work) = 0;

    // "sqlite:PATH" or "postgresql://..." as for the score store; creates the tables when
    // missing. Throws std::runtime_error with a message for the operator.
    static std::unique_ptr<GraphDatabase> Open(const std::string& url, size_t connections);

    // The tables, in statements both backends take.
    static const std::vector<std::string_view>& Schema();
};

}  // namespace zarvel::score
