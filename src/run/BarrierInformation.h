#pragma once
#include <string_view>

#include "platform/core/Component.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// How a contact with an obstacle is classified.
enum class TypeBarrier { normal = 0, alwaysFall = 1, neverFall = 2, slowSpeed = 3 };
inline constexpr std::string_view kTypeBarrierNames[] = {"normal", "alwaysFall", "neverFall",
                                                         "slowSpeed"};

// The crash a frontal contact causes.
enum class TypeFalling { front = 0, back = 1, backScene = 2, policeCatch = 3 };
inline constexpr std::string_view kTypeFallingNames[] = {"front", "back", "backScene",
                                                         "policeCatch"};

// Passive data on the object that owns an obstacle's collider; read by the contact
// handling, the ground probe and the revive clearing.
class BarrierInformation final : public platform::Component {
public:
    bool supportSkis = false;
    TypeBarrier typeBarrier = TypeBarrier::normal;
    TypeFalling typeFalling = TypeFalling::back;
    bool isWallLeft = false;
    bool isWallRight = false;
    bool neverDestroy = false;
    // The group hidden when this part is cleared; the object itself when left empty.
    platform::GameObject* parentBarrier = nullptr;

    void Awake() override;
};

}  // namespace zarvel
