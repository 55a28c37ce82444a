#include "scenes/MenuPages.h"

#include <string>

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"
#include "run/PageMainGame.h"
#include "scenes/FriendsPages.h"
#include "scenes/OnlineDialogs.h"
#include "scenes/PageStyle.h"
#include "scenes/ProgressionPages.h"
#include "scenes/ShopPages.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "ui/ButtonLanguage.h"
#include "ui/KeyboardFocus.h"
#include "ui/MessageBuyKeys.h"
#include "ui/MessageListLanguage.h"
#include "ui/MessagePauseGame.h"
#include "ui/MessageRate.h"
#include "ui/MessageSetting.h"
#include "ui/MessageTimeCount.h"
#include "ui/PageHighScore.h"
#include "ui/PageMainMenu.h"
#include "ui/ShowWithPage.h"
#include "ui/UpdateCountTime.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
// Opaque by itself; dialogs and the score banner take its red, green and blue and set an alpha of
// their own (0.96 and 0.85).
const Color kPanel = Color::FromHex(0x1d3557);
// White at 8% only lightens what lies below, so a row follows the panel colour if that changes.
const Color kRow = Color{1, 1, 1, 0.08f};

// For elements that hold to an edge or corner rather than the parent's centre. Callers pass the
// same value as anchor and pivot, so pos is the gap between matching corners: anchor and pivot {1,
// 1} with pos {-10, -10} puts the top right corner 10 units inside the parent's.
GameObject* Anchored(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                     Vec2 pivot) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place(anchor, pos, size, pivot);
    return go;
}

// Returns the text empty, so the caller has to keep the pointer in a behaviour's field for it ever
// to show anything. Best fit adapts the font to the box, since the length of a caption depends on
// the language.
Text* Caption(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size, float fontSize,
              Color color = kWhite) {
    auto* text = UiBuilder::Label(UiBuilder::Rect(name, parent, offset, size), "", fontSize, color);
    text->bestFit = true;
    return text;
}

// The art is found by name through UiArt; offset and size are relative to the parent, as for a
// caption.
Image* Icon(GameObject* parent, const std::string& name, const std::string& art, Vec2 offset,
            Vec2 size) {
    return UiArt::Picture(parent, name, art, offset, size);
}

// Handles to the parts of one button, so a builder can attach the click, hand the text to a
// behaviour and keep the status. The struct owns nothing and may be dropped once it is wired up.
struct LabelButton {
    GameObject* go;
    Button* button;
    Text* text;
    ButtonStatus* status;
};

// A rounded button with a caption that fits its box in every language.
LabelButton MakeButton(GameObject* go, Color color, float fontSize) {
    // The background image is kept because the status needs it below; go must already have its
    // rectangle, since the caption is stretched to it.
    auto* background = UiBuilder::RoundedImage(go, 18, color);
    auto* button = go->AddComponent<Button>();
    auto* text = UiBuilder::Label(UiBuilder::Full("Text", go), "", fontSize, kWhite);
    text->bestFit = true;
    // The caption covers nearly the whole button, so it is left out of press detection and the
    // press reaches the button itself.
    text->raycastTarget = false;
    // Margins of 10 at the sides and 4 above and below keep the text off the rounded corners.
    text->gameObject()->GetComponent<RectTransform>()->Stretch(10, 4, 10, 4);
    text->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(1.5f, -2);
    auto* status = go->AddComponent<ButtonStatus>();
    status->myBackground = background;
    status->myText = text;
    // The same colour that was just painted, so the enabled look and the first look agree.
    status->enableColorBackground = color;
    return {go, button, text, status};
}

// The same button placed by its offset from the parent's centre; use MakeButton with Anchored when
// it must hold to an edge.
LabelButton ButtonAt(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size,
                     Color color, float fontSize) {
    return MakeButton(UiBuilder::Rect(name, parent, offset, size), color, fontSize);
}

