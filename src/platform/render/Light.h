#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/RenderList.h"

namespace zarvel::platform {

// The scene's directional light: it shines along its object's forward axis (+z turned by
// the rotation). The ambient light fills from the sky above and the ground below, so
// faces turned away from the sun still show their colour. The first live light is used.
class Light : public Component {
public:
    Color color = Color::FromHex(0xfff0d6);
    float intensity = 1.0f;
    Color ambientSky = Color::FromHex(0x9fb8d6);
    Color ambientGround = Color::FromHex(0x8a7f74);

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first live light, or null.
    static Light* Main();
    static const std::vector<Light*>& All() { return list_.items(); }

private:
    friend class RenderList<Light>;
    static inline RenderList<Light> list_;
    size_t renderSlot_ = RenderList<Light>::kNone;
};

}  // namespace zarvel::platform
