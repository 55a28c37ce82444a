#pragma once
#include <string>

namespace zarvel::platform {
class GameObject;
}  // namespace zarvel::platform

namespace zarvel {

// One challenge letter: the letter and its pickup model on the track.
struct ListChallengeClass {
    std::string value;
    platform::GameObject* model = nullptr;
};

}  // namespace zarvel
