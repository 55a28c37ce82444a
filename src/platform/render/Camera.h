#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/render/RenderList.h"
#include "platform/render/RenderTexture.h"

namespace zarvel::platform {

// A perspective view of the scene along its object's forward axis (+z), drawn to the
// window or into a RenderTexture. Seen through a camera looking along +z, +x is to the right
// and +y up. Cameras draw in ascending depth; those with a target texture first.
class Camera : public Component {
public:
    enum class ClearFlags { Sky, SolidColor, DepthOnly, Nothing };

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    ClearFlags clearFlags = ClearFlags::Sky;
    Color backgroundColor = Color::FromHex(0x30445c);
    uint32_t cullingMask = Layers::kAll;  // bit n draws objects of layer n
    float depth = 0;
    RenderTexturePtr targetTexture;

    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && ((cullingMask >> unsigned(layer)) & 1u);
    }
    // Width over height of what it draws into.
    float aspect() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    // Window pixels with y up (z: distance in front of the camera).
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    // The camera tagged "MainCamera", else the first live camera drawing to the window.
    static Camera* main();
    static const std::vector<Camera*>& All() { return list_.items(); }

private:
    friend class RenderList<Camera>;
    static inline RenderList<Camera> list_;
    size_t renderSlot_ = RenderList<Camera>::kNone;
};

}  // namespace zarvel::platform
