#include "run/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/GestureSynth.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "run/BarrierController.h"
#include "run/BarrierInformation.h"
#include "run/HeroController.h"
#include "run/ItemInformation.h"
#include "run/MessageSaveMe.h"
#include "run/PowerUp.h"
#include "run/TerrainController.h"
#include "run/TerrainInformation.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::GestureSynth;
using platform::Vec3;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// The obstacles and pickups of an active tree, each kind in the order that
// GetComponentsInChildren gives, in a single walk. Both kinds are final classes of this one
// program (no library of its own), so each has one type_info and the type test is the
// comparison of two addresses rather than a search of the class tree and of names: the
// walk covers every shown segment every frame.
void CollectTrackParts(GameObject* go, std::vector<BarrierInformation*>& barriers,
                       std::vector<ItemInformation*>& items) {
    if (!go->activeInHierarchy()) return;
    for (const auto& c : go->components()) {
        if (c->IsDestroyed()) continue;
        const std::type_info* type = &typeid(*c);
        if (type == &typeid(BarrierInformation))
            barriers.push_back(static_cast<BarrierInformation*>(c.get()));
        else if (type == &typeid(ItemInformation))
            items.push_back(static_cast<ItemInformation*>(c.get()));
    }
    for (auto* child : go->transform().children())
        CollectTrackParts(child->gameObject(), barriers, items);
}
constexpr float kLaneX = 5.0f;
constexpr float kHalfRunner = 0.7f;
// Heights over the runner's feet: what a jump clears and what a roll slips under.
constexpr float kJumpClears = 2.2f;
constexpr float kLowBarrier = 2.0f;  // a barrier this tall, standing on the ground, is jumped
constexpr float kRollUnder = 1.3f;

// Low enough to jump: measured from the runner's feet, or, when the runner has sunk a
// little into the floor after a drop, by the barrier's own height on the ground.
bool Jumpable(const AutoPlayer::Seen& o) {
    return o.top <= kJumpClears || (o.top - o.bottom <= kLowBarrier && o.bottom <= 1.0f);
}

bool InLane(float xMin, float xMax, int lane) {
    const float x = float(lane) * kLaneX;
    return xMin < x + kHalfRunner && xMax > x - kHalfRunner;
}

bool Flying() {
    return PowerUp::AnyFlight();
}

}  // namespace

float AutoPlayer::Arc::At(float t) const {
    if (points.empty() || t >= End()) return 0;
    if (t <= points.front().first) return points.front().second;
    auto it = std::lower_bound(points.begin(), points.end(), t,
                               [](const auto& p, float v) { return p.first < v; });
    const auto& [t1, h1] = *it;
    const auto& [t0, h0] = *(it - 1);
    return t1 > t0 ? h0 + (h1 - h0) * (t - t0) / (t1 - t0) : h1;
}

float AutoPlayer::Arc::Up(float h) const {
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].second >= h) {
            if (i == 0) return points[0].first;
            const auto& [t0, h0] = points[i - 1];
            const auto& [t1, h1] = points[i];
            return t0 + (t1 - t0) * (h - h0) / std::max(h1 - h0, 1e-4f);
        }
    return kInf;
}

// The time on a jump's arc that matches the runner's height now: the time since the swipe,
// unless the runner is well above the arc, then the moment the arc comes down through that
// height (its top, when it never reaches so high).
float AutoPlayer::OnArc(const Arc& a, float since, float height) {
    if (height <= a.At(since) + 0.3f) return since;
    size_t top = 0;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].second > a.points[top].second) top = i;
    for (size_t i = top; i < a.points.size(); ++i)
        if (a.points[i].second <= height) return std::min(since, a.points[i].first);
    return std::min(since, a.points.empty() ? since : a.points[top].first);
}

float AutoPlayer::Arc::Lowest(float from, float to) const {
    if (to >= End()) return 0;
    float low = std::min(At(from), At(to));
    for (const auto& [t, h] : points)
        if (t > from && t < to) low = std::min(low, h);
    return low;
}

// The slowest of the jumps seen lately: a jump after some contacts rises more slowly.
float AutoPlayer::ClearTime(float top) const {
    float worst = 0;
    for (const auto& a : arcs_[Modules::usePower ? 1 : 0]) worst = std::max(worst, a.Up(top));
    return worst;
}

