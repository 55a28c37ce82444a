#pragma once

namespace zarvel {

// The two-player race as the run sees it. The race code publishes its own session in
// Modules.raceSession; until then Modules::Race() hands out the single-player one.
class RaceSession {
public:
    virtual ~RaceSession() = default;
    // The runner left the world during a race: the room is left.
    virtual void ResetRoom() = 0;
    // A crash during a race: the race is over for both players.
    virtual void CancelRoom() = 0;
};

// No race: nothing to leave. A cancelled room ends the run as a single game does, so
// the player is never left without a way to the next run.
class NoRaceSession : public RaceSession {
public:
    void ResetRoom() override;
    void CancelRoom() override;
};

}  // namespace zarvel
