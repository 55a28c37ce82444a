#include "scenes/ProgressionPages.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"
#include "progression/AutoHidePanel.h"
#include "progression/ChallengeController.h"
#include "progression/CooldownKey.h"
#include "progression/CooldownSkis.h"
#include "progression/ItemBonusInformation.h"
#include "progression/MessageBonusFirst.h"
#include "progression/MissionsController.h"
#include "progression/PageOpenMysteryBox.h"
#include "run/PageMainGame.h"
#include "scenes/PageStyle.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
// The dialogs take only its red, green and blue and set their own alpha of 0.97, so an alpha given
// here would have no effect on them.
const Color kPanel = Color::FromHex(0x264653);
const Color kViolet = Color::FromHex(0x5e60ce);

Text* TextAt(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size, float fontSize,
             Color color = kWhite) {
    return UiBuilder::FitLabel(parent, name, offset, size, fontSize, color);
}

Image* Picture(GameObject* parent, const std::string& name, const std::string& art, Vec2 offset,
               Vec2 size) {
    return UiArt::Picture(parent, name, art, offset, size);
}

// A pressable rounded rectangle with an optional caption.
Button* Press(GameObject* go, Color color, Text** caption, float fontSize,
              Image** background = nullptr) {
    // The image gives the button its visible area; the caption laid over it has raycastTarget off,
    // so presses on the text still belong to the button.
    auto* image = UiBuilder::RoundedImage(go, 18, color);
    // Optional output for a caller that needs the image later, as OfferBox does for the
    // controller's imageButApplyCancel.
    if (background) *background = image;
    // A null caption means no label at all, and fontSize is then unused. Otherwise the new label
    // is written to the caller's pointer with empty text, so whoever owns that pointer has to fill
    // it in.
    if (caption) {
        *caption = UiBuilder::Label(UiBuilder::Full("Text", go), "", fontSize, kWhite);
        (*caption)->bestFit = true;
        (*caption)->raycastTarget = false;
        (*caption)->gameObject()->GetComponent<RectTransform>()->Stretch(10, 4, 10, 4);
    }
    return go->AddComponent<Button>();
}

// A dialog over the menu: a shade that takes every press and a panel that grows in.
GameObject* Box(GameObject* canvas, const std::string& name, Vec2 size, GameObject** panelOut,
                std::function<void()> close) {
    // The root covers the whole canvas and is the object to switch on and off; the panel inside it
    // only carries the content.
    auto* box = UiBuilder::Full(name, canvas);
    UiBuilder::Full("Shade", box)->AddComponent<Image>()->color = Color{0.02f, 0.05f, 0.1f, 0.6f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, size);
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.97f});
    panel->AddComponent<Shadow>()->effectDistance = Vec2(0, -6);
    // Offsets count from the panel's centre, so the cross follows the panel's size. For 420 by 460
    // it sits at (174, 194); being 52 wide and high, it reaches 200 and 220, which leaves 10 to
    // the right and top edges.
    auto* x = UiBuilder::Rect("ButtonClose", panel, {size.x / 2 - 36, size.y / 2 - 36}, {52, 52});
    Press(x, kRed, nullptr, 0)->onClick.AddListener(std::move(close));
    Picture(x, "Icon", "icon_close", {0, 0}, {32, 32});
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    // The box is already inactive when it is returned, so callers add their content to a hidden
    // tree and nothing shows half built.
    box->SetActive(false);
    *panelOut = panel;
    return box;
}

