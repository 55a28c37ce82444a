#include "scenes/ReplaySession.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "platform/app/Application.h"
#include "platform/app/Settings.h"
#include "platform/core/Log.h"
#include "platform/core/Presentation.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/input/InputTap.h"
#include "platform/replay/ReplayFolder.h"
#include "scenes/StoredPlayValues.h"

namespace zarvel {

using namespace platform;

namespace {

// Played-back sessions are one device of their own, so the saved values decipher alike
// wherever the replay was made.
constexpr const char* kReplayDevice = "replay-device";
// The settings that change play: the player who plays, and the adverts between runs.
constexpr const char* kPlaySettings[] = {"autoplay", "ads"};

DateTime AddSeconds(const DateTime& d, long long seconds) {
    std::tm tm{};
    tm.tm_year = d.year - 1900;
    tm.tm_mon = d.month - 1;
    tm.tm_mday = d.day;
    tm.tm_hour = d.hour;
    tm.tm_min = d.minute;
    tm.tm_sec = d.second;
    // The fields are local time; counting them as UTC keeps the sum the same everywhere.
    const std::time_t t = timegm(&tm) + std::time_t(seconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return {out.tm_year + 1900, out.tm_mon + 1, out.tm_mday,
            out.tm_hour,        out.tm_min,     std::min(out.tm_sec, 59)};
}

// The game's clock in a recorded or replayed session: the start, plus the session's time.
// The wall clock is read once, at start-up, and goes into the replay.
void SetSessionClock(const DateTime& start) {
    Device::SetClock([start] { return AddSeconds(start, (long long)(Time::unscaledTime)); });
}

}  // namespace

ReplaySession::~ReplaySession() {
    if (mode_ != Mode::Off) {
        InputTap::Reset();
        Device::SetClock(nullptr);
        Presentation::Set(true);
    }
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

int ReplaySession::Prepare(GameRuntime::Options& o) {
    if (o.replayFile.empty() && o.verifyFile.empty()) {
        // An online race's other racer is not in a replay, nor a page opened from outside.
        if (Settings::Get("race") != "true" && o.showPage.empty()) mode_ = Mode::Record;
        return -1;
    }
    const bool verify = !o.verifyFile.empty();
    path_ = verify ? o.verifyFile : o.replayFile;
    const char* flag = verify ? "--verify" : "--replay";
    if (!o.inputFile.empty() || !o.showPage.empty()) {
        std::cerr << "zarvel: " << flag << " brings its own input: no --input or --show-page\n";
        return 2;
    }
    if (auto err = ReplayFile::Load(path_, file_); !err.empty()) {
        std::cerr << "zarvel: " << path_ << ": " << err << "\n";
        return 2;
    }
    if (file_.gameVersion != ReplayFile::GameVersion()) {
        std::cerr << "zarvel: " << path_ << ": recorded by game version " << file_.gameVersion
                  << ", this is " << ReplayFile::GameVersion() << "\n";
        return 2;
    }
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "zarvel-replay-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        std::cerr << "zarvel: cannot make a data directory for the replay\n";
        return 1;
    }
    tempDir_ = pattern;
    mode_ = verify ? Mode::Verify : Mode::Play;
    o.dataDir = tempDir_;
    o.profile.clear();
    o.seed = file_.seed;
    o.seedGiven = true;
    o.screen = std::to_string(file_.screenWidth) + "x" + std::to_string(file_.screenHeight);
    if (verify) {
        // As fast as it goes: headless, nothing drawn, every frame of the replay; and unless
        // asked for, nothing presented either (no interface lists, no sound mixed).
        o.headless = true;
        if (!o.verifyPresented) Presentation::Set(false);
        o.record.clear();
        o.screenshot.clear();
        o.seconds = -1;
        o.frames = long(file_.frameTicks.size());
    } else if (o.frames < 0 && o.seconds < 0) {
        o.frames = long(file_.frameTicks.size());
    }
    for (const char* key : kPlaySettings)
        if (auto err = Settings::Set(key, file_.SettingOr(key, Settings::Get(key)));
            !err.empty()) {
            std::cerr << "zarvel: " << path_ << ": " << err << "\n";
            return 2;
        }
    Settings::Set("race", "false");
    Settings::Set("realtime", "false");
    Settings::Set("device-id", kReplayDevice);
    return -1;
}

void ReplaySession::StoreOpened(const std::string& dataDir, const GameRuntime::Options& o) {
    if (mode_ == Mode::Off) return;
    if (playing()) {
        StoredPlayValues::Write(file_.stored);
        SetSessionClock(file_.start);
        return;
    }
    folder_ = dataDir + "/replays";
    file_ = ReplayFile{};
    file_.gameVersion = ReplayFile::GameVersion();
    file_.seed = o.seed;
    file_.start = Device::Now();
    if (!file_.start.IsValid()) file_.start = DateTime{};
    for (const char* key : kPlaySettings) file_.settings.emplace_back(key, Settings::Get(key));
    file_.stored = StoredPlayValues::Read();
    // A window's session time keeps step with the wall clock, so its game reads the clock as
    // start + session time, as the replay's re-run will. A headless session outruns the wall
    // clock and keeps the real one: its reminders and cooldowns are set against real time.
    if (!o.headless) SetSessionClock(file_.start);
}

void ReplaySession::Attach(Application& app) {
    if (mode_ == Mode::Off) return;
    auto inner = app.afterFrame;
    if (mode_ == Mode::Record) {
        // The window may have been given another size than asked for.
        file_.screenWidth = Screen::width;
        file_.screenHeight = Screen::height;
        file_.tickRate = app.tickRate();
        recorder_.Begin(file_);
        InputTap::SetListener([this](const InputEvent& e) { recorder_.Note(e); });
        app.onFrameTicks = [this](uint32_t ticks) { recorder_.EndFrame(ticks); };
        app.afterFrame = [this, inner] {
            if (recorder_.recording() && watcher_.AfterFrame(recorder_.frameCount() - 1))
                Save(watcher_.result());
            return inner ? inner() : true;
        };
        return;
    }
    player_ = std::make_unique<ReplayPlayer>(file_);
    InputTap::SetLiveBlocked(true);
    auto before = app.beforeFrame;
    app.beforeFrame = [this, before] {
        if (before) before();
        player_->ApplyEvents();
    };
    app.feedRate = file_.tickRate;
    app.feedTicks = [this](uint32_t& ticks) { return player_->NextTicks(ticks); };
    app.afterFrame = [this, inner] {
        if (watcher_.AfterFrame(player_->frame() - 1) && !replayed_ &&
            watcher_.result().run == file_.result.run) {
            replayed_ = true;
            replayedResult_ = watcher_.result();
        }
        return inner ? inner() : true;
    };
}

void ReplaySession::Save(const RunWatcher::Result& result) {
    if (watcher_.online()) return;
    const ReplayFile replay = recorder_.Build(result);
    std::string error;
    const std::string bytes = replay.Encode(&error);
    std::string saved;
    if (bytes.empty() || !(error = ReplayFolder(folder_).Store(replay, bytes, &saved)).empty()) {
        Log::Get().warn("replay of run {} not saved: {}", result.run, error);
        return;
    }
    Log::Get().info("replay of run {} saved to {} ({} bytes)", result.run, saved, bytes.size());
}

std::string ReplaySession::Describe(const RunWatcher::Result& r) const {
    char line[160];
    std::snprintf(line, sizeof line, "score %.9g coins %lld distance %.9g ended %s after frame %u",
                  double(r.score), (long long)r.coins, double(r.distance),
                  ReplayFile::EndName(r.end), unsigned(r.frame));
    return line;
}

int ReplaySession::Finish(int status) {
    if (mode_ == Mode::Record) {
        if (recorder_.recording() && watcher_.inRun()) Save(watcher_.Unfinished());
        return status;
    }
    if (!playing()) return status;
    if (!replayed_ && file_.result.end == ReplayFile::End::Unfinished && watcher_.inRun() &&
        watcher_.runs() == file_.result.run) {
        replayed_ = true;
        replayedResult_ = watcher_.Unfinished();
    }
    const auto& want = file_.result;
    std::printf("replay: %s: run %u, %.3f s in %zu frames, seed %llu\n", path_.c_str(),
                unsigned(want.run), file_.Seconds(), file_.frameTicks.size(),
                (unsigned long long)file_.seed);
    std::printf("recorded: %s\n", Describe(want).c_str());
    if (replayed_)
        std::printf("replayed: %s\n", Describe(replayedResult_).c_str());
    else
        std::printf("replayed: run %u did not end as recorded (%u frames played)\n",
                    unsigned(want.run), unsigned(player_ ? player_->frame() : 0));
    const bool match = replayed_ && replayedResult_ == want &&
                       (!player_ || player_->finished());
    if (mode_ != Mode::Verify) return status;
    std::printf("%s\n", match ? "match" : "no match");
    std::fflush(stdout);
    return status != 0 ? status : (match ? 0 : 1);
}

}  // namespace zarvel
