#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"

namespace zarvel::platform {

Camera::~Camera() {
    list_.Remove(&renderSlot_);
}
void Camera::OnEnable() {
    list_.Add(this, &renderSlot_);
}
void Camera::OnDisable() {
    list_.Remove(&renderSlot_);
}

float Camera::aspect() const {
    if (targetTexture) return float(targetTexture->width()) / float(targetTexture->height());
    return Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.0f;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Vec3 eye = t.position();
    Quat q = t.rotation();
    Vec3 fwd = q * Vec3(0, 0, 1), up = q * Vec3(0, 1, 0);
    // glm::lookAt is right-handed (a camera looking along +z would show +x on the left);
    // mirroring x gives the game's view where +x is right. It flips the screen winding of
    // every triangle, which the renderer accounts for.
    return glm::scale(Mat4(1), Vec3(-1, 1, 1)) * glm::lookAt(eye, eye + fwd, up);
}

Mat4 Camera::projectionMatrix() const {
    float n = nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
    float f = farClipPlane > n * 1.001f ? farClipPlane : n * 1.001f;
    float fov = fieldOfView < 1 ? 1 : (fieldOfView > 179 ? 179 : fieldOfView);
    return glm::perspective(glm::radians(fov), aspect(), n, f);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec4 view = viewMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    float w = clip.w != 0 ? clip.w : 1e-6f;
    int pw = targetTexture ? targetTexture->width() : Screen::width;
    int ph = targetTexture ? targetTexture->height() : Screen::height;
    return {(clip.x / w * 0.5f + 0.5f) * float(pw), (clip.y / w * 0.5f + 0.5f) * float(ph),
            -view.z};
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (auto* c : list_.items()) {
        if (c->gameObject()->tag == "MainCamera") return c;
        if (!first && !c->targetTexture) first = c;
    }
    return first;
}

}  // namespace zarvel::platform