// A share-video button: pressable while a recording waits to be shared.
void ShareVideoButton(const LabelButton& b, PageMainGame* page) {
    // The object pointer is copied out of b, which is a local of the calling builder and is gone
    // by the time of the first press.
    b.button->onClick.AddListener([page, go = b.go] { page->ButtonUploadVideo(go); });
    // Starts disabled, as nothing has been recorded when the scene is built.
    b.status->Disable();
}

// A round button with an icon (close, pause, settings).
Button* IconButton(GameObject* go, const std::string& art, Color color) {
    // The rectangle must be placed before this call, since the icon is sized from it once and does
    // not follow later changes. The caller attaches the click to the returned button.
    UiBuilder::RoundedImage(go, 24, color);
    auto* button = go->AddComponent<Button>();
    auto* rect = go->GetComponent<RectTransform>();
    // Without a rectangle a 64 unit square is assumed. The icon takes 62% of each side: a 96 unit
    // button gets one of about 59.5.
    Vec2 size = rect ? rect->sizeDelta : Vec2(64);
    Icon(go, "Icon", art, {0, 0}, size * 0.62f);
    return button;
}

// A dialog: a full-screen shade that takes every press, a panel, the opening and closing
// animations on real time (dialogs also open while the game stands still), hidden.
GameObject* Dialog(GameObject* canvas, const std::string& name, Vec2 panelSize,
                   GameObject** panelOut) {
    // Returns the full-screen box and gives the panel through panelOut. Behaviours belong on the
    // box, which is what gets shown and hidden; visible content belongs on the panel.
    auto* box = UiBuilder::Full(name, canvas);
    // Made before the panel so that it lies behind it, and full-screen so that nothing under the
    // dialog can be pressed while it is open.
    auto* shade = UiBuilder::Full("Shade", box)->AddComponent<Image>();
    shade->color = Color{0.02f, 0.05f, 0.1f, 0.55f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, panelSize);
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.96f});
    panel->AddComponent<Shadow>()->effectDistance = Vec2(0, -6);
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    if (panelOut) *panelOut = panel;
    return box;
}

// y counts from the panel's centre, so it has to follow the panel's height: the 700 high language
// list passes 310 and the 760 high settings pass 340, both 40 below the top edge.
Text* Title(GameObject* panel, float y) {
    // Tall enough for the Arabic and Vietnamese line heights at full size.
    auto* text = Caption(panel, "TextTitle", {0, y}, {320, 62}, 32, kGold);
    text->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    return text;
}

// Held to the panel's top right corner, so it fits a panel of any size. It does nothing until the
// caller adds a listener.
Button* CloseButton(GameObject* panel) {
    auto* close = Anchored("ButtonClose", panel, {1, 1}, {-10, -10}, {56, 56}, {1, 1});
    return IconButton(close, "icon_close", kRed);
}

// ---- the menu -------------------------------------------------------------------------