// The parts of an offer panel both kinds share; the content goes under "Content".
GameObject* OfferBox(GameObject* canvas, const std::string& name, OfferController* c) {
    // Box sets this before it returns; the lines below need it as the parent of the content.
    GameObject* panel = nullptr;
    auto* box = Box(canvas, name, {420, 460}, &panel, [c] { c->ButtonCloseClick(); });
    // The shared parts go straight into the controller's fields, so a subclass can be handled here
    // through its OfferController base and add its own content afterwards.
    c->messageBox = box;
    c->textTitle = TextAt(panel, "TextTitle", {0, 180}, {300, 48}, 32, kGold);
    c->textInfo = TextAt(panel, "TextInfo", {0, 120}, {360, 56}, 22, kPale);
    c->parentContent = UiBuilder::Rect("Content", panel, {0, 20}, {380, 120});
    UiBuilder::RoundedImage(c->parentContent, 16, Color{1, 1, 1, 0.08f})->raycastTarget = false;
    // Lies at the same centre as the content frame, so the two are alternatives: with both active,
    // the text would cover the content.
    c->textNoContent = TextAt(panel, "TextNoContent", {0, 20}, {360, 60}, 28, kWhite);
    c->textNote = TextAt(panel, "TextNote", {0, -80}, {360, 56}, 18, kPale);
    auto* button = UiBuilder::Rect("ButtonApplyCancel", panel, {0, -170}, {220, 64});
    // One button serves to apply and to cancel. The controller receives both its caption and its
    // background, and colorApply is read now for the first colour, so it must have its value
    // before this call.
    Press(button, c->colorApply, &c->textApplyCancel, 28, &c->imageButApplyCancel)
        ->onClick.AddListener([c] { c->ButtonApplyCancelClick(); });
    return box;
}

// The controller is added before its dialog because OfferBox fills its fields and binds the
// buttons to it. Its parentContent can be used only after that call.
void BuildMissions(GameObject* canvas, GameObject* host, PageMainMenu* menu) {
    auto* c = host->AddComponent<MissionsController>();
    menu->missionsBox = OfferBox(canvas, "MissionsBox", c);
    menu->missionsController = c;
    GameObject* content = c->parentContent;
    // The row reads: required item, required count, arrow, reward icon, reward count. It spans
    // -176 to 190 inside a frame that reaches 190 on either side, so wider parts would stick out
    // on the right. The arrow is fixed and is not handed to the controller.
    c->iconRequire = Picture(content, "IconRequire", "icon_mission", {-140, 0}, {72, 72});
    c->numRequire = TextAt(content, "NumRequire", {-60, 0}, {90, 56}, 32);
    TextAt(content, "Arrow", {10, 0}, {40, 56}, 32, kGold)->SetText(">");
    c->iconResult = Picture(content, "IconResult", "icon_coin", {70, 0}, {72, 72});
    c->numResult = TextAt(content, "NumResult", {145, 0}, {90, 56}, 32);
}

// Takes the same steps as BuildMissions, but fills the content frame with a single wide text
// instead of a row of icons and counts.
void BuildChallenge(GameObject* canvas, GameObject* host, PageMainMenu* menu) {
    auto* c = host->AddComponent<ChallengeController>();
    menu->challengeBox = OfferBox(canvas, "ChallengeBox", c);
    menu->challengeController = c;
    c->textValueText = TextAt(c->parentContent, "TextValueText", {0, 0}, {360, 80}, 52, kGold);
    c->textValueText->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -3);
}

// Serves both free rewards through their common base; only the name, the art and the menu field
// differ. menuBox is a reference to the menu's own pointer, so the assignment at the end is what
// links the dialog to the menu.
void BuildCooldown(GameObject* canvas, CooldownReward* c, const std::string& name,
                   const std::string& art, GameObject*& menuBox) {
    GameObject* panel = nullptr;
    auto* box = Box(canvas, name, {400, 420}, &panel, [c] { c->ButtonCloseClick(); });
    c->messageBox = box;
    c->textTitle = TextAt(panel, "TextTitle", {0, 160}, {300, 48}, 30, kGold);
    Picture(panel, "Icon", art, {0, 80}, {96, 96});
    c->textInfo = TextAt(panel, "TextInfo", {0, 0}, {340, 56}, 20, kPale);
    // The corner radius of 14 is half the height of 28, which gives the bar round ends. The fill
    // uses the same radius to match its frame.
    auto* frame = UiBuilder::Rect("Progress", panel, {0, -60}, {300, 28});
    UiBuilder::RoundedImage(frame, 14, Color{0, 0, 0, 0.4f})->raycastTarget = false;
    auto* fill = UiBuilder::Full("Fill", frame)->AddComponent<Image>();
    fill->sprite = UiShapes::RoundedRect(14);
    fill->color = kGold;
    // As a Filled image the bar is drawn in proportion to its fill amount without being resized.
    // It starts at 0, and the controller moves it through runProgress.
    fill->type = Image::Type::Filled;
    fill->SetFillAmount(0);
    fill->raycastTarget = false;
    c->runProgress = fill;
    auto* view = UiBuilder::Rect("ButtonViewAds", panel, {0, -140}, {240, 64});
    // The controller's status text is this button's own caption, so a change of status changes
    // what the button says.
    Press(view, kGreen, &c->textStatus, 24)->onClick.AddListener([c] { c->ButtonViewAdsClick(); });
    menuBox = box;
}

