#include "online/ScoreRequests.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "common/scorepost/PostedReplay.h"
#include "common/scorepost/ScoreSignature.h"
#include "online/GetCountryPlayer.h"
#include "online/SealedPrefs.h"
#include "platform/device/Device.h"
#include "platform/http/HttpRequest.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayFolder.h"
#include "state/Modules.h"
#include "state/SaveLoadData.h"

namespace zarvel {

using namespace platform;

namespace {
std::string OrNull(const std::string& s) {
    return s.empty() ? "Null" : s;
}

std::string& ReplayFolderPath() {
    static std::string folder;
    return folder;
}

// The wait rule: look every Modules::requestTime seconds for up to Modules::maxTime, then
// wait for the reply however long it takes; no request is ever abandoned. An empty
// handle (nothing to send) completes at once.
Task Exchange(HttpRequest request, std::function<void(const HttpReply&)> done) {
    if (request.valid()) {
        for (double waited = 0; !request.isDone() && waited < Modules::maxTime;
             waited += Modules::requestTime)
            co_await Seconds{Modules::requestTime};
        HttpReply reply = co_await request;
        done(reply);
    } else {
        done(HttpReply{});
    }
}
}  // namespace

std::string ScoreRequests::DeviceId() {
    return OrNull(platform::Device::UniqueIdentifier());
}

std::string ScoreRequests::StoredCountry() {
    return OrNull(SaveLoadData::LoadData(GetCountryPlayer::nameVarCodeCountry, true));
}

namespace {
constexpr const char* kKeyPref = "SaveScoreKey";  // the signing key as older versions kept it
constexpr const char* kSealedKeyPref = "SaveScoreKeySealed";  // the device's signing key
constexpr const char* kKeyKnownPref = "SaveScoreKeyKnown";    // the service has filed it
constexpr const char* kPlayerPref = "SaveScorePlayer";        // the profile's idUser
constexpr const char* kPostNumberPref = "SaveScorePostNumber";  // the last post's number
constexpr const char* kKeyTaken = "Key already registered";

// "z" and 24 random hex digits: never a derived device id (12 letters and digits).
std::string NewPlayerId() {
    std::string id = "z";
    id += score::ScoreSignature::NewDeviceKey().substr(0, 24);
    return id;
}

bool IsPlayerId(const std::string& id) {
    return id.size() >= platform::Device::kMinIdLength && id.size() <= 64 && id != "Null";
}

bool HasDeviceKey() {
    if (auto key = SealedPrefs::BesideStore().Load(kSealedKeyPref);
        key && score::ScoreSignature::IsDeviceKey(*key))
        return true;
    return score::ScoreSignature::IsDeviceKey(SaveLoadData::LoadData(kKeyPref, true));
}

void TakeFreshPlayerId() {
    SaveLoadData::SaveData(kPlayerPref, NewPlayerId(), true);
    SaveLoadData::SaveData(kKeyKnownPref, "0", true);
}
}  // namespace

std::string ScoreRequests::PlayerId() {
    std::string id = SaveLoadData::LoadData(kPlayerPref, true);
    if (IsPlayerId(id)) return id;
    // No id kept: an installation from before posted as the device and its key is filed
    // under the device id; anything else is a new player.
    id = HasDeviceKey() ? DeviceId() : NewPlayerId();
    SaveLoadData::SaveData(kPlayerPref, id, true);
    return id;
}

std::string ScoreRequests::NextPostNumber() {
    using namespace std::chrono;
    const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t last = 0;
    const std::string stored = SaveLoadData::LoadData(kPostNumberPref, true);
    if (const auto n = score::ScoreSignature::ParseSeq(stored)) last = *n;
    // The clock keeps numbers growing where the store was copied back; the stored number
    // where the clock was set back.
    const int64_t next = std::max(now, last + 1);
    SaveLoadData::SaveData(kPostNumberPref, std::to_string(next), true);
    return std::to_string(next);
}

std::string ScoreRequests::DeviceKey() {
    const SealedPrefs sealed = SealedPrefs::BesideStore();
    if (auto key = sealed.Load(kSealedKeyPref); key && score::ScoreSignature::IsDeviceKey(*key))
        return *key;
    // A key kept in the clear by an earlier version, or where no sealing key could be kept:
    // the service knows it, so it stays the device's key, sealed from now on.
    std::string key = SaveLoadData::LoadData(kKeyPref, true);
    const bool kept = score::ScoreSignature::IsDeviceKey(key);
    if (!kept) key = score::ScoreSignature::NewDeviceKey();
    if (sealed.Save(kSealedKeyPref, key))
        SaveLoadData::DeleteVar(kKeyPref);
    else if (!kept)
        SaveLoadData::SaveData(kKeyPref, key, true);
    // A new key is a new player: under the old id the service keeps the lost key.
    if (!kept) TakeFreshPlayerId();
    return key;
}

bool ScoreRequests::KeyKnown() {
    return SaveLoadData::LoadData(kKeyKnownPref, true) == "1";
}

platform::HttpForm ScoreRequests::PostForm() {
    // The key first: a new one comes with the player id the form names.
    const std::string key = DeviceKey();
    platform::HttpForm form = UnsignedPostForm();
    // The post proves it comes from this device: its key goes along until the service has
    // filed it (trust on first use), and every post carries its number and signature.
    score::ScorePostFields f;
    std::string* slots[] = {&f.table,   &f.idUser, &f.name, &f.avatar, &f.score,
                            &f.country, &f.win,    &f.lose, &f.fail};
    for (size_t i = 0; i < form.fields().size() && i < std::size(slots); ++i)
        *slots[i] = form.fields()[i].second;
    f.seq = NextPostNumber();
    form.Add(score::ScoreSignature::kSeqField, f.seq);
    if (!KeyKnown()) form.Add(score::ScoreSignature::kKeyField, key);
    form.Add(score::ScoreSignature::kSignField, score::ScoreSignature::Sign(key, f));
    // The run behind the score, for the service to re-run; a post without one is taken
    // as before, unverified.
    if (std::string replay = BestRunReplay(); !replay.empty())
        form.Add(score::PostedReplay::kField, replay);
    return form;
}

void ScoreRequests::SetReplayFolder(std::string folder) {
    ReplayFolderPath() = std::move(folder);
}

std::string ScoreRequests::BestRunReplay() {
    if (ReplayFolderPath().empty()) return {};
    const std::string path = ReplayFolderPath() + "/" + ReplayFolder::kBestName;
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string bytes;
    bytes.resize(score::PostedReplay::kMaxBytes + 1);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > score::PostedReplay::kMaxBytes) return {};
    ReplayFile replay;
    if (!ReplayFile::Decode(bytes, replay).empty()) return {};
    if (Modules::RoundHalfEven(replay.result.score) != Modules::RoundHalfEven(Modules::totalScore))
        return {};
    return score::PostedReplay::Base64(bytes);
}