float AutoPlayer::DropSpeed() const {
    if (dropSpeeds_.empty()) return 20.0f;  // a cautious guess until it has seen one
    return *std::min_element(dropSpeeds_.begin(), dropSpeeds_.end());
}

namespace {
void Remember(std::deque<float>& seen, float v) {
    seen.push_back(v);
    if (seen.size() > 3) seen.pop_front();
}
}  // namespace

// Learns from the runner's own motion: each jump it started from the ground, followed to
// the landing, and how fast a swipe down in the air brought it down.
void AutoPlayer::Watch(HeroController& hero) {
    const float y = hero.transform().position().y;
    const double now = platform::Time::time;
    if (recording_) {
        const float t = float(now - jumpAt_);
        current_.points.push_back({t, y - jumpY_});
        if (!hero.doneJumpHero || hero.mesStartJump)
            sawAir_ = true;
        else if (sawAir_) {
            recording_ = false;
            // Landed back on the ground it left: a whole arc (a roof or a drop is not).
            if (std::fabs(y - jumpY_) < 0.3f && current_.known()) {
                current_.points.back().second = 0;
                platform::Log::Get().debug(
                    "autoplay: a jump of {:.2f} s, clears 1.6 after {:.2f} s", current_.End(),
                    current_.Up(1.6f));
                auto& seen = arcs_[arcKind_];
                seen.push_back(std::move(current_));
                if (seen.size() > 3) seen.pop_front();
            }
        } else if (t > 1.0f)
            recording_ = false;  // the swipe was refused
        if (t > 4.0f) recording_ = false;
    }
    if (dropping_) {
        const float t = float(now - dropAt_);
        // Down once it stops falling, after the swipe has had time to act.
        if (t > RollIn() + 0.02f && y >= heroY_ - 1e-4f) {
            dropping_ = false;
            // The swipe itself takes as long as the one that starts a roll.
            if (dropFrom_ > 0.5f) Remember(dropSpeeds_, dropFrom_ / (t - RollIn()));
        } else if (t > 2.0f)
            dropping_ = false;
    }
    if (rollTiming_) {
        const float t = float(now - rollAt_);
        if (hero.isDown && !sawDown_) {
            sawDown_ = true;
            Remember(rollIns_, t);
        } else if (sawDown_ && !hero.isDown) {
            rollTiming_ = false;
            Remember(rollLengths_, t);
        } else if (t > 3.0f)
            rollTiming_ = false;
    }
    heroY_ = y;
}

float AutoPlayer::RollIn() const {
    if (rollIns_.empty()) return 0.12f;
    return *std::max_element(rollIns_.begin(), rollIns_.end());
}

// How soon before an obstacle a jump or roll must start to pass it; in another lane the
// swipe there comes first.
float AutoPlayer::AnswerTime(const Seen& o, int lane) const {
    const bool rollable = o.bottom >= kRollUnder;
    float t = Jumpable(o) && !rollable ? ClearTime(o.top + marginHeight) : RollIn();
    if (lane != lane_) t += 0.12f + marginTime;
    return std::max(0.12f, t);
}

bool AutoPlayer::TapObject(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    auto at = platform::ScreenCentreOf(go);
    if (!at) return false;
    GestureSynth::QueueTap(*at);
    ++gestures;
    cooldown_ = 0.3f;
    return true;
}

