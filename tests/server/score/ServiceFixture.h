#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FormClient.h"
#include "ServiceProcess.h"

namespace zarvel::score::test {

enum class Backend { SQLite, PostgreSQL };

// Names the parameterised cases ".../SQLite", ".../PostgreSQL".
std::string BackendName(const testing::TestParamInfo<Backend>& info);
void PrintTo(Backend backend, std::ostream* os);

// One player's score post, in the game's field order.
struct Player {
    std::string idUser;
    std::string name = "Null";
    std::string avatar = "Null";
    std::string country = "Null";
    int64_t score = 0;
    int64_t win = 0;
    int64_t lose = 0;
    int64_t fail = 0;

    Form ToForm() const;
    // The form with the device key offered (registration) and/or the signature; numbered
    // seq when it is above 0, as the game sends it, else as older games did.
    Form Signed(const std::string& keyHex, bool offerKey, int64_t seq = 0) const;
};

// A board reply split into rows of fields; "null" is no rows.
std::vector<std::vector<std::string>> Rows(const std::string& body);

// A temporary folder and an empty database of the backend under test (a fresh SQLite
// file, or a fresh database of the process's throwaway PostgreSQL cluster), and the real
// service program on it.
class ServiceFixture : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the service on this test's database; rate limits and geocoding are off and
    // passwords cheap to hash unless extra says otherwise.
    void StartService(const std::vector<std::string>& extra = {});
    void RestartService(const std::vector<std::string>& extra = {});
    FormClient& Client() { return *client_; }

    Reply Post(const Player& p) { return client_->Post("/PostScoreZarvel.php", p.ToForm()); }
    Reply PostForm(const Form& f) { return client_->Post("/PostScoreZarvel.php", f); }
    std::vector<std::vector<std::string>> World(const std::string& limit = "30");
    std::vector<std::vector<std::string>> Country(const std::string& country);
    std::vector<std::vector<std::string>> Multiplayer();

    // The service's arguments: this test's database and sealing key, rate limits and
    // geocoding off, each replaced by extra when it names the same flag.
    std::vector<std::string> Args(const std::vector<std::string>& extra) const;

    std::string dir_;
    std::string db_;
    ServiceProcess service_;
    std::unique_ptr<FormClient> client_;
};

}  // namespace zarvel::score::test