void BuildMenu(PageMainGame* page, PageMainMenu* menu) {
    GameObject* root = page->containUIMenu;
    auto* setting = Anchored("ButtonSetting", root, {0, 1}, {16, -16}, {64, 64}, {0, 1});
    IconButton(setting, "icon_settings", Color{0, 0, 0, 0.35f})->onClick.AddListener([menu] {
        menu->ButtonSettingClick();
    });

    // The counters: hoverboards and keys owned, a "+N" rising on each gain.
    auto counter = [&](const char* name, const char* art, float x, Text*& text, GameObject*& anchor,
                       void (PageMainMenu::*click)()) {
        auto* go = Anchored(name, root, {1, 1}, {x, -20}, {124, 56}, {1, 1});
        UiBuilder::RoundedImage(go, 28, Color{0, 0, 0, 0.35f});
        go->AddComponent<Button>()->onClick.AddListener([menu, click] { (menu->*click)(); });
        Icon(go, "Icon", art, {-36, 0}, {44, 44});
        text = UiBuilder::Label(UiBuilder::Rect("Text", go, {18, 0}, {72, 44}), "", 28, kWhite);
        text->bestFit = true;
        text->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(1.5f, -2);
        anchor = go;
    };
    counter("ButtonKey", "icon_key", -16, menu->textKey, menu->parentKey,
            &PageMainMenu::ButtonKeyMenuClick);
    counter("ButtonSkis", "icon_hoverboard", -152, menu->textSkis, menu->parentSkis,
            &PageMainMenu::ButtonSkisMenuClick);
    page->textTotalSkis = menu->textSkis;
    page->textTotalKeys = menu->textKey;

    // The last recording's share button, under the settings.
    auto share = MakeButton(
        Anchored("ButtonShareVideo", root, {0, 1}, {16, -92}, {190, 48}, {0, 1}), kRed, 20);
    ShareVideoButton(share, page);
    page->butShareVideo = share.go;
    page->textButUpVideo = menu->textButUpVideo = share.text;

    // Two rows along the bottom: the pages, then the dialogs of the day.
    struct Entry {
        const char* name;
        Text** text;
        void (PageMainMenu::*click)();
        GameObject* target;
        bool page;
    };
    const Entry pages[] = {
        {"ButtonTopRun", &menu->textButTopRun, &PageMainMenu::ButtonRankingClick,
         Modules::containAchievement.get(), true},
        {"ButtonShop", &menu->textButShop, &PageMainMenu::ButtonShopClick,
         Modules::containShopItem.get(), true},
        {"ButtonHero", &menu->textButHero, &PageMainMenu::ButtonHeroClick,
         Modules::containHeroConstruct.get(), true},
    };
    const Entry dialogs[] = {
        {"ButtonMissions", &menu->textButMission, &PageMainMenu::ButtonMissionsClick,
         menu->missionsBox, false},
        {"ButtonChallenge", &menu->textButChallenge, &PageMainMenu::ButtonChallengeClick,
         menu->challengeBox, false},
        {"ButtonOnline", &menu->textButOnline, &PageMainMenu::ButtonOnlineClick,
         menu->findOpponentsBox, false},
    };
    auto row = [&](const Entry* entries, float y, float height, Color color, float fontSize) {
        for (int i = 0; i < 3; ++i) {
            const Entry& e = entries[i];
            auto b = MakeButton(Anchored(e.name, root, {0.5f, 0}, {float(i - 1) * 150, y},
                                         {140, height}, {0.5f, 0}),
                                color, fontSize);
            b.button->onClick.AddListener([menu, click = e.click] { (menu->*click)(); });
            *e.text = b.text;
            menu->links.push_back({b.status, e.target, e.page});
        }
    };
    row(pages, 84, 60, kBlue, 24);
    row(dialogs, 24, 48, Color::FromHex(0x5e60ce), 20);
}

// ---- the pause dialog and the countdown ----------------------------------------------

Prefab CountdownNumber() {
    // The prefab is a function that builds a fresh number under the given parent at each use. It
    // captures nothing, so it stays valid when the scene is built again.
    return Prefab("EffectCount", [](Transform* parent) {
        auto* go = GameObject::Create("EffectCount", parent);
        go->AddComponent<RectTransform>()->Place(Vec2(0.5f), {0, 0}, {220, 220});
        auto* text = go->AddComponent<Text>();
        text->fontSize = 150;
        text->color = kGold;
        text->alignH = TextAlignH::Center;
        text->alignV = TextAlignV::Middle;
        auto* outline = go->AddComponent<Shadow>();
        outline->outline = true;
        outline->effectDistance = Vec2(3, -3);
        outline->effectColor = Color{0.1f, 0.1f, 0.2f, 0.8f};
        auto* beat = go->AddComponent<Animator>();
        beat->controller = AnimatorController::CountdownBeat();
        // The number counts down while the game stands still; on scaled time its beat would stand
        // still too.
        beat->updateMode = Animator::UpdateMode::UnscaledTime;
        go->AddComponent<UpdateCountTime>()->text = text;
        return go;
    });
}