void AutoPlayer::Swipe(int dir) {
    using S = GestureSynth::Swipe;
    static constexpr const char* kNames[] = {"left", "right", "up", "down"};
    platform::Log::Get().debug(
        "autoplay: swipe {} at score {:.0f}, speed {:.1f}, {} obstacles ahead", kNames[dir],
        Modules::scorePlayer, speed_, obstacles_.size());
    // What it saw when it chose the gesture, kept for the report of a crash.
    std::string line = fmt::format("{:.2f} s {} in lane {}, feet {:.1f}:", platform::Time::time,
                                   kNames[dir], lane_, lastFeet_ - groundY_);
    for (const auto& o : obstacles_)
        if (o.arrive < 1.5f) {
            platform::Log::Get().debug("  x {:.1f}..{:.1f} y {:.1f}..{:.1f} in {:.2f} s{}", o.xMin,
                                       o.xMax, o.bottom, o.top, o.arrive, o.floor ? " floor" : "");
            if (!o.floor && o.leave > 0)
                line += fmt::format(" [x {:.0f}..{:.0f} y {:.1f}..{:.1f} in {:.2f}]", o.xMin,
                                    o.xMax, o.bottom, o.top, o.arrive);
        }
    history_.push_back(std::move(line));
    if (history_.size() > 6) history_.pop_front();
    const float height = heroY_ - groundY_;
    if (dir == 2 && !airborne_ && height < 0.3f) {
        dropping_ = false;
        recording_ = true;
        sawAir_ = false;
        jumpAt_ = platform::Time::time;
        jumpY_ = heroY_;
        arcKind_ = Modules::usePower ? 1 : 0;
        current_.points.clear();
    }
    rollTiming_ = dir == 3;  // any other gesture ends a roll early
    if (dir == 3) {
        sawDown_ = false;
        rollAt_ = platform::Time::time;
        recording_ = false;
        if (height > 0.3f && !dropping_) {
            dropping_ = true;
            dropAt_ = platform::Time::time;
            dropFrom_ = height;
        }
    }
    static constexpr S kDirs[] = {S::Left, S::Right, S::Up, S::Down};
    GestureSynth::QueueSwipe(kDirs[dir]);
    ++gestures;
    cooldown_ = 0.12f;
}

void AutoPlayer::Update() {
    const float dt = float(platform::Time::deltaTime);
    cooldown_ -= dt;
    // A line a minute of game time for the soak: the scene must not grow.
    if (platform::Time::time >= nextStats_) {
        nextStats_ = platform::Time::time + 60;
        auto& e = platform::Engine::Get();
        platform::Log::Get().info(
            "autoplay stats: minute {:.0f}, objects {}, behaviours {}, runs {}, crashes {}, "
            "revives {}",
            platform::Time::time / 60, e.objectCount(), e.behaviourCount(), runsStarted, crashes,
            revives);
    }
    if (Modules::statusGame == StatusGame::over && lastStatus_ != StatusGame::over) {
        ++crashes;
        ReportCrash();
    }
    lastStatus_ = Modules::statusGame;
    if (Modules::statusGame != StatusGame::play) recording_ = dropping_ = rollTiming_ = false;
    if (!GestureSynth::idle() || cooldown_ > 0) return;
    switch (Modules::statusGame) {
        case StatusGame::menu:
            Menu();
            break;
        case StatusGame::over:
            // The run has ended on a page of its own (best score, boxes, rankings).
            if (Modules::containMainGame && !Modules::containMainGame.get()->activeInHierarchy())
                Menu();
            else
                Offer();
            break;
        case StatusGame::play:
            waited_ += dt;
            Drive();
            break;
        default:
            waited_ = 0;
            break;
    }
}

void AutoPlayer::ReportCrash() {
    auto* hero = HeroController::Main();
    std::string kind = "left the world";
    if (hero && hero->lastTypeDie) kind = std::string(kTypeFallingNames[int(*hero->lastTypeDie)]);
    std::string row;
    if (auto* terrain = TerrainController::Main())
        for (GameObject* seg : terrain->listShowTerrain)
            if (auto* info = seg->GetComponent<TerrainInformation>())
                row += (row.empty() ? "" : ",") + info->codeTerrain;
    std::string report = fmt::format("{} at score {:.0f} in lane {}, row {}", kind,
                                     Modules::scorePlayer, hero ? hero->numberLaneOld : 0, row);
    for (const auto& h : history_) report += "\n  " + h;
    platform::Log::Get().info("autoplay crash: {}", report);
    crashReports.push_back(std::move(report));
}

void AutoPlayer::Menu() {
    waited_ += float(platform::Time::deltaTime);
    if (waited_ < menuWait) return;
    // Whatever page follows a run: its play or home button leads back to the menu.
    if (Modules::containMainGame && !Modules::containMainGame.get()->activeInHierarchy()) {
        for (GameObject* page : {Modules::containHighScore.get(), Modules::containOpenBox.get(),
                                 Modules::containAchievement.get(), Modules::containShopItem.get(),
                                 Modules::containHeroConstruct.get()}) {
            if (!page || !page->activeInHierarchy()) continue;
            for (auto* b : page->GetComponentsInChildren<platform::Button>()) {
                const std::string& n = b->gameObject()->name();
                if (n.find("Play") != std::string::npos || n.find("Home") != std::string::npos) {
                    TapObject(b->gameObject());
                    return;
                }
            }
        }
        return;
    }
    if (TapObject(GameObject::Find("/Canvas/ContainUIMenu/ButtonTapToPlay"))) {
        waited_ = 0;
        boardUsed_ = boosterUsed_ = false;
        lastSegment_ = nullptr;
        ++runsStarted;
    }
}

