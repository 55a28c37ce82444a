/*
 * Turns one touch between the runner and a track object into a verdict: floor, left, right, front
 * or stumble. The lookup methods read obstacle and floor-panel data off the object, giving an
 * empty optional where the component is absent. The classifier first guesses a side from the
 * contact point's geometry, then lets the obstacle's own data override that guess. It keeps no
 * state, so the result depends on the passed contact alone.
 */
#include "run/HeroCollision.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "run/BarrierInformation.h"
#include "run/BonusRoadDown.h"

namespace zarvel {

std::optional<bool> HeroObstacleLookup::TrapOpenOf(platform::GameObject* go) {
    auto* trap = go ? go->GetComponentInParent<BonusRoadDown>() : nullptr;
    if (!trap) return std::nullopt;
    return trap->GetStatusTrap();
}

std::optional<HeroObstacleFacts> HeroObstacleLookup::BarrierOf(platform::GameObject* go) {
    if (!go) return std::nullopt;
    auto* b = go->GetComponent<BarrierInformation>();
    if (!b) return std::nullopt;
    HeroObstacleFacts f;
    // The cast goes by number, so both enums must keep the same numbering.
    f.typeBarrier = HeroObstacleFacts::Barrier(int(b->typeBarrier));
    f.typeFalling = HeroObstacleFacts::Falling(int(b->typeFalling));
    f.supportSkis = b->supportSkis;
    f.isWallLeft = b->isWallLeft;
    f.isWallRight = b->isWallRight;
    f.neverDestroy = b->neverDestroy;
    return f;
}

HeroContactClass ClassifyHeroContact(const HeroContact& c) {
    using Barrier = HeroObstacleFacts::Barrier;
    HeroContactClass r;
    TypeCollider t = TypeCollider::front;
    // Within 1.5 units of the x the action started from counts as the same lane.
    const bool sameLane = std::fabs(c.otherPosition.x - c.oldX) < 1.5f;
    if (c.hasPoint) {
        const platform::Vec3& l = c.localPoint;
        // Half height while rolling, so the feet line moves up.
        const float feet = c.isDown ? -0.1f : -0.4f;
        if (l.y < feet) {
            t = TypeCollider::bottom;
            // Far below the top of an obstacle: its face, not its top.
            if (c.barrier && c.barrier->typeBarrier != Barrier::neverFall &&
                c.point.y < c.otherTop - 1.5f)
                t = TypeCollider::front;
        } else if (l.x < -0.05f || l.x > 0.05f) {
            t = l.x < 0 ? TypeCollider::left : TypeCollider::right;
            // An object in the lane the runner came from stands in its way.
            if (sameLane) t = TypeCollider::front;
        } else if (c.otherPosition.z < c.heroZ ||
                   (c.barrier && c.barrier->typeBarrier == Barrier::neverFall && sameLane)) {
            t = TypeCollider::bottom;
        }
    }

    // Wall flags beat geometry. The floor is recorded for a bottom contact without them.
    auto wallRule = [&] {
        if (c.barrier->isWallLeft)
            t = TypeCollider::left;
        else if (c.barrier->isWallRight)
            t = TypeCollider::right;
        else if (t == TypeCollider::bottom)
            r.recordFloor = true;
    };
    if (!c.barrier) {
        r.recordFloor = t == TypeCollider::bottom;
    } else {
        switch (c.barrier->typeBarrier) {
            case Barrier::slowSpeed:
                t = TypeCollider::slower;
                break;
            case Barrier::alwaysFall:
                // Set before wallRule, so this kind ends as front, left or right and is never
                // recorded as floor.
                t = TypeCollider::front;
                wallRule();
                break;
            case Barrier::normal:
            case Barrier::neverFall:
                if (t == TypeCollider::bottom || t == TypeCollider::front) wallRule();
                break;
        }
    }
    r.type = t;
    return r;
}

}  // namespace zarvel
