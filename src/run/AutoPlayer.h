#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "state/StatusGame.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class HeroController;

// Plays the game as a skilled player would: it looks at the track ahead (the obstacles and
// pickups within sight) and answers only with a player's gestures, through the input layer.
// It takes coins and power-ups, dodges, buys revives while the keys last and starts the
// next run from the menu. Everything it does follows from what it sees, so a seed gives
// the same game every time.
class AutoPlayer : public platform::Behaviour {
public:
    // How far ahead the player looks, in seconds of running.
    float sightSeconds = 2.2f;
    // The moments before an obstacle at which the runner jumps and rolls. A jump clears a
    // low barrier from about 0.15 s to 0.8 s after the swipe, so jumping late also carries
    // the runner over a second one close behind.
    float jumpLead = 0.28f;
    float rollLead = 0.4f;
    // At most this many revives a run.
    int maxRevives = 3;
    float menuWait = 0.8f;

    void Update() override;

    // What the player sees of one obstacle: lane span, height above the runner's feet and
    // how soon it arrives.
    struct Seen {
        float xMin, xMax, bottom, top, arrive, leave;
        bool floor;  // something to run on (a ramp, a wall beside the lanes)
        // A train reached over a ramp: a roof, for a runner who is on the ramp in time.
        float rampArrive;
    };
    // Counts for the soak: gestures made, runs started.
    int gestures = 0;
    int runsStarted = 0;
    int crashes = 0;  // runs that reached the crash state (revived or not)
    int revives = 0;
    // One entry per crash: its kind, the score, the lane, the row of segments, and the
    // last gestures with what was seen ahead when each was made.
    std::vector<std::string> crashReports;

private:
    void Menu();
    void Offer();
    void Drive();
    void FollowGuide(HeroController& hero);
    void SeeTrack(float feetY);
    float LaneDanger(int lane, float within) const;
    bool Blocks(const Seen& o, int lane) const;
    float LaneReward(int lane, float within) const;
    bool TapObject(platform::GameObject* go);
    void Swipe(int dir);
    float MeasuredSpeed();
    void ReportCrash();

    std::vector<Seen> obstacles_;
    struct Pickup {
        float x, z, arrive;
        int worth;
    };
    std::vector<Pickup> pickups_;
    float waited_ = 0;
    float cooldown_ = 0;
    float speed_ = 0;
    int lane_ = 0;
    float feetY_ = 0, groundY_ = 0, lastFeet_ = 0;
    bool airborne_ = false, rolling_ = false;
    platform::GameObject* lastSegment_ = nullptr;
    float lastZ_ = 0;
    bool boardUsed_ = false, boosterUsed_ = false;
    StatusGame lastStatus_ = StatusGame::menu;
    double nextStats_ = 0;
    std::deque<std::string> history_;
};

}  // namespace zarvel