void AutoPlayer::Offer() {
    GameObject* box = Modules::mesSaveMeBox.get();
    auto* mes = box ? box->GetComponent<MessageSaveMe>() : nullptr;
    if (!mes || !box->activeInHierarchy()) {
        // A note that came with the end of the run (the first run's bonus, say): read and
        // closed, as a player would, before the next page.
        waited_ += float(platform::Time::deltaTime);
        if (waited_ < menuWait) return;
        if (auto* canvas = GameObject::Find("/Canvas"))
            for (auto* note : canvas->GetComponentsInChildren<DeactiveMessageBox>(false))
                for (const char* close : {"ButtonCloseBox", "ButtonClose"})
                    if (TapObject(Modules::GetChildGameObject(note->gameObject(), close))) {
                        waited_ = 0;
                        return;
                    }
        return;
    }
    if (!mes->mesShow || mes->tunTime < 20) return;
    if (Modules::timeSaveMe < maxRevives && Modules::totalKey >= MessageSaveMe::Price()) {
        if (TapObject(Modules::GetChildGameObject(box, "ButtonSaveMe"))) ++revives;
    } else
        TapObject(Modules::GetChildGameObject(box, "PanelOutside"));
    waited_ = 0;
}

float AutoPlayer::MeasuredSpeed() {
    auto* terrain = TerrainController::Main();
    if (!terrain || terrain->listShowTerrain.empty()) return speed_;
    GameObject* seg = terrain->listShowTerrain.back();
    const float z = seg->transform().position().z;
    const float dt = float(platform::Time::deltaTime);
    if (seg == lastSegment_ && dt > 0) {
        // A recycled segment jumps; the track itself changes speed only gradually.
        const float v = (lastZ_ - z) / dt;
        if (v > 0 && (speed_ <= 0 || (v < speed_ * 2.5f && v > speed_ * 0.3f))) speed_ = v;
    }
    lastSegment_ = seg;
    lastZ_ = z;
    return speed_;
}

void AutoPlayer::SeeTrack(float feetY) {
    obstacles_.clear();
    pickups_.clear();
    auto* terrain = TerrainController::Main();
    if (!terrain || speed_ <= 0) return;
    const float sight = speed_ * sightSeconds;
    for (GameObject* seg : terrain->listShowTerrain) {
        if (!seg->activeInHierarchy()) continue;
        segmentBarriers_.clear();
        segmentItems_.clear();
        CollectTrackParts(seg, segmentBarriers_, segmentItems_);
        for (auto* b : segmentBarriers_) {
            auto* c = b->gameObject()->GetComponent<platform::Collider>();
            if (!c || !c->enabled()) continue;
            const auto box = c->bounds();
            const Vec3 lo = box.min(), hi = box.max();
            if (hi.z < -1 || lo.z > sight) continue;
            // A train driving toward the runner comes faster than the track.
            float v = speed_;
            for (auto* t = &b->transform(); t; t = t->parent())
                if (auto* ctrl = t->gameObject()->GetComponent<BarrierController>();
                    ctrl && ctrl->startNow && ctrl->speedMove < 0) {
                    v += -ctrl->speedMove * Modules::speedGame /
                         float(platform::Time::fixedDeltaTime);
                    break;
                }
            obstacles_.push_back(
                {lo.x, hi.x, lo.y - feetY, hi.y - feetY, lo.z / v, hi.z / v,
                 b->typeBarrier == TypeBarrier::neverFall || b->isWallLeft || b->isWallRight,
                 kInf});
        }
        for (auto* item : segmentItems_) {
            if (!item->startNow || !item->Collectable()) continue;
            const Vec3 p = item->transform().position();
            if (p.z < 0 || p.z > sight) continue;
            const bool air = p.y > feetY + 6;
            if (air != Flying()) continue;  // out of reach
            int worth = item->typeItem == TypeItems::coin ? 1 : 6;
            if (item->typeItem == TypeItems::nextGate || item->typeItem == TypeItems::startTunner ||
                item->typeItem == TypeItems::endTunner)
                continue;
            pickups_.push_back({p.x, p.z, p.z / speed_, worth});
        }
    }
    // A train reached over a ramp in the same lane is a roof to run on.
    for (auto& o : obstacles_) {
        if (o.floor) continue;
        for (const auto& r : obstacles_)
            if (r.floor && r.top > 1 && std::fabs((r.xMin + r.xMax) - (o.xMin + o.xMax)) < 1 &&
                r.leave >= o.arrive - 0.15f && r.arrive < o.arrive)
                o.rampArrive = std::min(o.rampArrive, r.arrive);
    }
}

