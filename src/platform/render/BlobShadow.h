#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/RenderList.h"

namespace zarvel::platform {

// A soft dark disc lying flat at its object's position (the fake shadow a character casts
// on whatever is below it; game code places it where a downward ray hits).
class BlobShadow : public Component {
public:
    float radius = 0.8f;
    float strength = 1.0f;  // times RenderSettings::shadowStrength

    ~BlobShadow() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<BlobShadow*>& All() { return list_.items(); }

private:
    friend class RenderList<BlobShadow>;
    static inline RenderList<BlobShadow> list_;
    size_t renderSlot_ = RenderList<BlobShadow>::kNone;
};

}  // namespace zarvel::platform
