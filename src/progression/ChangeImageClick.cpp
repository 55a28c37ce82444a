/*
 * Runs one list entry and the 3D model that stands over it. A click informs the page and
 * highlights the entry, which changes its picture and the model's layer. LateUpdate then turns the
 * model if asked, hides it when the entry leaves clipRect and places it under the entry's current
 * screen position. The model is a separate object, so enabling, disabling and destroying the entry
 * are passed on to it by hand.
 */
#include "progression/ChangeImageClick.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "progression/PageConstructHero.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// The world point at that distance in front of the camera under a window pixel (y up).
Vec3 ScreenToWorld(const Camera& camera, Vec2 pixel, float depth) {
    // Maps the window to -1..1: pixel 320 of a width of 1280 gives -0.5.
    const Vec2 ndc{pixel.x / float(Screen::width) * 2 - 1, pixel.y / float(Screen::height) * 2 - 1};
    const Mat4 inv = glm::inverse(camera.projectionMatrix() * camera.viewMatrix());
    // The same pixel is taken back to the near and far planes; dividing by w undoes the
    // projection, and the two points give the ray.
    Vec4 nearP = inv * Vec4(ndc, -1, 1), farP = inv * Vec4(ndc, 1, 1);
    const Vec3 a = Vec3(nearP) / nearP.w, b = Vec3(farP) / farP.w;
    const Vec3 eye = camera.transform().position();
    const Vec3 dir = glm::normalize(b - a);
    const float along = glm::dot(dir, camera.transform().forward());
    // Depth is measured along the camera's forward axis, not along the ray, so models near the
    // screen's edge keep their size: depth 7 with along 0.8 goes 8.75 along the ray. The test
    // avoids dividing by almost zero.
    return eye + dir * (along > 1e-4f ? depth / along : depth);
}

}  // namespace

void ChangeImageClick::ButtonClick(const std::string& nameFunction) {
    if (page) {
        if (nameFunction == "ButtonHeroClick") page->ButtonHeroClick(codeObject);
        if (nameFunction == "ButtonSkisClick") page->ButtonSkisClick(codeObject);
    }
    OpenImageFront();
}

void ChangeImageClick::OpenImageFront() {
    front_ = true;
    if (myImage) {
        if (spriteFrontButton) myImage->sprite = spriteFrontButton;
        myImage->color = colorFontButton;
    }
    Modules::SetLayer(thumbnail, "Default", true);
}

void ChangeImageClick::CloseImageFront() {
    // The angle in turned_ is kept, so a later highlight goes on from there.
    front_ = false;
    if (myImage) {
        if (spriteOriginButton) myImage->sprite = spriteOriginButton;
        myImage->color = colorOriginButton;
    }
    Modules::SetLayer(thumbnail, "MCG-Night", true);
}

void ChangeImageClick::LateUpdate() {
    if (!thumbnail || thumbnail->IsDestroyed()) return;
    if (turnWhenFront && front_) {
        // Wrapped to stay below 360: 350 plus 15 becomes 5.
        turned_ = std::fmod(turned_ + speedTurn * Time::deltaTime, 360.0f);
        thumbnail->transform().SetLocalEulerAngles({0, 180 + turned_, 0});
    }
    // Kept over the entry as the list scrolls.
    auto* rect = gameObject()->GetComponent<RectTransform>();
    Camera* camera = Camera::main();
    if (!rect || !camera) return;
    const UiRect r = rect->ScreenRect();
    // The model's origin goes 12% up from the entry's bottom edge: bottom 100 and height 200 give
    // y = 124.
    const Vec2 foot{r.min.x + r.size.x * 0.5f, r.min.y + r.size.y * 0.12f};
    if (clipRect) {
        const UiRect clip = clipRect->ScreenRect();
        // The entry's middle decides, so a half-hidden entry switches its model once, as the
        // middle crosses the edge.
        const Vec2 mid = r.min + r.size * 0.5f;
        const bool inside = mid.x >= clip.min.x && mid.x <= clip.max().x && mid.y >= clip.min.y &&
                            mid.y <= clip.max().y;
        if (thumbnail->activeSelf() != inside) thumbnail->SetActive(inside);
    }
    thumbnail->transform().SetPosition(ScreenToWorld(*camera, foot, thumbnailDepth));
}

void ChangeImageClick::OnEnable() {
    if (thumbnail && !thumbnail->IsDestroyed()) thumbnail->SetActive(true);
}

void ChangeImageClick::OnDisable() {
    if (thumbnail && !thumbnail->IsDestroyed()) thumbnail->SetActive(false);
}

void ChangeImageClick::OnDestroy() {
    if (thumbnail && !thumbnail->IsDestroyed()) GameObject::Destroy(thumbnail);
    thumbnail = nullptr;
}

}  // namespace zarvel