// The first moment within the time an obstacle that neither a jump nor a roll passes
// reaches the lane; infinity when none does.
// Whether an obstacle stands in the way in that lane: not a floor, not below the runner,
// and not a roof the runner can still reach by its ramp.
bool AutoPlayer::Blocks(const Seen& o, int lane) const {
    if (o.floor || o.top <= 0.3f || !InLane(o.xMin, o.xMax, lane)) return false;
    if (o.rampArrive < kInf) {
        const bool onRamp = lane == lane_ && (feetY_ > 1.0f || o.rampArrive > 0.05f);
        if (onRamp || o.rampArrive > 0.4f) return false;
    }
    return true;
}

float AutoPlayer::LaneDanger(int lane, float within) const {
    float first = kInf;
    for (const auto& o : obstacles_) {
        if (o.leave < -0.05f || o.arrive > within || !Blocks(o, lane)) continue;
        const bool jumpable = Jumpable(o), rollable = o.bottom >= kRollUnder;
        // Passable ones count in another lane when they would be too close to answer
        // after the move; in its own lane a late jump or roll still has a better chance
        // than a late move.
        if ((jumpable || rollable) && (lane == lane_ || o.arrive > AnswerTime(o, lane))) continue;
        if (lane == lane_ && ((jumpable && airborne_) || (rollable && rolling_))) continue;
        first = std::min(first, std::max(0.0f, o.arrive));
    }
    return first;
}

float AutoPlayer::LaneReward(int lane, float within) const {
    float worth = 0;
    for (const auto& p : pickups_)
        if (p.arrive <= within && std::fabs(p.x - float(lane) * kLaneX) < 1.5f)
            worth += float(p.worth) / (1.0f + p.arrive);
    return worth;
}

