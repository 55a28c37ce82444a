#include "VerificationStore.h"

#include <stdexcept>

#include "PostgresVerificationStore.h"
#include "SqliteVerificationStore.h"

namespace zarvel::score {

const char* VerificationStore::StateName(State state) {
    switch (state) {
        case State::Pending:
            return "pending";
        case State::Verified:
            return "verified";
        case State::Refused:
            return "refused";
    }
    return "pending";
}

std::unique_ptr<VerificationStore> VerificationStore::Open(const std::string& url) {
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return std::make_unique<PostgresVerificationStore>(url);
    const std::string path = url.starts_with("sqlite:") ? url.substr(7) : url;
    if (path.empty()) throw std::runtime_error("--verify-db needs a file path");
    return std::make_unique<SqliteVerificationStore>(path);
}

}  // namespace zarvel::score
