#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// A pickup on the track. This slice carries its data and the placement entry point that
// the track calls; the show rules, the spin, the reveal and the collection come with the
// pickups' own work.
class ItemInformation : public platform::Behaviour {
public:
    TypeItems typeItem = TypeItems::coin;
    int percentShow = 100;
    platform::GameObject* objectOther = nullptr;
    platform::GameObject* pointFllow = nullptr;
    platform::GameObject* meshShow = nullptr;
    float speedRotate = 50.0f;
    bool heightItem = false;
    std::string valueText;
    int indexText = -1;
    bool checkShowItems = false;
    bool startNow = false;
    // Placements since the object was built; lets the track's callers see each call.
    int countCallStart = 0;

    // Called by the track each time its segment puts the pickup in place.
    void CallStart();
    void ResetItem();
};

}  // namespace zarvel