// Jumps and rolls in a lane, timed by what it has learnt: in the air, a drop when the arc
// would come down on a barrier ahead, early enough to jump or roll again from the ground;
// on the ground, a roll that lasts over the next high barrier or is over in time for a
// second. True when it answered (or chose to wait); false leaves it to the fixed leads.
bool AutoPlayer::Hurdles(HeroController& hero, int lane) {
    const int kind = Modules::usePower ? 1 : 0;
    const auto& arcs = arcs_[kind];
    if (arcs.empty()) return false;
    struct Hurdle {
        float arrive, leave, top;
        bool jump;
    };
    std::vector<Hurdle> hurdles;
    for (const auto& o : obstacles_) {
        if (!Blocks(o, lane) || o.leave + marginTime < 0) continue;
        if (Jumpable(o))
            hurdles.push_back({o.arrive, o.leave, o.top, true});
        else if (o.bottom >= kRollUnder)
            hurdles.push_back({o.arrive, o.leave, o.top, false});
    }
    if (hurdles.empty()) return false;
    std::sort(hurdles.begin(), hurdles.end(),
              [](const Hurdle& a, const Hurdle& b) { return a.arrive < b.arrive; });
    const float soon = 1.5f * std::max(float(platform::Time::deltaTime), 0.01f);
    if (airborne_ && recording_) {
        const float since = float(platform::Time::time - jumpAt_);
        // Where it is on each arc: a ramp under the feet may have lifted it above the arc,
        // and then it comes down as from that height on the arc's way down.
        const float height = heroY_ - jumpY_;
        std::vector<float> at;
        for (const auto& a : arcs) at.push_back(OnArc(a, since, height));
        float landIn = 0;
        for (size_t k = 0; k < arcs.size(); ++k) landIn = std::max(landIn, arcs[k].End() - at[k]);
        for (size_t i = 0; i < hurdles.size(); ++i) {
            const Hurdle& h = hurdles[i];
            float lowest = kInf;
            for (size_t k = 0; k < arcs.size(); ++k)
                lowest = std::min(lowest, arcs[k].Lowest(at[k] + h.arrive - marginTime,
                                                         at[k] + h.leave + marginTime));
            if (lowest >= h.top + marginHeight) continue;  // the arc carries it over
            const float fromGround = h.jump ? ClearTime(h.top + marginHeight) : RollIn();
            if (landIn + fromGround + marginTime + soon < h.arrive) return true;
            for (size_t j = 0; j < i; ++j)
                if (hurdles[j].leave + marginTime > 0) return true;  // still over one
            if (hero.isDown) return true;
            // Down as late as the drop and the jump or roll from the ground still allow
            // (the swipe after it waits out this one).
            const float drop =
                std::max(RollIn() + std::max(0.0f, heroY_ - groundY_) / DropSpeed(), 0.12f + soon);
            const float spare = h.arrive - marginTime - drop - fromGround;
            // Too late for the drop and a jump or roll after it: a drop would only bring it
            // down into a low barrier, so it stays up; under a high one it stays up when the
            // arc still passes over, if only just.
            if (spare < -soon && (h.jump || lowest >= h.top)) return true;
            if (spare <= soon) Swipe(3);
            return true;
        }
        return true;
    }
    if (airborne_ || dropping_) return false;
    const Hurdle& h = hurdles.front();
    if (!h.jump && !rollLengths_.empty()) {
        if (hero.isDown || h.arrive < -0.05f) return true;
        // A roll late enough to last over the next high barrier too, or early enough to
        // be over in time to roll again before it.
        const float length = *std::min_element(rollLengths_.begin(), rollLengths_.end());
        float start = h.arrive - marginTime - RollIn();
        for (size_t i = 1; i < hurdles.size(); ++i) {
            const Hurdle& next = hurdles[i];
            if (next.jump || start + length >= next.leave + marginTime) continue;
            const float early = next.arrive - length - RollIn() - marginTime;
            if (early >= h.leave + marginTime - length) start = std::min(start, early);
            break;
        }
        if (start <= soon) Swipe(3);
        return true;
    }
    // A jump from the ground keeps its fixed lead: timed by the arc alone (as late as
    // still clears) it ran into more barriers than it cleared.
    return false;
}

// The first run's guide asks for one gesture after another; the tutorial track is clear.
void AutoPlayer::FollowGuide(HeroController& hero) {
    if (waited_ < 0.8f || !hero.doneMoveLeftRight || !hero.doneJumpHero || hero.isDown) return;
    waited_ = 0;
    switch (Modules::stepGuide) {
        case 0:
            Swipe(0);
            break;
        case 1:
            Swipe(1);
            break;
        case 2:
            Swipe(2);
            break;
        case 3:
            Swipe(3);
            break;
        case 4:
            GestureSynth::QueueDoubleTap();
            ++gestures;
            break;
        default:
            if (Modules::containButtonBuy)
                if (auto* t = Modules::containButtonBuy.get()->transform().Find("headStart"))
                    TapObject(t->gameObject());
            break;
    }
}

