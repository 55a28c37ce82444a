/*
 * Builds the sharing window as a tree of UI objects under one root and removes it by destroying
 * that root. Open replaces an earlier window, keeps a copy of the content for later clicks, and
 * connects the buttons to OpenFolder and Close. A non-null root_ is what marks the window as open,
 * and OpenFolder does nothing without it.
 */
#include "platform/recording/ShareWindow.h"

#include <filesystem>

#include "platform/assets/ImageCodec.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {
namespace {

constexpr int kShareCanvasOrder = 900;  // above the pages and dialogs, below adverts

using W = OverlayWidgets;

GameObject* Box(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    return W::Box(name, parent, Vec2(0.5f), pos, size);
}

}  // namespace

// The button listeners capture this, so the tree has to go when the object does.
ShareWindow::~ShareWindow() {
    Close();
}

void ShareWindow::Open(const Content& content) {
    // root_ can hold one tree only; without this a second Open would lose track of the first.
    Close();
    content_ = content;
    root_ = GameObject::Create("ShareVideo");
    root_->SetLayer(5);
    Engine::Get().DontDestroyOnLoad(root_);
    root_->AddComponent<Canvas>()->sortingOrder = kShareCanvasOrder;
    root_->AddComponent<RectTransform>();
    auto* shade = GameObject::Create("Shade", &root_->transform());
    shade->AddComponent<RectTransform>()->Stretch();
    shade->AddComponent<Image>()->color = Color(0.03f, 0.05f, 0.1f, 0.78f);

    // The parts are spaced by hand. Taking positions as box centres, the panel spans y -310 to
    // 310, the picture -90 to 270 and the buttons -295 to -225, with the three labels between
    // picture and buttons. A size change in one row needs the neighbours checked.
    auto* panel = Box("Panel", root_, Vec2(0, 20), Vec2(440, 620));
    auto* bg = panel->AddComponent<Image>();
    bg->sprite = UiShapes::RoundedRect(28);
    bg->type = Image::Type::Sliced;
    bg->color = Color::FromHex(0x1d2b4f);

    auto* picture = Box("Thumbnail", panel, Vec2(0, 90), Vec2(220, 360));
    auto* img = picture->AddComponent<Image>();
    img->preserveAspect = true;
    img->color = Color::FromHex(0x2f3e5c);
    auto pixels = std::make_shared<CpuImage>();
    std::string err;
    // A missing or unreadable thumbnail is no failure: the plain coloured box stays and the window
    // still opens.
    if (!content.thumbnailPath.empty() &&
        ImageCodec::LoadFile(content.thumbnailPath, pixels.get(), &err)) {
        img->sprite = Sprite(pixels);
        img->color = Color(1, 1, 1, 1);
    }
    W::Label(Box("TextName", panel, Vec2(0, -120), Vec2(400, 50)), content.name, 34,
             Color::FromHex(0xffd23f));
    W::Label(Box("TextScore", panel, Vec2(0, -168), Vec2(400, 40)), content.score, 28,
             Color(1, 1, 1, 1));
    W::Label(Box("TextFile", panel, Vec2(0, -205), Vec2(400, 30)),
             std::filesystem::path(content.videoPath).filename().string(), 16,
             Color(0.8f, 0.85f, 0.9f, 1));
    W::RoundedButton(Box("ButtonOpenFolder", panel, Vec2(-100, -260), Vec2(200, 70)),
                     Color::FromHex(0x3bb273), "Open folder")
        ->onClick.AddListener([this] { OpenFolder(); });
    W::RoundedButton(Box("ButtonClose", panel, Vec2(110, -260), Vec2(180, 70)),
                     Color::FromHex(0x8d99ae), "Close")
        ->onClick.AddListener([this] { Close(); });
}

// Also runs from the Close button's own listener, while that click is being handled. Clearing
// root_ makes a repeated call do nothing.
void ShareWindow::Close() {
    if (root_) GameObject::Destroy(root_);
    root_ = nullptr;
}

void ShareWindow::OpenFolder() {
    if (!root_) return;
    const auto folder = std::filesystem::path(content_.videoPath).parent_path().string();
    // The event fires only if the folder was opened, and the window stays up afterwards, so each
    // successful click reports again.
    if (Device::OpenFolder(folder) && onUploadCompleted)
        onUploadCompleted(std::filesystem::path(content_.videoPath).filename().string());
}

}  // namespace zarvel::platform
