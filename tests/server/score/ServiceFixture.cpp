#include "ServiceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "PostgresCluster.h"
#include "ScoreSignature.h"

namespace zarvel::score::test {

std::string BackendName(const testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Backend backend, std::ostream* os) {
    *os << (backend == Backend::SQLite ? "SQLite" : "PostgreSQL");
}

// Signed picks these pairs by index, so their order here must stay in step with ScorePostFields.
Form Player::ToForm() const {
    return {{"table", "useZarvel"},
            {"idUser", idUser},
            {"name", name},
            {"avatar", avatar},
            {"score", std::to_string(score)},
            {"country", country},
            {"win", std::to_string(win)},
            {"lose", std::to_string(lose)},
            {"fail", std::to_string(fail)}};
}

Form Player::Signed(const std::string& keyHex, bool offerKey, int64_t seq) const {
    Form form = ToForm();
    const ScorePostFields fields{form[0].second, form[1].second, form[2].second,
                                 form[3].second, form[4].second, form[5].second,
                                 form[6].second, form[7].second, form[8].second,
                                 seq > 0 ? std::to_string(seq) : ""};
    if (offerKey) form.emplace_back(ScoreSignature::kKeyField, keyHex);
    if (seq > 0) form.emplace_back(ScoreSignature::kSeqField, std::to_string(seq));
    form.emplace_back(ScoreSignature::kSignField, ScoreSignature::Sign(keyHex, fields));
    return form;
}

// Splits on newlines, then on semicolons. Blank lines are dropped but empty fields are kept, so
// "a;;b" gives three fields and "a;" gives two, the last one empty.
std::vector<std::vector<std::string>> Rows(const std::string& body) {
    std::vector<std::vector<std::string>> rows;
    if (body == "null") return rows;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        std::vector<std::string> fields;
        size_t f = 0;
        for (;;) {
            const size_t semi = line.find(';', f);
            // On the last field semi is npos, and the huge count that results makes substr take
            // the rest of the line.
            fields.push_back(line.substr(f, semi - f));
            if (semi == std::string::npos) break;
            f = semi + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

void ServiceFixture::SetUp() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/zarvel-score-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    if (GetParam() == Backend::SQLite) {
        db_ = "sqlite:" + dir_ + "/score.sqlite3";
        return;
    }
    std::string error;
    PostgresCluster* cluster = PostgresCluster::Shared(&error);
    if (!cluster) {
        const char* ci = std::getenv("CI");
        // Under CI a PostgreSQL that cannot start fails the test, so a broken setup is not hidden
        // among skips; elsewhere the case is skipped.
        if (ci && std::string(ci) == "true") FAIL() << "PostgreSQL is needed under CI: " << error;
        GTEST_SKIP() << "PostgreSQL cannot start here: " << error;
    }
    db_ = cluster->CreateDatabase();
}

void ServiceFixture::TearDown() {
    client_.reset();
    if (service_.Running()) service_.Kill();
    std::error_code ec;
    // A failed test keeps its folder, with the service log and any SQLite file, for inspection.
    // The error code overload keeps a failed removal from throwing during teardown.
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> ServiceFixture::Args(const std::vector<std::string>& extra) const {
    const std::vector<std::pair<std::string, std::string>> base = {
        {"--db", db_},
        {"--seal-key", dir_ + "/seal.key"},
        {"--borders", ""},
        {"--rate-user", "off"},
        {"--rate-address", "off"},
        {"--rate-login", "off"},
        {"--password-iterations", "1000"}};
    std::vector<std::string> args;
    // A default is left out when extra names its flag, so the program never gets both:
    // {"--rate-user", "5"} replaces "off" and the other defaults stay.
    for (const auto& [flag, value] : base)
        if (std::find(extra.begin(), extra.end(), flag) == extra.end())
            args.insert(args.end(), {flag, value});
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

void ServiceFixture::StartService(const std::vector<std::string>& extra) {
    const std::vector<std::string> args = Args(extra);
    // ASSERT_TRUE returns from this function only, so after a failed first start the caller runs
    // on with client_ still null.
    ASSERT_TRUE(service_.Start(dir_, args)) << service_.Log();
    client_ = std::make_unique<FormClient>(service_.Port());
}

void ServiceFixture::RestartService(const std::vector<std::string>& extra) {
    client_.reset();
    // The old process must exit with 0 before the new one starts. The folder, database and sealing
    // key path stay the same, so stored data can be checked across a restart; earlier extra
    // arguments are not remembered and must be passed again.
    ASSERT_EQ(service_.Stop(), 0) << service_.Log();
    StartService(extra);
}

std::vector<std::vector<std::string>> ServiceFixture::World(const std::string& limit) {
    return Rows(
        client_->Post("/GetScoreZarvel.php", {{"table", "useZarvel"}, {"limit", limit}}).body);
}

std::vector<std::vector<std::string>> ServiceFixture::Country(const std::string& country) {
    return Rows(client_
                    ->Post("/GetScoreCountryZarvel.php",
                           {{"table", "useZarvel"}, {"limit", "30"}, {"country", country}})
                    .body);
}

std::vector<std::vector<std::string>> ServiceFixture::Multiplayer() {
    return Rows(
        client_->Post("/GetDataMultiplayerZarvel.php", {{"table", "useZarvel"}, {"limit", "30"}})
            .body);
}

}  // namespace zarvel::score::test