void AutoPlayer::Drive() {
    HeroController* hero = HeroController::Main();
    if (!hero) return;
    MeasuredSpeed();
    Watch(*hero);
    if (Modules::gameGuide == GameGuide::YES && Modules::panelGameGuide &&
        Modules::panelGameGuide.get()->activeInHierarchy()) {
        FollowGuide(*hero);
        return;
    }
    lane_ = hero->numberLaneNew;
    airborne_ = !hero->doneJumpHero || hero->mesStartJump;
    // Heights count from the ground the runner left, not from where a jump has taken it.
    // A roll crouches the runner lower than its feet: the ground stays where it was.
    const float y = hero->transform().position().y;
    const bool crouched = hero->isDown && y < groundY_ && y > groundY_ - 1.5f;
    if (!airborne_ && !hero->checkFalling && !dropping_ && !crouched) groundY_ = y;
    const float feetY = airborne_ ? std::min(y, groundY_) : crouched ? groundY_ : y;
    feetY_ = feetY;
    lastFeet_ = hero->transform().position().y;
    rolling_ = hero->isDown;
    SeeTrack(feetY);
    // Power-ups of the stock: the head start at the start, then a hoverboard.
    if (!boosterUsed_ && waited_ > 0.6f && Modules::containButtonBuy.get()) {
        boosterUsed_ = true;
        if (auto* t = Modules::containButtonBuy.get()->transform().Find("headStart");
            t && Modules::allowUseHoverbike && Modules::gameGuide != GameGuide::YES &&
            TapObject(t->gameObject()))
            return;
    }
    if (!boardUsed_ && waited_ > 2.0f && Modules::totalSkis > 0 && !Modules::useSkis && !Flying() &&
        Modules::gameGuide != GameGuide::YES) {
        boardUsed_ = true;
        GestureSynth::QueueDoubleTap();
        ++gestures;
        cooldown_ = 0.3f;
        return;
    }
    const bool canMove = hero->doneMoveLeftRight && hero->doneBackHero;
    const int lane = hero->numberLaneNew;
    if (Flying()) {
        if (!canMove) return;
        int best = lane;
        float bestWorth = LaneReward(lane, 1.5f);
        for (int d : {-1, 1}) {
            const int l = lane + d;
            if (l < -1 || l > 1) continue;
            const float w = LaneReward(l, 1.5f);
            if (w > bestWorth + 0.01f) best = l, bestWorth = w;
        }
        if (best != lane) Swipe(best < lane ? 0 : 1);
        return;
    }
    // 1. A low barrier to jump or a high one to roll under, when it is time.
    const int before = gestures;
    const bool waiting = Hurdles(*hero, lane);
    if (gestures != before) return;
    // 2. A block ahead in this lane: change to the safer neighbour.
    const float danger = LaneDanger(lane, 1.1f);
    if (danger < kInf && canMove) {
        int best = lane;
        float bestFree = danger;
        for (int d : {-1, 1}) {
            const int l = lane + d;
            if (l < -1 || l > 1) continue;
            const float free = LaneDanger(l, sightSeconds);
            if (free > bestFree + 0.05f || (free == bestFree && free == kInf))
                best = l, bestFree = free;
        }
        if (best != lane) {
            Swipe(best < lane ? 0 : 1);
            return;
        }
        platform::Log::Get().debug("autoplay: lane {} blocked in {:.2f} s, no better lane", lane,
                                   danger);
    }
    if (waiting) return;
    // Until a jump has been seen: fixed leads.
    for (const auto& o : obstacles_) {
        if (!Blocks(o, lane) || o.leave < 0) continue;
        if (Jumpable(o) && o.arrive <= jumpLead && o.arrive > -0.05f) {
            if (hero->doneJumpHero && hero->doneBackHero && !airborne_)
                Swipe(2);
            else if (airborne_ && !hero->mesStartJump && !hero->isDown && o.arrive > 0.15f) {
                // Still coming down: drop now and jump again, when there is time for both
                // (from high up the drop itself would bring it down into the barrier).
                const float drop = RollIn() + std::max(0.0f, heroY_ - groundY_) / DropSpeed();
                if (drop + ClearTime(o.top + marginHeight) <= o.arrive) Swipe(3);
            } else if (hero->doneJumpHero && hero->doneBackHero)
                Swipe(2);
            return;
        }
        if (!Jumpable(o) && o.bottom >= kRollUnder && o.arrive <= rollLead && o.arrive > -0.05f) {
            if (!hero->isDown) Swipe(3);
            return;
        }
    }
    // 3. Free running: toward the lane with the most to pick up, when it is clear and
    // nothing in this lane has been answered by a jump or a roll that a move would undo.
    if (!canMove || airborne_ || rolling_) return;
    float here = LaneReward(lane, 1.2f);
    for (int d : {-1, 1}) {
        const int l = lane + d;
        if (l < -1 || l > 1) continue;
        if (LaneDanger(l, 1.6f) < kInf) continue;
        bool passableSoon = false;
        for (const auto& o : obstacles_)
            if (Blocks(o, l) && o.arrive < 0.6f && o.leave > 0) passableSoon = true;
        if (passableSoon) continue;
        const float w = LaneReward(l, 1.2f);
        if (w > here + 0.5f) {
            Swipe(d < 0 ? 0 : 1);
            return;
        }
    }
}

}  // namespace zarvel
