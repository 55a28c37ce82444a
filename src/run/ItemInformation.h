#pragma once
#include <string>

#include "platform/core/Behaviour.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// A pickup on the track: decides at placement whether it shows, spins its model and
// reveals a coin as it comes into sight.
class ItemInformation final : public platform::Behaviour {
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

    // Being pulled by a magnet: not revealed or collected by contact meanwhile.
    bool pulled = false;

    // Called by the track each time its segment puts the pickup in place.
    void CallStart();
    void FixedUpdate() override;
    void ResetItem();
    // A coin is collectable once revealed (its first child shows).
    bool Collectable() const;

private:
    bool WaitsForReveal() const;
    // A letter pickup takes the model of the letter it carries; false when it has none.
    bool ShowLetter();
};

}  // namespace zarvel
