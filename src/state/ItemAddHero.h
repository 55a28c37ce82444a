#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"

namespace zarvel {

// Where a worn model sits on one character body: the bone it hangs on and its pose there.
struct SetupItemBody {
    std::string codeBody;
    std::string nameBoneAdd;
    platform::Vec3 localPoint{0};
    platform::Vec3 localAngle{0};  // euler degrees
    platform::Vec3 localScale{1};
};

// On a model the runner can wear (a power-up, a hoverboard): one entry per character body.
// The engine copies object trees only through their prefabs, so the template also carries
// the prefab its worn copies are built from.
class ItemAddHero : public platform::Component {
public:
    std::vector<SetupItemBody> setupItem;
    platform::Prefab model;

    // The first entry for that body, or null.
    const SetupItemBody* Find(std::string_view codeBody) const;

    // A copy of model named nameItem on the bone of setup below tran, posed by setup and,
    // with autoScale, scaled by it; null when tran lacks the bone.
    static platform::GameObject* Wear(platform::Transform* tran, const SetupItemBody& setup,
                                      const platform::Prefab& model, std::string_view nameItem,
                                      bool autoScale);
};

}  // namespace zarvel