// ---- the mystery box page -------------------------------------------------------------

Prefab PicturePrefab(const std::string& name, const std::string& art, Vec2 size, bool animated) {
    // The lambda is stored and runs for each copy made, long after this call has returned. It
    // therefore captures its arguments by value, and the art is looked up again for each copy.
    return Prefab(name, [name, art, size, animated](Transform* parent) {
        auto* go = UiBuilder::Rect(name, parent->gameObject(), {0, 0}, size);
        auto* image = go->AddComponent<Image>();
        // When the art is not found, the object is still made, only without a sprite.
        if (auto sprite = UiArt::Get(art)) image->sprite = *sprite;
        image->preserveAspect = true;
        image->raycastTarget = false;
        if (animated) go->AddComponent<Animator>()->controller = AnimatorController::Panel();
        return go;
    });
}

// A soft disc behind the box: the aura, and the flash of the opening.
Prefab DiscPrefab(const std::string& name, float size, Color color) {
    // The corner radius is half the side, which turns the square into a disc: a size of 300 gives
    // a radius of 150.
    return Prefab(name, [name, size, color](Transform* parent) {
        auto* go = UiBuilder::Rect(name, parent->gameObject(), {0, 0}, {size, size});
        auto* image = UiBuilder::RoundedImage(go, int(size / 2), color);
        image->raycastTarget = false;
        go->AddComponent<Animator>()->controller = AnimatorController::Panel();
        return go;
    });
}

// The kind gives the name, the code and the info index alike, so one number identifies the reward.
// Kind 1 with range {1, 3} becomes "ItemBonus1" with codeItem 1 and valueItem (1, 3).
Prefab RewardPrefab(const std::string& art, int kind, Vec2 range) {
    return Prefab("ItemBonus" + std::to_string(kind), [art, kind, range](Transform* parent) {
        auto* go = UiBuilder::Rect("ItemBonus" + std::to_string(kind), parent->gameObject(), {0, 0},
                                   {150, 150});
        auto* image = go->AddComponent<Image>();
        if (auto sprite = UiArt::Get(art)) image->sprite = *sprite;
        image->preserveAspect = true;
        image->raycastTarget = false;
        auto* info = go->AddComponent<ItemBonusInformation>();
        info->codeItem = kind;
        info->indexInfo = kind;
        info->valueItem = range;
        return go;
    });
}

// The position is the reward kind, from 0 for coins to 4 for score boosters. FillIcons copies the
// same order into Modules::listIconBonus, while the value ranges in BuildOpenBox are paired by
// hand, so a reordering here must be carried over there.
const char* const kBonusArt[] = {"icon_coin", "icon_key", "icon_hoverboard", "icon_headstart",
                                 "icon_scorebooster"};

