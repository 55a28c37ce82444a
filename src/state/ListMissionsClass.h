#pragma once
#include <memory>

namespace zarvel::platform {
class GameObject;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

// One mission item kind: its icon and the pickup model placed on the track.
struct ListMissionsClass {
    std::shared_ptr<platform::Sprite> icon;
    platform::GameObject* model = nullptr;
};

}  // namespace zarvel