void BuildPause(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    // The countdown: "Resume in" over the still game, then 3, 2, 1.
    auto* count = UiBuilder::Full("MesCountTime", canvas);
    auto* countText = Caption(count, "TextStartIn", {0, 110}, {400, 56}, 40);
    countText->gameObject()->AddComponent<Shadow>()->outline = true;
    auto* timeCount = count->AddComponent<MessageTimeCount>();
    timeCount->textStartIn = countText;
    count->SetActive(false);
    menu->mesCountTime = count;

    GameObject* panel = nullptr;
    auto* box = Dialog(canvas, "MesPauseGame", {340, 470}, &panel);
    auto* pause = box->AddComponent<MessagePauseGame>();
    pause->countTimeResume = count;
    static const Prefab number = CountdownNumber();
    pause->effectCount = &number;
    pause->pageMainGame = page;
    pause->pageMainMenu = menu;
    auto* resume = UiBuilder::Rect("ButtonResume", panel, {0, 140}, {150, 120});
    IconButton(resume, "icon_play", kGreen)->onClick.AddListener([pause] {
        pause->ButtonCloseClick();
    });
    auto settings = ButtonAt(panel, "ButtonSetting", {0, 12}, {260, 64}, kBlue, 26);
    settings.button->onClick.AddListener([pause] { pause->ButtonSettingClick(); });
    pause->textSetting = settings.text;
    auto home = ButtonAt(panel, "ButtonHome", {0, -78}, {260, 64}, kGold, 26);
    home.button->onClick.AddListener([pause] { pause->ButtonHomeClick(); });
    pause->textGoHome = home.text;
    auto share = ButtonAt(panel, "ButtonShareVideo", {0, -170}, {260, 52}, kRed, 20);
    ShareVideoButton(share, page);
    pause->butShareVideo = share.go;
    pause->textButUpVideo = share.text;
    menu->mesPauseGame = box;

    auto* button =
        Anchored("ButtonPause", page->containUIPlay, {0.5f, 1}, {0, -16}, {64, 64}, {0.5f, 1});
    IconButton(button, "icon_pause", Color{0, 0, 0, 0.35f})->onClick.AddListener([menu] {
        menu->ButtonPauseGameClick();
    });
    auto* status = button->AddComponent<ButtonStatus>();
    status->myBackground = button->GetComponent<Image>();
    status->enableColorBackground = Color{0, 0, 0, 0.35f};
    status->disableColorBackground = Color{0.4f, 0.4f, 0.4f, 0.35f};
    page->buttonPause = button;
    menu->buttonPause = status;

    // Records the run: press to start, again to pause, again to go on; the run's end stops.
    auto* record =
        Anchored("ButtonRecord", page->containUIPlay, {0.5f, 1}, {72, -16}, {64, 64}, {0.5f, 1});
    IconButton(record, "icon_record", Color{0, 0, 0, 0.35f})->onClick.AddListener([page] {
        page->ButtonRecord();
    });
    if (auto* icon = record->transform().Find("Icon")) {
        page->imgRecordIcon = icon->gameObject()->GetComponent<Image>();
        if (page->imgRecordIcon) page->imgRecordIcon->color = page->colorRecordStop;
    }
}

// ---- the language list ----------------------------------------------------------------

void BuildLanguageRow(GameObject* row) {
    // Fills a row that is already placed, so the first row and those from the prefab look alike
    // and react alike.
    UiBuilder::RoundedImage(row, 14, kRow);
    auto* flag = UiBuilder::Rect("Avatar", row, {-120, 0}, {54, 36})->AddComponent<Image>();
    flag->preserveAspect = true;
    // Flag and name let presses through, so the whole row acts as one button.
    flag->raycastTarget = false;
    auto* name = UiBuilder::Label(UiBuilder::Rect("Name", row, {40, 0}, {220, 54}), "", 26, kWhite);
    name->alignH = TextAlignH::Left;
    name->bestFit = true;
    name->raycastTarget = false;
    // Gets no pointers to the flag or the name from here; look into ButtonLanguage before renaming
    // the row's children.
    auto* lang = row->AddComponent<ButtonLanguage>();
    row->AddComponent<Button>()->onClick.AddListener([lang] { lang->ClickButton(); });
}

// Together they give the step from one row to the next, 66. The row placement and the height of
// the content both use them, so the two stay in agreement.
constexpr float kRowHeight = 58, kRowGap = 8;

