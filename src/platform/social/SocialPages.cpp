/*
 * Builds the sign-in, share and invite pages as object trees and updates or removes them later.
 * Page makes the root, the shade and a panel with an empty status line; each page function then
 * adds its texts and hands its two actions to Buttons. The caller holds the returned root and
 * passes it back to SetStatus, SetPicture and Close, since no page is remembered here. The two
 * setters find their target by child path, so renaming "Panel", "TextStatus" or "Picture" would
 * make them silently do nothing.
 */
#include "platform/social/SocialPages.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/OverlayWidgets.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {
namespace {

constexpr int kSocialCanvasOrder = 950;  // above the pages, dialogs and the sharing window
const Color kWhite{1, 1, 1, 1};
const Color kPale{0.8f, 0.85f, 0.9f, 1};
const Color kGold = Color::FromHex(0xffd23f);
const Color kNetwork = Color::FromHex(0x3b5998);
const Color kGrey = Color::FromHex(0x8d99ae);

using W = OverlayWidgets;

GameObject* Box(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
    return W::Box(name, parent, Vec2(0.5f), pos, size);
}

// The width of 400 leaves 20 on either side of the 440-wide panel. Text that does not fit may
// shrink from the given size down to 10, which matters for links and player-supplied titles of
// unknown length.
Text* Line(GameObject* panel, const std::string& name, const std::string& text, float y,
           float height, float size, Color color) {
    auto* t = W::Label(Box(name, panel, Vec2(0, y), Vec2(400, height)), text, size, color);
    t->bestFit = true;
    t->minSize = 10;
    return t;
}

// A shaded full-screen page with its panel; returns the panel. The sign-in page may come
// over the share or invite page that asked for it, so it lies one step higher.
GameObject* Page(const std::string& name, float height, GameObject*& root, int raise = 0) {
    root = GameObject::Create(name);
    root->SetLayer(5);
    // Keeps the page through a scene change, so it stays until Close destroys it.
    Engine::Get().DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = kSocialCanvasOrder + raise;
    root->AddComponent<RectTransform>();
    auto* shade = GameObject::Create("Shade", &root->transform());
    shade->AddComponent<RectTransform>()->Stretch();
    shade->AddComponent<Image>()->color = Color(0.03f, 0.05f, 0.1f, 0.8f);
    auto* panel = Box("Panel", root, Vec2(0, 20), Vec2(440, height));
    auto* bg = panel->AddComponent<Image>();
    bg->sprite = UiShapes::RoundedRect(28);
    bg->type = Image::Type::Sliced;
    bg->color = Color::FromHex(0x1d2b4f);
    // The offset follows the panel's height so that the status line lies 60 above the buttons on
    // each page: a height of 460 gives -120 with buttons at -180, and 560 gives -170 with buttons
    // at -230.
    Line(panel, "TextStatus", "", -height / 2 + 110, 34, 18, kPale);
    return panel;
}

// The boxes are placed by their centres: the first spans -210 to 20 and the second 35 to 205,
// leaving a gap of 15 inside the panel's -220 to 220.
void Buttons(GameObject* panel, float y, const char* first, const std::string& firstCaption,
             const char* second, const std::string& secondCaption, SocialPages::Actions actions) {
    W::RoundedButton(Box(first, panel, Vec2(-95, y), Vec2(230, 66)), kNetwork, firstCaption, 22)
        ->onClick.AddListener([a = actions.first] {
            if (a) a();
        });
    W::RoundedButton(Box(second, panel, Vec2(120, y), Vec2(170, 66)), kGrey, secondCaption, 22)
        ->onClick.AddListener([a = actions.second] {
            if (a) a();
        });
}

}  // namespace

GameObject* SocialPages::Login(const std::string& userCode, const std::string& address,
                               Actions actions) {
    GameObject* root = nullptr;
    auto* panel = Page("SocialLogin", 460, root, 1);
    Line(panel, "TextTitle", "Sign in", 180, 50, 34, kGold);
    Line(panel, "TextNote", "Open this address on any device and enter the code:", 120, 50, 20,
         kWhite);
    Line(panel, "TextAddress", address, 72, 40, 20, kPale);
    auto* code = Box("Code", panel, Vec2(0, 0), Vec2(320, 84));
    auto* bg = code->AddComponent<Image>();
    bg->sprite = UiShapes::RoundedRect(18);
    bg->type = Image::Type::Sliced;
    bg->color = Color::FromHex(0x2f3e5c);
    W::Label(Box("TextCode", code, Vec2(0), Vec2(300, 80)), userCode, 52, kWhite);
    Buttons(panel, -180, "ButtonOpenBrowser", "Open in browser", "ButtonCancel", "Cancel",
            std::move(actions));
    return root;
}

GameObject* SocialPages::Share(const std::string& title, const std::string& caption,
                               const std::string& description, const std::string& link,
                               Actions actions) {
    GameObject* root = nullptr;
    auto* panel = Page("SocialShare", 560, root);
    auto* picture = Box("Picture", panel, Vec2(0, 165), Vec2(160, 160));
    auto* img = picture->AddComponent<Image>();
    // Until SetPicture supplies a sprite, the box shows as a plain dark square; a picture that is
    // not square keeps its proportions inside the 160 by 160 box.
    img->preserveAspect = true;
    img->color = Color::FromHex(0x2f3e5c);
    Line(panel, "TextTitle", title, 50, 50, 32, kGold);
    Line(panel, "TextCaption", caption, 10, 30, 18, kPale);
    Line(panel, "TextDescription", description, -45, 76, 20, kWhite);
    Line(panel, "TextLink", link, -105, 30, 16, kPale);
    Buttons(panel, -230, "ButtonShare", "Share", "ButtonCancel", "Cancel", std::move(actions));
    return root;
}

GameObject* SocialPages::Invite(const std::string& link, Actions actions) {
    GameObject* root = nullptr;
    auto* panel = Page("SocialInvite", 420, root);
    Line(panel, "TextTitle", "Invite friends", 150, 50, 32, kGold);
    Line(panel, "TextNote", "Send this link to your friends. Those who join are counted here.", 92,
         56, 20, kWhite);
    Line(panel, "TextLink", link, 30, 44, 18, kPale);
    // Starts empty and is separate from the status line, so a count of joined friends and a status
    // message can show together.
    Line(panel, "TextJoined", "", -20, 36, 20, kWhite);
    Buttons(panel, -160, "ButtonCopyLink", "Copy link", "ButtonDone", "Done", std::move(actions));
    return root;
}

void SocialPages::SetStatus(GameObject* page, const std::string& text) {
    if (!page) return;
    if (Transform* t = page->transform().Find("Panel/TextStatus"))
        if (auto* label = t->gameObject()->GetComponent<Text>()) label->SetPlainText(text);
}

// A null image leaves the placeholder as it was, so a failed download can be passed on without a
// check.
void SocialPages::SetPicture(GameObject* page, CpuImagePtr image) {
    if (!page || !image) return;
    if (Transform* t = page->transform().Find("Panel/Picture"))
        if (auto* img = t->gameObject()->GetComponent<Image>()) {
            img->sprite = Sprite(std::move(image));
            // White replaces the dark placeholder colour together with the sprite, so the two must
            // change as a pair.
            img->color = kWhite;
        }
}

// Takes the caller's pointer by reference and always nulls it, so a repeated call does nothing. A
// page already destroyed elsewhere is not destroyed twice.
void SocialPages::Close(GameObject*& page) {
    if (page && !page->IsDestroyed()) GameObject::Destroy(page);
    page = nullptr;
}

}  // namespace zarvel::platform
