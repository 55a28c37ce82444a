#include "SealKeyGuard.h"

#include <filesystem>

namespace zarvel::score {
namespace {

constexpr const char* kSetting = "seal_key_fingerprint";

std::string Stored(GraphDatabase& db) {
    const auto rows = db.Query("SELECT value FROM service_settings WHERE name = $1", {kSetting});
    return rows.empty() ? std::string() : rows[0][0];
}

}  // namespace

std::unique_ptr<KeySeal> SealKeyGuard::Open(const std::string& path, ScoreStore& store,
                                            GraphDatabase& db, std::string* error) {
    const std::string known = Stored(db);
    const auto sample = store.AnySealedKey();
    std::error_code ec;
    if ((!known.empty() || sample) && !std::filesystem::exists(path, ec)) {
        *error = "the sealing key file " + path +
                 " is missing, and this database's device keys are sealed with another: "
                 "restore the file, or start with the --seal-key file of the other instances "
                 "on this database (a new key would refuse every registered player)";
        return nullptr;
    }
    auto seal = KeySeal::OpenFile(path, error);
    if (!seal) return nullptr;
    const std::string mine = seal->Fingerprint();
    const bool opens = sample ? seal->Unseal(sample->second, sample->first).has_value() : true;
    if ((!known.empty() && known != mine) || !opens) {
        *error = "the sealing key in " + path +
                 " is not the one this database's device keys were sealed with: start with "
                 "the --seal-key file of the other instances on this database";
        return nullptr;
    }
    if (known.empty()) {
        // The first instance on the database names the key; one that raced it with
        // another key finds out here.
        db.Query("INSERT INTO service_settings (name, value) VALUES ($1, $2) ON CONFLICT DO "
                 "NOTHING",
                 {kSetting, mine});
        if (Stored(db) != mine) {
            *error = "another instance started on this database with a different sealing key "
                     "than " + path + ": give every instance the same --seal-key";
            return nullptr;
        }
    }
    return seal;
}

}  // namespace zarvel::score