// Rows stack from the top of the content in the order they are built.
Prefab LanguageRow(GameObject* content) {
    // Captures this content, so the prefab is only good for the list it was made for. Rows are
    // counted in content but created under parent, so it should be instantiated with content as
    // the parent.
    return Prefab("Item", [content](Transform* parent) {
        int index = 0;
        // A destroyed row can still be among the children; counting it would leave a hole in the
        // list.
        for (Transform* c : content->transform().children())
            if (!c->gameObject()->IsDestroyed()) ++index;
        // The count is taken before the new row exists, so it equals the number of rows above.
        // With one row there, y is -66 - 4 = -70; with two it is -136.
        auto* row =
            Anchored("Item", parent->gameObject(), {0.5f, 1},
                     {0, -float(index) * (kRowHeight + kRowGap) - 4}, {330, kRowHeight}, {0.5f, 1});
        BuildLanguageRow(row);
        return row;
    });
}

// Needs menu->mesPauseGame, so BuildPause comes first. The settings box is passed in as the caller
// has only just made it.
GameObject* BuildLanguageList(GameObject* canvas, PageMainMenu* menu, GameObject* settingBox) {
    GameObject* panel = nullptr;
    auto* box = Dialog(canvas, "ListLanguageBox", {380, 700}, &panel);
    auto* list = box->AddComponent<MessageListLanguage>();
    list->textTitle = Title(panel, 310);
    CloseButton(panel)->onClick.AddListener([list] { list->CloseListLanguage(); });
    auto* view = UiBuilder::Rect("ScrollView", panel, {0, -30}, {350, 600});
    // Cuts off the rows that scroll beyond the 350 by 600 view.
    view->AddComponent<RectMask>();
    // Almost invisible; it gives the view a surface of its own, so a drag can also begin in the
    // gaps between rows.
    view->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    auto* scroll = view->AddComponent<ScrollRect>();
    // Room for every language at 66 each, plus 8. With ten languages, say, that is 668, and the
    // last row ends at 656.
    auto* content = Anchored(
        "Content", view, {0.5f, 1}, {0, 0},
        {350, float(AllLanguages::kLanguageCount) * (kRowHeight + kRowGap) + 8}, {0.5f, 1});
    scroll->content = content->GetComponent<RectTransform>();
    // Built by hand at the place the prefab would give to row 0, so the rows that follow it begin
    // at index 1.
    auto* first = Anchored("Item", content, {0.5f, 1}, {0, -4}, {330, kRowHeight}, {0.5f, 1});
    BuildLanguageRow(first);
    // Static so that the address handed to the list stays good, but assigned anew at each build:
    // its function captures the content, and that of an earlier scene must not be used.
    static Prefab row;
    row = LanguageRow(content);
    list->itemTemplate = &row;
    list->contentList = content;
    list->settingBox = settingBox;
    list->pauseBox = menu->mesPauseGame;
    list->pageMainMenu = menu;
    menu->listLanguageBox = box;
    return box;
}

// ---- the settings dialog --------------------------------------------------------------