void BuildOpenBox(PageMainGame* page) {
    GameObject* container = Modules::containOpenBox.get();
    if (!container) return;
    Transform* cam = container->transform().Find("MainCamera");
    Transform* canvasT = container->transform().Find("Canvas");
    if (!cam || !canvasT) return;
    GameObject* canvas = canvasT->gameObject();
    auto* box = cam->gameObject()->AddComponent<PageOpenMysteryBox>();
    box->pageMainGame = page;

    UiBuilder::Full("Background", canvas)->AddComponent<Image>()->color =
        Color{0.05f, 0.09f, 0.16f, 0.92f};
    // A tap anywhere opens the box or goes on.
    auto* tap = UiBuilder::Full("ButtonTapScene", canvas);
    tap->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    tap->AddComponent<Button>()->onClick.AddListener([box] { box->TapScene(); });

    // What the player owns, along the top.
    auto counter = [&](const char* name, const char* art, float x) {
        auto* go = UiBuilder::Rect(name, canvas, {x, 350}, {140, 52});
        UiBuilder::RoundedImage(go, 26, Color{0, 0, 0, 0.35f})->raycastTarget = false;
        Picture(go, "Icon", art, {-44, 0}, {40, 40});
        return TextAt(go, "Text", {18, 0}, {84, 40}, 26);
    };
    box->textCoin = counter("PanelCoin", "icon_coin", -150);
    box->textKey = counter("PanelKey", "icon_key", 0);
    box->textBox = counter("PanelBox", "icon_mysterybox", 150);

    box->parentBox = UiBuilder::Rect("ContainBox", canvas, {0, 60}, {300, 300});
    box->containItemBonus = UiBuilder::Rect("ContainItemBonus", canvas, {0, 60}, {200, 200});
    box->containItemBonus->AddComponent<Animator>()->controller = AnimatorController::Panel();
    static const Prefab boxPrefab =
        PicturePrefab("MysteryBox", "icon_mysterybox", {220, 220}, true);
    static const Prefab aura = DiscPrefab("EffectAura", 300, Color{1.0f, 0.85f, 0.3f, 0.25f});
    static const Prefab flash = DiscPrefab("EffectExplosion", 260, Color{1, 1, 0.9f, 0.7f});
    box->mysteryBox = &boxPrefab;
    box->effectAura = &aura;
    box->effectExplosion = &flash;
    // Coins, keys, hoverboards, headstarts, score boosters.
    static const Prefab rewards[] = {
        RewardPrefab(kBonusArt[0], 0, {100, 500}), RewardPrefab(kBonusArt[1], 1, {1, 3}),
        RewardPrefab(kBonusArt[2], 2, {1, 3}), RewardPrefab(kBonusArt[3], 3, {1, 2}),
        RewardPrefab(kBonusArt[4], 4, {1, 2})};
    box->listItemBonus.clear();
    for (const Prefab& p : rewards) box->listItemBonus.push_back(&p);

    box->textTitleItem = TextAt(canvas, "TextTitleItem", {0, -140}, {420, 56}, 36, kGold);
    box->textTitleItem->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -3);
    box->textNoteItem = TextAt(canvas, "TextNoteItem", {0, -200}, {420, 60}, 22, kPale);
    box->textStatus = TextAt(canvas, "TextStatus", {0, -300}, {420, 48}, 30);
    auto* outline = box->textStatus->gameObject()->AddComponent<Shadow>();
    outline->outline = true;
    outline->effectColor = Color{0.08f, 0.12f, 0.2f, 0.8f};
}

// ---- the run's panels and the first-run bonus -----------------------------------------

void BuildRunPanels(PageMainGame* page) {
    GameObject* play = page->containUIPlay;
    if (!play) return;
    auto& p = page->published;
    auto* missions = GameObject::Create("PanelMissions", &play->transform());
    missions->AddComponent<RectTransform>()->Place({0, 1}, {16, -160}, {150, 52}, {0, 1});
    UiBuilder::RoundedImage(missions, 16, Color{0, 0, 0, 0.35f})->raycastTarget = false;
    Picture(missions, "IconMissions", "icon_mission", {-45, 0}, {40, 40});
    auto* holder = UiBuilder::Rect("TextMissions", missions, {25, 0}, {90, 40});
    TextAt(holder, "TextMissions", {0, 0}, {90, 40}, 26);
    missions->SetActive(false);
    p.panelMissions = missions;

    auto* challenge = GameObject::Create("PanelChallenge", &play->transform());
    // Under the rival's panel and the mission's, clear of both.
    challenge->AddComponent<RectTransform>()->Place({0.5f, 1}, {0, -222}, {420, 56}, {0.5f, 1});
    UiBuilder::RoundedImage(challenge, 16, Color{1, 1, 1, 0.6f})->raycastTarget = false;
    auto* letters = UiBuilder::Full("Content", challenge);
    TextAt(letters, "Text", {0, 0}, {34, 48}, 36);
    challenge->SetActive(false);
    p.panelChallenge = challenge;

    // The reward banner: child 1 holds the icon, the amount and the title.
    auto* bonus = GameObject::Create("PanelBonus", &play->transform());
    bonus->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {0, 200}, {300, 90});
    UiBuilder::RoundedImage(UiBuilder::Full("Background", bonus), 24,
                            Color{kViolet.r, kViolet.g, kViolet.b, 0.9f})
        ->raycastTarget = false;
    auto* body = UiBuilder::Full("Content", bonus);
    Picture(body, "IconBonus", "icon_coin", {-90, 0}, {64, 64});
    TextAt(body, "TextBonus", {20, -10}, {160, 48}, 34, kGold);
    TextAt(body, "TextTitle", {20, 28}, {220, 28}, 20);
    bonus->AddComponent<AutoHidePanel>();
    bonus->SetActive(false);
    p.panelBonus = bonus;
}

