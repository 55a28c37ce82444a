/*
 * Builds three overlays for a run: the cracked glass, the cover of the bonus road and the save-me
 * dialog. Each is left inactive and its root is stored in the Published struct, through which
 * other code can show it. The glass hangs under the play interface, the other two under the
 * canvas. The cover runs on an animator controller put together here from three clips, while the
 * dialog's parts and presses go to its MessageSaveMe component, apart from the share button, which
 * calls the current page.
 */
#include "scenes/RunDialogs.h"

#include <memory>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorClip.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"
#include "run/MessageSaveMe.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "state/ButtonStatus.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// The cover of the bonus road: fades in as it is shown (or on "TriOpen") and holds in
// "BGEffectBonusRoadShow" (the screen is covered), fades out on "TriClose" and deactivates
// itself.
std::shared_ptr<const AnimatorController> CoverController() {
    using P = AnimatorProperty;
    auto open = std::make_shared<AnimatorClip>();
    open->name = "Open";
    open->length = 0.3f;
    open->Add(P::Alpha, {{0, Vec4(0)}, {0.3f, Vec4(1)}});
    auto show = std::make_shared<AnimatorClip>();
    show->name = "BGEffectBonusRoadShow";
    // A single key at full alpha makes this a holding state. Its name tells that the screen is
    // covered, so it must not be changed on its own.
    show->Add(P::Alpha, {{0, Vec4(1)}});
    auto close = std::make_shared<AnimatorClip>();
    close->name = "Close";
    close->length = 0.3f;
    // The event sits at 0.3, the clip's full length, so the cover is switched off only once its
    // alpha has reached 0.
    close->Add(P::Alpha, {{0, Vec4(1)}, {0.3f, Vec4(0)}}).On(0.3f, "DeactiveBox", true);
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Open", open).AddState("BGEffectBonusRoadShow", show).AddState("Close", close);
    // An empty source stands for any state, so "TriClose" works during the fade in as well as in
    // the hold. The middle transition has no trigger and follows when the opening clip ends.
    c->AddTransition("", "Open", "TriOpen")
        .AddTransition("Open", "BGEffectBonusRoadShow")
        .AddTransition("", "Close", "TriClose");
    // Starting in "Open" is what makes the cover fade in when it is activated, without a trigger.
    c->defaultState = "Open";
    return c;
}

// With bestFit on, the size is the room the text may take, and longer text is fitted to it.
Text* Caption(GameObject* parent, const char* name, Vec2 pos, Vec2 size, const std::string& s,
              float fontSize, Color color) {
    auto* t = UiBuilder::Label(UiBuilder::Rect(name, parent, pos, size), s, fontSize, color);
    t->bestFit = true;
    t->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    return t;
}