platform::HttpForm ScoreRequests::UnsignedPostForm() {
    platform::HttpForm form;
    form.Add("table", "useZarvel")
        .Add("idUser", PlayerId())
        .Add("name", Modules::fbName)
        .Add("avatar", OrNull(Modules::fbLinkAvatar))
        .Add("score", Modules::RoundHalfEven(Modules::totalScore))
        .Add("country", StoredCountry())
        .Add("win", Modules::winNow)
        .Add("lose", Modules::loseNow)
        .Add("fail", Modules::failNow);
    return form;
}

std::string ScoreRequests::PostAddress() {
    return Modules::linkPost;
}

platform::HttpForm ScoreRequests::BoardForm(Board board) {
    platform::HttpForm form;
    form.Add("table", "useZarvel").Add("limit", "30");
    if (board == Board::Country) form.Add("country", StoredCountry());
    // Rows end with the verified mark (the race board's wins have none).
    if (board != Board::Multiplayer) form.Add("verified", "mark");
    return form;
}

std::string ScoreRequests::BoardAddress(Board board) {
    switch (board) {
        case Board::World:
            return Modules::linkGet;
        case Board::Country:
            return Modules::linkGetCountry;
        case Board::Multiplayer:
            return Modules::linkGetDataMultiplayer;
    }
    return {};
}

bool ScoreRequests::ApplyPostReply(std::string_view body) {
    if (body == kKeyTaken) TakeFreshPlayerId();
    if (body != "Done") return false;
    // Accepted: the service knows this device's key from now on.
    if (!KeyKnown()) SaveLoadData::SaveData(kKeyKnownPref, "1", true);
    Modules::winNow = 0;
    Modules::loseNow = 0;
    Modules::failNow = 0;
    return true;
}

std::vector<BoardRow> ScoreRequests::ParseBoard(std::string_view body) {
    std::vector<BoardRow> rows;
    if (body.empty() || body == "null") return rows;
    int index = 0;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(start, end - start);
        if (!line.empty()) {
            BoardRow row;
            row.index = index;
            std::vector<std::string> parts;
            size_t f = 0;
            while (parts.size() < 4) {
                size_t semi = line.find(';', f);
                parts.emplace_back(
                    line.substr(f, semi == std::string_view::npos ? line.npos : semi - f));
                if (semi == std::string_view::npos) break;
                f = semi + 1;
            }
            // Lines of fewer than three fields are outside the protocol: skipped.
            if (parts.size() >= 3) {
                row.name = parts[0];
                row.avatar = parts[1];
                row.value = parts[2];
                row.verified = parts.size() == 4 && parts[3] == "1";
                rows.push_back(std::move(row));
            }
        }
        ++index;
        if (end == body.size()) break;
        start = end + 1;
    }
    return rows;
}

Task ScoreRequests::Post(std::function<void(bool)> done) {
    if (DeviceId() == "Null") return Exchange({}, [done](const HttpReply&) { done(true); });
    return Exchange(HttpRequest::PostForm(PostAddress(), PostForm()),
                    [done](const HttpReply& reply) { done(ApplyPostReply(reply.text())); });
}

Task ScoreRequests::FetchBoard(Board board, std::function<void(std::vector<BoardRow>)> done) {
    return Exchange(HttpRequest::PostForm(BoardAddress(board), BoardForm(board)),
                    [done](const HttpReply& reply) { done(ParseBoard(reply.text())); });
}

}  // namespace zarvel
