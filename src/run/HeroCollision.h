#pragma once
#include <optional>

#include "platform/core/Math.h"
#include "run/TypeCollider.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// What the runner needs to know about an obstacle it touches. The values mirror the
// obstacle data carried on the track (typeBarrier, typeFalling, wall flags), numbered the
// same, so a track-side adapter is a plain copy.
struct HeroObstacleFacts {
    enum class Barrier { normal = 0, alwaysFall = 1, neverFall = 2, slowSpeed = 3 };
    enum class Falling { front = 0, back = 1, backScene = 2, policeCatch = 3 };
    Barrier typeBarrier = Barrier::normal;
    Falling typeFalling = Falling::back;
    bool supportSkis = false;
    bool isWallLeft = false;
    bool isWallRight = false;
    bool neverDestroy = false;
};

// Reading obstacle data off track objects: the BarrierInformation the track puts on its
// obstacles and the bonus road's floor panels.
class HeroObstacleLookup {
public:
    static std::optional<HeroObstacleFacts> BarrierOf(platform::GameObject* go);
    // Whether the object is a bonus-road floor panel, and if so whether it is dropping.
    static std::optional<bool> TrapOpenOf(platform::GameObject* go);
};

// The geometry of one contact, as the contact-begin callback sees it.
struct HeroContact {
    bool hasPoint = false;
    platform::Vec3 point{0};       // the last contact point, world space
    platform::Vec3 localPoint{0};  // the same in the runner collider's local frame
    bool isDown = false;           // rolling: the collider is half height
    platform::Vec3 otherPosition{0};
    float otherTop = 0;  // the top of the other collider, world y
    float oldX = 0;      // x of the lane the runner's action started from
    float heroZ = 0;     // the runner's z
    std::optional<HeroObstacleFacts> barrier;
};

struct HeroContactClass {
    TypeCollider type = TypeCollider::front;
    bool recordFloor = false;  // the object becomes the floor the runner stands on
};

// Tells floor, left, right, front and stumble apart from a contact's point in the
// runner collider's frame and the obstacle's data.
HeroContactClass ClassifyHeroContact(const HeroContact& c);

}  // namespace zarvel
