/*
 * Chooses the storage backend by the scheme at the front of the --db address, and masks passwords
 * in that address before it is logged. Both functions work on the text alone; opening the database
 * is left to the backend.
 */
#include "ScoreStore.h"

#include <stdexcept>

#include "PostgresScoreStore.h"
#include "SqliteScoreStore.h"

namespace zarvel::score {

std::unique_ptr<ScoreStore> ScoreStore::Open(const std::string& url, size_t readers,
                                             size_t writers) {
    if (url.starts_with("sqlite:")) {
        const std::string path = url.substr(7);
        if (path.empty()) throw std::runtime_error("--db sqlite: needs a file path");
        return std::make_unique<SqliteScoreStore>(path, readers);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
        return std::make_unique<PostgresScoreStore>(url, readers, writers);
    throw std::runtime_error("--db must be sqlite:PATH or postgresql://...");
}

std::string ScoreStore::Redacted(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?", start);
    const std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    // The last '@' ends the credentials, so a password that itself holds an '@' is masked whole.
    const size_t at = authority.rfind('@');
    const size_t colon = authority.find(':');
    std::string out = url;
    // The colon must come before the '@': "u:p@h:1" becomes "u:***@h:1", while the port's colon in
    // "u@h:1" is left alone.
    if (at != std::string::npos && colon != std::string::npos && colon < at)
        out.replace(start + colon + 1, at - colon - 1, "***");
    // A password can also come as a query parameter.
    if (const size_t p = out.find("password="); p != std::string::npos) {
        const size_t stop = out.find('&', p);
        out.replace(p + 9, (stop == std::string::npos ? out.size() : stop) - p - 9, "***");
    }
    return out;
}

}  // namespace zarvel::score
