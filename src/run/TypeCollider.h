#pragma once
#include <string_view>

namespace zarvel {

// What a solid contact of the runner means.
enum class TypeCollider {
    top = 0,
    bottom = 1,
    right = 2,
    left = 3,
    front = 4,
    slower = 5,
};

constexpr std::string_view TypeColliderName(TypeCollider t) {
    constexpr std::string_view names[] = {"top", "bottom", "right", "left", "front", "slower"};
    int i = int(t);
    return i >= 0 && i < 6 ? names[i] : "unknown";
}

}  // namespace zarvel