void BuildSettings(GameObject* canvas, PageMainGame* page, PageMainMenu* menu,
                   GameObject* curvedWorld) {
    GameObject* panel = nullptr;
    auto* box = Dialog(canvas, "MesSetting", {456, 760}, &panel);
    auto* s = box->AddComponent<MessageSetting>();
    s->pageMainGame = page;
    s->curvedWorld = curvedWorld;
    s->textTitle = Title(panel, 340);
    CloseButton(panel)->onClick.AddListener([s] { s->ButtonCloseMessage(); });

    // One row per setting: the caption on the left, its value as a button on the right.
    float y = 262;
    auto rowAt = [&](const char* name, Text*& caption) {
        auto* row = UiBuilder::Rect(name, panel, {0, y}, {420, 64});
        UiBuilder::RoundedImage(row, 14, kRow);
        caption =
            UiBuilder::Label(UiBuilder::Rect("Caption", row, {-84, 0}, {236, 56}), "", 22, kPale);
        caption->alignH = TextAlignH::Left;
        caption->bestFit = true;
        caption->minSize = 12;
        y -= 72;
        return row;
    };
    auto valueButton = [&](GameObject* row, Text*& value, void (MessageSetting::*click)()) {
        auto b = ButtonAt(row, "ButtonValue", {120, 0}, {160, 50}, kGreen, 22);
        b.button->onClick.AddListener([s, click] { (s->*click)(); });
        value = b.text;
        return b;
    };
    auto* language = rowAt("RowLanguage", s->textLanguage);
    auto lb = valueButton(language, s->valueLanguage, &MessageSetting::ButtonLanguageClick);
    lb.text->gameObject()->GetComponent<RectTransform>()->Stretch(64, 4, 10, 4);
    s->iconFlag = Icon(lb.go, "Flag", UiArt::LanguageFlagArt(0), {-44, 0}, {48, 32});
    valueButton(rowAt("RowVolumeBG", s->textBGMusic), s->valueVolumeBG,
                &MessageSetting::ButtonVolumeBGClick);
    valueButton(rowAt("RowVolumeAT", s->textAGMusic), s->valueVolumeAT,
                &MessageSetting::ButtonVolumeATClick);
    valueButton(rowAt("RowReducedEffect", s->textLevelEffect), s->valueReducedEffect,
                &MessageSetting::ButtonReducedEffects);
    valueButton(rowAt("RowSkyEffect", s->textSkyEffect), s->valueSkyEffect,
                &MessageSetting::ButtonSkyEffect);

    auto* sensitivity = rowAt("RowSensitivity", s->textSensitivity);
    auto* sliderGo = UiBuilder::Rect("SliderSensitivity", sensitivity, {120, 0}, {170, 40});
    auto* track = UiBuilder::Rect("Track", sliderGo, {0, 0}, {170, 12});
    UiBuilder::RoundedImage(track, 6, Color{0, 0, 0, 0.35f})->raycastTarget = false;
    auto* fill = GameObject::Create("Fill", &track->transform());
    fill->AddComponent<RectTransform>()->Stretch();
    UiBuilder::RoundedImage(fill, 6, kGreen)->raycastTarget = false;
    auto* handle = GameObject::Create("Handle", &sliderGo->transform());
    handle->AddComponent<RectTransform>()->Place(Vec2(0.5f), {0, 0}, {34, 34});
    auto* knob = handle->AddComponent<Image>();
    knob->sprite = UiShapes::Circle(64);
    knob->raycastTarget = false;
    sliderGo->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    auto* slider = sliderGo->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = handle->GetComponent<RectTransform>();
    slider->onValueChanged.AddListener([s](float) { s->SliderSensitivity(); });
    s->sliderSensitivity = slider;

    valueButton(rowAt("RowCountryEnemy", s->textCompetitor), s->valueCountryEnemy,
                &MessageSetting::ButtonCountryEnemy);
    valueButton(rowAt("RowCurvedWorld", s->textCurvedWorld), s->valueCurvedWorld,
                &MessageSetting::ButtonCurvedWorld);

    auto privacy = ButtonAt(panel, "ButtonPrivacyPolicy", {-106, -330}, {200, 56}, kBlue, 20);
    privacy.button->onClick.AddListener([s] { s->ButtonPrivacyPolicy(); });
    s->textButtonPrivacyPolicy = privacy.text;
    auto quit = ButtonAt(panel, "ButtonQuitGame", {106, -330}, {200, 56}, kRed, 20);
    quit.button->onClick.AddListener([s] { s->ButtonQuitGame(); });
    s->textButtonQuitGame = quit.text;
    menu->mesSetting = box;
    s->listLanguages = BuildLanguageList(canvas, menu, box);
}

// ---- the rate prompt ------------------------------------------------------------------

