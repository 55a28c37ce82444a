#pragma once
#include <memory>
#include <string>

#include "GraphDatabase.h"
#include "KeySeal.h"
#include "ScoreStore.h"

namespace zarvel::score {

// Opens the sealing key for a database and makes sure it is the database's own. The
// database remembers a fingerprint of the key it was first used with (an HMAC under the
// key, which tells nothing of it); a service whose key file is missing or holds another
// key would refuse every registered player for ever, so it does not start: the operator
// restores the file, or gives every instance on the database the same --seal-key.
class SealKeyGuard {
public:
    // The key in path (made there only for a database that has no sealed keys and no
    // fingerprint yet), or nothing with the reason in *error.
    static std::unique_ptr<KeySeal> Open(const std::string& path, ScoreStore& store,
                                         GraphDatabase& db, std::string* error);
};

}  // namespace zarvel::score