// The component is added to the root before the rest, because the button lambdas capture it and
// its fields are filled as the parts are made.
void BuildSaveMe(GameObject* canvas, PageMainGame::Published& p) {
    auto* box = UiBuilder::Full("MesSaveMeBox", canvas);
    auto* mes = box->AddComponent<MessageSaveMe>();
    // A tap anywhere outside the dialog declines the offer.
    auto* outside = UiBuilder::Full("PanelOutside", box);
    outside->AddComponent<Image>()->color = Color{0, 0, 0, 0.45f};
    outside->AddComponent<Button>()->onClick.AddListener([mes] { mes->PanelOutsideClick(); });

    // Above the centre, so that the centre of the screen is outside the dialog.
    auto* panel = UiBuilder::Rect("PanelSaveMe", box, {0, 160}, {360, 280});
    // With its centre at 160 and a height of 280, the panel spans 20 to 300, so the middle of the
    // screen lies 20 below its lower edge.
    UiBuilder::RoundedImage(panel, 28, Color::FromHex(0x1d3557));
    mes->textSaveMe =
        Caption(panel, "TextSaveMe", {0, 110}, {320, 48}, "SAVE ME!", 36, Color::FromHex(0xffffff));
    auto* ring = UiBuilder::Rect("IconCooldown", panel, {0, 10}, {120, 120});
    auto* fill = ring->AddComponent<Image>();
    fill->sprite = UiShapes::Circle(120);
    fill->color = Color::FromHex(0x4cc9f0);
    // Drawn as a circle sector starting at the top, so changing the fill amount sweeps the ring
    // like a clock hand.
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Radial360;
    fill->fillOrigin = Image::Origin::Top;
    mes->iconCooldown = fill;

    auto* button = UiBuilder::Rect("ButtonSaveMe", panel, {0, -100}, {220, 70});
    UiBuilder::RoundedImage(button, 20, Color::FromHex(0x38b000));
    button->AddComponent<Button>()->onClick.AddListener([mes] { mes->ButtonSaveMeClick(); });
    mes->textKey =
        Caption(button, "TextKey", {16, 0}, {140, 48}, "1", 34, Color::FromHex(0xffffff));
    UiArt::Picture(button, "IconKey", "icon_key", {-56, 0}, {44, 44});
    mes->totalTextKey =
        Caption(panel, "TotalTextKey", {120, 110}, {80, 40}, "0", 24, Color::FromHex(0x4cc9f0));
    // The last recording's share button, under the dialog.
    // Below the middle of the screen, which stays outside the dialog (a tap there declines).
    auto* share = UiBuilder::Rect("ButtonShareVideo", box, {0, -70}, {240, 52});
    // The button covers -96 to -44 in height. The strip from -44 up to the panel's edge at 20
    // stays free for a declining tap.
    auto* shareImage = UiBuilder::RoundedImage(share, 18, Color::FromHex(0xef476f));
    mes->textButUpVideo =
        Caption(share, "Text", {0, 0}, {220, 44}, "SHARE VIDEO", 22, Color::FromHex(0xffffff));
    auto* shareStatus = share->AddComponent<ButtonStatus>();
    shareStatus->myBackground = shareImage;
    shareStatus->myText = mes->textButUpVideo;
    // Copied from the image, so the enabled colour always matches the one first drawn and is
    // written in just one place.
    shareStatus->enableColorBackground = shareImage->color;
    share->AddComponent<Button>()->onClick.AddListener([share] {
        // The page is looked up at the press, not when the dialog is built; with no current page
        // the press does nothing.
        if (auto* page = PageMainGame::Current()) page->ButtonUploadVideo(share);
    });
    mes->butShareVideo = share;
    Animator::AddDialogAnimator(box);
    box->SetActive(false);
    p.mesSaveMeBox = box;
}

}  // namespace

// Works only through the parents and the struct it is given, so both parents must exist before the
// call.
void RunDialogs::Build(GameObject* canvas, GameObject* play, PageMainGame::Published& p) {
    // The cracked screen after a crash into the scenery.
    auto* crack = UiBuilder::Full("PanelCrackGlass", play);
    crack->AddComponent<Image>()->color = Color{0.85f, 0.92f, 1.0f, 0.28f};
    for (int i = 0; i < 5; ++i) {
        // The five lines fan out: x steps by 35 from -60 to 80, y cycles through 0, 20 and 40, and
        // the angle runs from -50 to 50. For i = 3 that gives x 45, y 0 and 25 degrees.
        auto* line = UiBuilder::Rect("Crack", crack,
                                     {-60.0f + 35.0f * float(i), 20.0f * float(i % 3)}, {6, 420});
        line->AddComponent<Image>()->color = Color{1, 1, 1, 0.8f};
        line->transform().SetLocalEulerAngles({0, 0, -50.0f + 25.0f * float(i)});
    }
    crack->SetActive(false);
    p.panelCrackGlass = crack;

    auto* cover = UiBuilder::Full("PanelBGEffectBonus", canvas);
    cover->AddComponent<Image>()->color = Color::FromHex(0xffd166);
    cover->AddComponent<Animator>()->controller = CoverController();
    cover->SetActive(false);
    p.panelBGEffectBonus = cover;

    BuildSaveMe(canvas, p);
}

}  // namespace zarvel