void BuildRate(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    // The menu and the page each keep a pointer to this box, so either can bring it up.
    GameObject* panel = nullptr;
    auto* box = Dialog(canvas, "RateBox", {380, 320}, &panel);
    auto* rate = box->AddComponent<MessageRate>();
    rate->textTitle = Title(panel, 110);
    CloseButton(panel)->onClick.AddListener([rate] { rate->ButtonCloseClick(); });
    rate->textNote =
        UiBuilder::Label(UiBuilder::Rect("TextNote", panel, {0, 20}, {320, 90}), "", 24, kWhite);
    auto b = ButtonAt(panel, "ButtonRate", {0, -100}, {220, 64}, kGold, 28);
    b.button->onClick.AddListener([rate] { rate->ButtonRateClick(); });
    rate->textButton = b.text;
    menu->rateBox = box;
    page->rateBox = box;
}

// The fixed captions go to the dialog's own behaviour, but the two texts about the number of keys
// go to the menu. The box itself is reached through the page's published fields.
void BuildBuyKeys(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    GameObject* panel = nullptr;
    auto* box = Dialog(canvas, "MesNotEnoughKey", {380, 340}, &panel);
    auto* buy = box->AddComponent<MessageBuyKeys>();
    buy->pageMainMenu = menu;
    buy->textTitle = Title(panel, 120);
    Icon(panel, "IconKey", "icon_key", {-70, 30}, {64, 64});
    menu->textTotalKeySave = UiBuilder::Label(
        UiBuilder::Rect("TextTotalKey", panel, {30, 30}, {120, 60}), "", 40, kWhite);
    menu->textNeedKeys = UiBuilder::Label(
        UiBuilder::Rect("TextNeedKeys", panel, {0, -30}, {320, 44}), "", 26, kGold);
    menu->textNeedKeys->bestFit = true;
    auto apply = ButtonAt(panel, "ButtonApply", {-90, -110}, {160, 64}, kGreen, 24);
    apply.button->onClick.AddListener([buy] { buy->ButtonApply(); });
    buy->textApply = apply.text;
    auto cancel = ButtonAt(panel, "ButtonCancel", {90, -110}, {160, 64}, kBlue, 24);
    cancel.button->onClick.AddListener([buy] { buy->ButtonCancel(); });
    buy->textCancel = cancel.text;
    page->published.mesNotEnoughKey = box;
}

// ---- the pages ------------------------------------------------------------------------

// A page container: a root object with the page's behaviour on its child "MainCamera"
// and its interface on its own canvas, hidden until a page switch shows it.
GameObject* PageContainer(const std::string& name, GameObject** canvasOut) {
    // A root object, so hiding the main page does not hide it. Pass null for canvasOut when the
    // canvas is not needed.
    auto* container = GameObject::Create(name);
    GameObject::Create("MainCamera", &container->transform());
    auto* canvas = GameObject::Create("Canvas", &container->transform());
    canvas->SetLayer(5);
    canvas->AddComponent<Canvas>()->sortingOrder = 1;
    canvas->AddComponent<RectTransform>();
    container->SetActive(false);
    if (canvasOut) *canvasOut = canvas;
    return container;
}

