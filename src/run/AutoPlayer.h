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

class BarrierInformation;
class HeroController;
class ItemInformation;

// Plays the game as a skilled player would: it looks at the track ahead (the obstacles and
// pickups within sight) and answers only with a player's gestures, through the input layer.
// It takes coins and power-ups, dodges, buys revives while the keys last and starts the
// next run from the menu. Everything it does follows from what it sees, so a seed gives
// the same game every time.
class AutoPlayer : public platform::Behaviour {
public:
    // How far ahead the player looks, in seconds of running.
    float sightSeconds = 2.2f;
    // The moment before a low barrier at which the runner jumps from the ground (a jump
    // clears it from about 0.15 s to 0.8 s after the swipe), and before a high one it rolls
    // until it has seen a roll of its own. Drops and later rolls follow what it has seen.
    float jumpLead = 0.28f;
    float rollLead = 0.4f;
    // Safety margins on those arcs: the runner is over a barrier this long before and after
    // it, and this much higher than its top.
    float marginTime = 0.06f;
    float marginHeight = 0.3f;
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
    // How a jump really went, as a player learns it by watching: the height over the
    // take-off against the time since the swipe, up to the landing.
    struct Arc {
        std::vector<std::pair<float, float>> points;
        bool known() const { return points.size() > 4; }
        float End() const { return points.empty() ? 0 : points.back().first; }
        float At(float t) const;  // height at that time; 0 once landed
        float Up(float h) const;  // first time at or above that height; infinity if never
        float Lowest(float from, float to) const;  // least height over that span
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
    void Watch(HeroController& hero);
    bool Hurdles(HeroController& hero, int lane);
    static float OnArc(const Arc& a, float since, float height);
    float ClearTime(float top) const;
    float DropSpeed() const;
    float RollIn() const;
    float AnswerTime(const Seen& o, int lane) const;

    std::vector<Seen> obstacles_;
    struct Pickup {
        float x, z, arrive;
        int worth;
    };
    std::vector<Pickup> pickups_;
    // One segment's obstacles and pickups, in the order of its tree (kept to spare the
    // allocations of a walk every frame).
    std::vector<BarrierInformation*> segmentBarriers_;
    std::vector<ItemInformation*> segmentItems_;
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
    // What it has learnt of the runner: a jump arc without and with power shoes, how fast a
    // swipe down brings it to the ground, how long a roll lasts.
    std::deque<Arc> arcs_[2];
    Arc current_;
    bool recording_ = false, sawAir_ = false;
    int arcKind_ = 0;
    double jumpAt_ = 0;
    float jumpY_ = 0;
    bool dropping_ = false;
    double dropAt_ = 0;
    float dropFrom_ = 0;
    std::deque<float> dropSpeeds_;
    float heroY_ = 0;
    bool rollTiming_ = false, sawDown_ = false;
    double rollAt_ = 0;
    std::deque<float> rollIns_, rollLengths_;
};

}  // namespace zarvel