void BuildBonusFirst(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    // Has the shade, panel and animator of Box but no corner cross, so the button at the bottom is
    // the only control that closes it.
    auto* box = UiBuilder::Full("BonusFirstBox", canvas);
    UiBuilder::Full("Shade", box)->AddComponent<Image>()->color = Color{0.02f, 0.05f, 0.1f, 0.6f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, {420, 400});
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.97f});
    auto* message = box->AddComponent<MessageBonusFirst>();
    menu->textTitleBonusFirst = TextAt(panel, "TextTitle", {0, 150}, {360, 48}, 32, kGold);
    Picture(panel, "IconCoin", "icon_coin", {-60, 60}, {80, 80});
    Picture(panel, "IconSkis", "icon_hoverboard", {60, 60}, {80, 80});
    menu->textContentBonusFirst = TextAt(panel, "TextContent", {0, -40}, {380, 80}, 22, kPale);
    auto* button = UiBuilder::Rect("ButtonCloseBox", panel, {0, -140}, {220, 64});
    Press(button, kGreen, &menu->textButtonBonusFirst, 28)->onClick.AddListener([message] {
        message->ButtonCloseBox();
    });
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    // The page and the Modules registry both point to this one box; replace them together, or they
    // will refer to different dialogs.
    page->published.bonusFirstBox = box;
    Modules::bonusFirstBox = box;
}

// The pictures the registry's lists give the missions and the rewards.
void FillIcons() {
    // The lists are shared through Modules, so they are filled only when empty. Without the check
    // a second build would append, giving ten icons instead of five.
    if (Modules::listIconBonus.empty())
        for (const char* art : kBonusArt) Modules::listIconBonus.push_back(UiArt::Get(art));
    // Three kinds of mission item; the track shows one pickup model for all of them.
    if (Modules::listMissions.empty())
        for (int i = 0; i < 3; ++i)
            Modules::listMissions.push_back({UiArt::Get("icon_mission"), nullptr});
}

}  // namespace

// Icons come first, so the shared lists have entries before a controller is added. All four
// controllers live on the page's own object rather than in their dialogs, so they stay there while
// the dialogs are inactive.
void ProgressionPages::BuildDialogs(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    FillIcons();
    GameObject* host = page->gameObject();
    BuildMissions(canvas, host, menu);
    BuildChallenge(canvas, host, menu);
    auto* keys = host->AddComponent<CooldownKey>();
    BuildCooldown(canvas, keys, "GetKeysBox", "icon_key", menu->getKeysBox);
    menu->cooldownKey = keys;
    auto* skis = host->AddComponent<CooldownSkis>();
    BuildCooldown(canvas, skis, "GetSkisBox", "icon_hoverboard", menu->getSkisBox);
    menu->cooldownSkis = skis;
}

// Needs the controllers set by BuildDialogs and the menu's textKey and textSkis, whose pointers
// are copied here once. If the menu replaced those texts later, the controllers would still hold
// the old ones.
void ProgressionPages::BuildPages(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    menu->cooldownKey->textNumMenu = menu->textKey;
    menu->cooldownSkis->textNumMenu = menu->textSkis;
    BuildOpenBox(page);
    BuildRunPanels(page);
    BuildBonusFirst(canvas, page, menu);
}

}  // namespace zarvel
