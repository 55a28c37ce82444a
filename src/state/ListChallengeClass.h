#pragma once
#include <string>

#include "platform/core/Prefab.h"

namespace zarvel {

// One challenge letter: the letter and the template of its pickup model on the track.
struct ListChallengeClass {
    std::string value;
    platform::Prefab model;
};

}  // namespace zarvel
