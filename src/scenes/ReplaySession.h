#pragma once
#include <memory>
#include <string>

#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "scenes/GameRuntime.h"
#include "scenes/RunWatcher.h"

namespace zarvel::platform {
class Application;
}

namespace zarvel {

// The replay side of a session. A normal session records itself from start-up and saves a
// replay in the data directory's replays/ folder each time a run ends. A --replay or
// --verify session plays a replay back instead: on a fresh data directory of its own, with
// the recorded seed, screen, settings, saved values and clock, and the recorded input and
// frame times; --verify then says whether the run came out as recorded.
//
// A replay holds the whole session up to its run, menu taps included, rather than the run
// alone with the state it started from: the state of a later run (the random source, the
// track row, the fixed-step phase, timers, pools) has no complete snapshot, while the start
// of a session is a handful of saved values, so re-running from start-up is sound.
class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    // Reads the file of --replay or --verify and turns the options into its session's.
    // Returns -1 to go on, or the exit status when the file or the options are refused.
    int Prepare(GameRuntime::Options& o);
    // Once the store is open, before start-up reads it: the saved values are taken
    // (recording) or put in place (playing), and the game's clock becomes the session's
    // start plus session time (in the window and in a replay; see StoreOpened).
    void StoreOpened(const std::string& dataDir, const GameRuntime::Options& o);
    // Hooks the recorder or the player into the frame loop (after the loop's own hooks).
    void Attach(platform::Application& app);
    // After the loop: saves the run still going, or prints what the replay gave. Returns
    // the exit status (verification: 0 when the run matches, 1 when not).
    int Finish(int status);

    bool playing() const { return mode_ == Mode::Play || mode_ == Mode::Verify; }

private:
    enum class Mode { Off, Record, Play, Verify };
    void Save(const RunWatcher::Result& result);
    std::string Describe(const RunWatcher::Result& r) const;

    Mode mode_ = Mode::Off;
    std::string path_, folder_, tempDir_;
    platform::ReplayFile file_;
    platform::ReplayRecorder recorder_;
    std::unique_ptr<platform::ReplayPlayer> player_;
    RunWatcher watcher_;
    bool replayed_ = false;
    RunWatcher::Result replayedResult_;
};

}  // namespace zarvel