GameObject* BuildHighScore(PageMainGame* page, const CharacterCatalogue* catalogue) {
    GameObject* canvas = nullptr;
    auto* container = PageContainer(PageTable::ContainerName(PageId::highScore), &canvas);
    auto* high =
        container->transform().Find("MainCamera")->gameObject()->AddComponent<PageHighScore>();
    high->catalogue = catalogue;
    high->pageMainGame = page;
    const float h = Modules::pointHeroTerrain;
    // In from the left, turned three quarters to the camera.
    high->pointBeginHero = {-7.0f, h, 0.5f};
    high->pointShowHero = {0.0f, h, 0.5f};
    high->angleBeginHero = {0, 140, 0};

    // A tap anywhere continues; the buttons sit above that.
    auto* tap = UiBuilder::Full("ButtonTapToContinue", canvas);
    tap->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    tap->AddComponent<Button>()->onClick.AddListener([high] { high->TapToContinue(); });

    auto* banner = Anchored("PanelScore", canvas, {0.5f, 1}, {0, -70}, {420, 210}, {0.5f, 1});
    UiBuilder::RoundedImage(banner, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.85f})->raycastTarget =
        false;
    high->textTitleHighScore = Caption(banner, "TextTitleHighScore", {0, 58}, {380, 56}, 36, kGold);
    high->textTitleHighScore->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -3);
    Icon(banner, "IconTrophy", "icon_trophy", {-150, -30}, {64, 64});
    high->textHighScore = Caption(banner, "TextHighScore", {20, -30}, {280, 80}, 64, kWhite);
    high->textHighScore->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -3);

    high->textTapToContinue =
        Caption(canvas, "TextTapToContinue", {0, -250}, {420, 48}, 30, kWhite);
    auto* outline = high->textTapToContinue->gameObject()->AddComponent<Shadow>();
    outline->outline = true;
    outline->effectColor = Color{0.08f, 0.12f, 0.2f, 0.8f};

    auto* homeGo = Anchored("ButtonHome", canvas, {0.5f, 0}, {-110, 40}, {96, 96}, {0.5f, 0});
    IconButton(homeGo, "icon_home", kBlue)->onClick.AddListener([high] {
        high->ButtonHomeClick();
    });
    auto play = MakeButton(
        Anchored("ButtonPlay", canvas, {0.5f, 0}, {60, 40}, {200, 96}, {0.5f, 0}), kGreen, 36);
    play.button->onClick.AddListener([high] { high->ButtonPlayClick(); });
    high->textPlay = play.text;
    page->published.containHighScore = container;
    return canvas;
}

}  // namespace

void MenuPages::Build(const Parts& parts) {
    PageMainGame* page = parts.page;
    auto* menu = page->gameObject()->AddComponent<PageMainMenu>();
    menu->pageMainGame = page;
    page->menuSide = menu;

    // Pages the later work fills; they stay empty, and their buttons switched off, until
    // their page behaviour is there.
    auto& p = page->published;
    p.containHeroConstruct =
        PageContainer(PageTable::ContainerName(PageId::heroConstruct), nullptr);
    p.containShopItem = PageContainer(PageTable::ContainerName(PageId::shopItem), nullptr);
    p.containAchievement = PageContainer(PageTable::ContainerName(PageId::achievement), nullptr);
    p.containOpenBox = PageContainer(PageTable::ContainerName(PageId::openBox), nullptr);
    // The registry's page fields are read while the menu is built.
    Modules::containHeroConstruct = p.containHeroConstruct;
    Modules::containShopItem = p.containShopItem;
    Modules::containAchievement = p.containAchievement;
    Modules::containOpenBox = p.containOpenBox;
    GameObject* highScoreCanvas = BuildHighScore(page, parts.catalogue);
    auto shopCanvases =
        ShopPages::Build(p.containShopItem, p.containHeroConstruct, page, parts.catalogue);

    // The main page's interface goes with its container.
    parts.containMainGame->AddComponent<ShowWithPage>()->linked.push_back(parts.canvas);

    ProgressionPages::BuildDialogs(parts.canvas, page, menu);
    OnlineDialogs::Build(parts.canvas, page, menu);
    FriendsPages::BuildDialogs(parts.canvas, page, menu);
    BuildMenu(page, menu);
    ProgressionPages::BuildPages(parts.canvas, page, menu);
    BuildPause(parts.canvas, page, menu);
    BuildSettings(parts.canvas, page, menu, parts.curvedWorld);
    BuildRate(parts.canvas, page, menu);
    BuildBuyKeys(parts.canvas, page, menu);
    menu->textTapToPlay = nullptr;
    if (auto* tap = page->containUIMenu->transform().Find("ButtonTapToPlay/Text"))
        menu->textTapToPlay = tap->gameObject()->GetComponent<Text>();

    auto* focus = page->gameObject()->AddComponent<KeyboardFocus>();
    focus->mainCanvas = parts.canvas;
    focus->containUIMenu = page->containUIMenu;
    focus->pageCanvases = {highScoreCanvas};
    focus->pageCanvases.insert(focus->pageCanvases.end(), shopCanvases.begin(), shopCanvases.end());
}

}  // namespace zarvel
