#include "scenes/ShopPages.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/assets/AssetPaths.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiShapes.h"
#include "progression/ButtonBuyItem.h"
#include "progression/ButtonDownItem.h"
#include "progression/ButtonUpgradesItem.h"
#include "progression/BuyFeedback.h"
#include "progression/BuyItemController.h"
#include "progression/ChangeImageClick.h"
#include "progression/CountUpText.h"
#include "progression/MessageConfirmBuy.h"
#include "progression/PageConstructHero.h"
#include "progression/PageShopItems.h"
#include "progression/ShopLedger.h"
#include "progression/UpgradesController.h"
#include "run/PowerUp.h"
#include "scenes/PageStyle.h"
#include "scenes/ShopState.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
const Color kPanel = Color::FromHex(0x1d3557);
const Color kRow = Color{1, 1, 1, 0.1f};

// The pivot is the point of the new rectangle that is put at the anchor plus pos. Callers that
// hang things from an edge pass the same value for both: anchor and pivot {0.5, 1} with pos.y -12
// put the top edge 12 units below the parent's top.
GameObject* At(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
               Vec2 pivot = Vec2(0.5f)) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<RectTransform>()->Place(anchor, pos, size, pivot);
    return go;
}

// The text starts empty, for the caller or the page to fill. It takes no pointer hits, so a press
// on a label reaches the button or list beneath it.
Text* Label(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, float fontSize,
            Color color = kWhite, TextAlignH align = TextAlignH::Center) {
    auto* text = UiBuilder::Label(UiBuilder::Rect(name, parent, pos, size), "", fontSize, color);
    text->bestFit = true;
    text->minSize = 10;
    text->alignH = align;
    text->raycastTarget = false;
    return text;
}

Image* Picture(GameObject* parent, const std::string& name, const std::string& art, Vec2 pos,
               Vec2 size) {
    return UiArt::Picture(parent, name, art, pos, size);
}

// A rounded button with a caption; returns the caption.
Text* CaptionButton(GameObject* go, Color color, float fontSize, Button** buttonOut = nullptr) {
    UiBuilder::RoundedImage(go, 16, color);
    auto* button = go->AddComponent<Button>();
    auto* text = UiBuilder::Label(UiBuilder::Full("Text", go), "", fontSize, kWhite);
    text->bestFit = true;
    text->minSize = 10;
    // The caption covers nearly the whole button, so it must let presses through to the button's
    // own image.
    text->raycastTarget = false;
    text->gameObject()->GetComponent<RectTransform>()->Stretch(8, 4, 8, 4);
    text->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(1.5f, -2);
    // The return value is the caption, so the button itself comes back through this optional
    // pointer for callers that still have to attach a listener.
    if (buttonOut) *buttonOut = button;
    return text;
}

// The page's top bar: coins, keys and the best score counting up.
void TopBar(GameObject* canvas, Text*& coin, Text*& key, Text*& best, CountUpText*& count) {
    // The bar spans from 12 to 76 units below the canvas top, which leaves 14 units free above the
    // tabs that start at 90. The label parameters are references to the page's own fields, so
    // assigning them here is what connects the page to the bar.
    auto* bar = At("PanelTop", canvas, {0.5f, 1}, {0, -12}, {464, 64}, {0.5f, 1});
    UiBuilder::RoundedImage(bar, 24, Color{0, 0, 0, 0.45f})->raycastTarget = false;
    Picture(bar, "IconCoin", "icon_coin", {-200, 0}, {40, 40});
    coin = Label(bar, "TextCoin", {-130, 0}, {100, 44}, 26, kGold, TextAlignH::Left);
    Picture(bar, "IconKey", "icon_key", {-50, 0}, {40, 40});
    key = Label(bar, "TextKey", {10, 0}, {80, 44}, 26, kWhite, TextAlignH::Left);
    Picture(bar, "IconTrophy", "icon_trophy", {80, 0}, {40, 40});
    best = Label(bar, "TextHighScore", {160, 0}, {110, 44}, 26, kWhite, TextAlignH::Left);
    count = best->gameObject()->AddComponent<CountUpText>();
    count->text = best;
}

// Two tab buttons side by side under the top bar.
template <class F, class G>
void Tabs(GameObject* canvas, Text*& left, Text*& right, const char* leftName,
          const char* rightName, F leftClick, G rightClick) {
    // One variable serves both tabs: the second CaptionButton call overwrites it, so the left
    // listener has to be added before that call.
    Button* b = nullptr;
    // The centres at -116 and 116 with a width of 224 make the tabs cover -228 to -4 and 4 to 228,
    // an 8 unit gap in the middle.
    left = CaptionButton(At(leftName, canvas, {0.5f, 1}, {-116, -90}, {224, 56}, {0.5f, 1}), kBlue,
                         24, &b);
    b->onClick.AddListener(leftClick);
    right = CaptionButton(At(rightName, canvas, {0.5f, 1}, {116, -90}, {224, 56}, {0.5f, 1}),
                          Color::FromHex(0x5e60ce), 24, &b);
    b->onClick.AddListener(rightClick);
}

// HOME and PLAY along the bottom.
template <class Page>
void BottomButtons(GameObject* canvas, Page* page) {
    auto* home = At("ButtonHome", canvas, {0.5f, 0}, {-120, 16}, {88, 72}, {0.5f, 0});
    UiBuilder::RoundedImage(home, 24, kBlue);
    home->AddComponent<Button>()->onClick.AddListener([page] { page->ButtonGoHomeClick(); });
    Picture(home, "Icon", "icon_home", {0, 0}, {48, 48});
    Button* play = nullptr;
    page->textPlay = CaptionButton(
        At("ButtonPlay", canvas, {0.5f, 0}, {50, 16}, {220, 72}, {0.5f, 0}), kGreen, 32, &play);
    play->onClick.AddListener([page] { page->ButtonPlayClick(); });
}

// The container must already hold a child named Canvas, since the result of Find is used directly.
GameObject* Canvas(GameObject* container) {
    return container->transform().Find("Canvas")->gameObject();
}

// The container must already have its MainCamera child. Each call adds a new component, so it is
// made once per page and the pointer is passed on.
template <class Page>
Page* PageOn(GameObject* container) {
    return container->transform().Find("MainCamera")->gameObject()->AddComponent<Page>();
}

// ---- the shop ------------------------------------------------------------------------

// A refused press shakes the button and reddens its price.
void Feedback(GameObject* button, Text* cost) {
    auto* feedback = button->AddComponent<BuyFeedback>();
    feedback->textCost = cost;
    feedback->colorRefused = kRed;
}

// The question before a costly purchase: the price with its coin, BUY and Cancel.
MessageConfirmBuy* ConfirmBuyBox(GameObject* canvas) {
    auto* box = UiBuilder::Full("ConfirmBuyBox", canvas);
    UiBuilder::Full("Shade", box)->AddComponent<Image>()->color = Color{0.02f, 0.05f, 0.1f, 0.6f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, {380, 300});
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.98f});
    panel->AddComponent<Shadow>()->effectDistance = Vec2(0, -6);
    auto* confirm = box->AddComponent<MessageConfirmBuy>();
    confirm->textTitle = Label(panel, "TextTitle", {0, 96}, {330, 56}, 30, kGold);
    Picture(panel, "IconCoin", "icon_coin", {-70, 14}, {52, 52});
    confirm->textPrice = Label(panel, "TextPrice", {30, 14}, {150, 56}, 40, kWhite);
    Button* yes = nullptr;
    confirm->textYes =
        CaptionButton(UiBuilder::Rect("ButtonYes", panel, {-88, -92}, {156, 64}), kGold, 26, &yes);
    yes->onClick.AddListener([confirm] { confirm->ButtonYesClick(); });
    Button* no = nullptr;
    confirm->textNo =
        CaptionButton(UiBuilder::Rect("ButtonNo", panel, {88, -92}, {156, 64}), kBlue, 26, &no);
    no->onClick.AddListener([confirm] { confirm->ButtonNoClick(); });
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    return confirm;
}

struct GoodRow {
    const char* name;
    int code;
    const char* art;
    Text* PageShopItems::*title;
    Text* PageShopItems::*note;
};

void BuildGoods(GameObject* panel, PageShopItems* shop, MessageConfirmBuy* confirm) {
    const GoodRow rows[] = {
        {"ItemHoverboard", 2, "icon_hoverboard", &PageShopItems::textHoverboard,
         &PageShopItems::textHoverboardNote},
        {"ItemChestBox", 3, "icon_mysterybox", &PageShopItems::textChestBox,
         &PageShopItems::textChestBoxNote},
        {"ItemHeadStart", 4, "icon_headstart", &PageShopItems::textHeadStart,
         &PageShopItems::textHeadStartNote},
        {"ItemScoreBooster", 5, "icon_scorebooster", &PageShopItems::textScoreBooster,
         &PageShopItems::textScoreBoosterNote},
    };
    shop->textSingleUse = Label(panel, "TextSingleUse", {0, 246}, {440, 40}, 26, kGold);
    float y = 160;
    for (const GoodRow& r : rows) {
        auto* row = UiBuilder::Rect(r.name, panel, {0, y}, {456, 124});
        UiBuilder::RoundedImage(row, 18, kRow)->raycastTarget = false;
        Picture(row, "Icon", r.art, {-180, 8}, {76, 76});
        shop->*r.title = Label(row, "TextName", {-20, 38}, {230, 36}, 24, kWhite, TextAlignH::Left);
        shop->*r.note = Label(row, "TextNote", {-20, 2}, {230, 40}, 15, kPale, TextAlignH::Left);
        auto* total = Label(row, "TextTotal", {-20, -38}, {230, 30}, 18, kGold, TextAlignH::Left);
        Picture(row, "IconCoin", "icon_coin", {130, 30}, {28, 28});
        auto* cost = Label(row, "TextCost", {180, 30}, {70, 32}, 22, kGold, TextAlignH::Left);
        cost->text = std::to_string(ShopLedger::GoodPrice(r.code));
        Button* b = nullptr;
        shop->textBuy.push_back(CaptionButton(
            UiBuilder::Rect("ButtonBuy", row, {165, -22}, {110, 52}), kGreen, 24, &b));
        auto* buy = b->gameObject()->AddComponent<ButtonBuyItem>();
        buy->codeItem = r.code;
        buy->textCost = cost;
        buy->textNote = total;
        buy->textCoin = shop->textCoin;
        buy->colorNotCoin = kRed;
        Feedback(b->gameObject(), cost);
        b->onClick.AddListener([buy, code = r.code, confirm] {
            confirm->Ask(ShopLedger::GoodPrice(code), [buy] { buy->ButtonClick(); });
        });
        auto* controller = row->AddComponent<BuyItemController>();
        controller->codeItem = r.code;
        controller->textTotal = total;
        shop->listSingleItems.push_back(controller);
        y -= 134;
    }
}

// The heights of a closed and an opened row. The detail text has to fit in the 80 units between
// them.
constexpr float kRowShort = 96, kRowTall = 176;

void BuildUpgrades(GameObject* panel, PageShopItems* shop, MessageConfirmBuy* confirm) {
    auto* view = UiBuilder::Rect("ScrollView", panel, {0, -24}, {464, 520});
    view->AddComponent<RectMask>();
    view->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->viewport = view->GetComponent<RectTransform>();
    auto* content = At("ListItems", view, {0.5f, 1}, {0, 0}, {456, 600}, {0.5f, 1});
    scroll->content = content->GetComponent<RectTransform>();
    // One row per upgradable power-up, in its row order.
    const int rows = PowerUp::UpgradeRows();
    shop->textUpgradeNames.assign(size_t(rows), nullptr);
    shop->textUpgradeNotes.assign(size_t(rows), nullptr);
    for (int code = 0; code < rows; ++code) {
        const PowerUp* powerUp = PowerUp::OfUpgradeRow(code);
        if (!powerUp) continue;
        auto* row = At(powerUp->upgradeName, content, {0.5f, 1}, {0, 0}, {456, kRowShort}, {0.5f, 1});
        UiBuilder::RoundedImage(row, 18, kRow)->raycastTarget = false;
        row->AddComponent<RectMask>();
        // The short row's content keeps to the top; the note shows as the row opens.
        auto* all = At("AllElements", row, {0.5f, 1}, {0, 0}, {456, kRowShort}, {0.5f, 1});
        Picture(all, "Icon", powerUp->iconArt, {-190, 0}, {60, 60});
        shop->textUpgradeNames[size_t(code)] =
            Label(all, "TextName", {-60, 22}, {190, 34}, 22, kWhite, TextAlignH::Left);
        auto* frame = UiBuilder::Rect("ProgressBox", all, {-60, -18}, {190, 20});
        UiBuilder::RoundedImage(frame, 8, Color{0, 0, 0, 0.4f})->raycastTarget = false;
        auto* fill = UiBuilder::Full("Fill", frame)->AddComponent<Image>();
        fill->color = kGreen;
        fill->type = Image::Type::Filled;
        fill->raycastTarget = false;
        auto* error = Label(all, "TextNote", {-60, -18}, {190, 26}, 16, kWhite, TextAlignH::Left);
        Picture(all, "IconCoin", "icon_coin", {72, 22}, {26, 26});
        auto* cost = Label(all, "TextCost", {122, 22}, {74, 30}, 20, kGold, TextAlignH::Left);
        Button* b = nullptr;
        auto* caption = CaptionButton(UiBuilder::Rect("ButtonUpgrade", all, {110, -20}, {100, 44}),
                                      kGreen, 20, &b);
        shop->textBuy.push_back(caption);
        auto* down = UiBuilder::Rect("ButDown", all, {196, 0}, {44, 44});
        UiBuilder::RoundedImage(down, 12, Color{1, 1, 1, 0.2f});
        Label(down, "Arrow", {0, 0}, {40, 40}, 24)->SetText("v");
        auto* opener = down->AddComponent<ButtonDownItem>();
        opener->listItems = content;
        opener->objParent = content;
        opener->myScrollrect = scroll;
        opener->minHeightItem = kRowShort;
        opener->maxHeightItem = kRowTall;
        down->AddComponent<Button>()->onClick.AddListener([opener] { opener->ButtonClick(); });
        Text* note = Label(row, "TextDetail", {0, 0}, {420, 60}, 18, kPale);
        shop->textUpgradeNotes[size_t(code)] = note;
        note->gameObject()->GetComponent<RectTransform>()->Place({0.5f, 1}, {0, -kRowShort - 4},
                                                                 {420, 64}, {0.5f, 1});

        auto* controller = row->AddComponent<UpgradesController>();
        controller->codeItem = code;
        controller->progressBox = fill;
        controller->textCost = cost;
        controller->textNote = error;
        auto* upgrade = b->gameObject()->AddComponent<ButtonUpgradesItem>();
        upgrade->codeItem = code;
        upgrade->progressBox = frame;
        upgrade->textCost = cost;
        upgrade->textNote = error;
        upgrade->textCoin = shop->textCoin;
        upgrade->colorError = kRed;
        upgrade->row = controller;
        Feedback(b->gameObject(), cost);
        b->onClick.AddListener([upgrade, controller, confirm] {
            confirm->Ask(ShopLedger::NextUpgradePrice(upgrade->codeItem, controller->maxCost),
                         [upgrade] { upgrade->ButtonClick(); });
        });
    }
    ButtonDownItem::StackRows(content, 8);
}

GameObject* BuildShop(GameObject* container, PageMainGame* main) {
    GameObject* canvas = Canvas(container);
    auto* shop = PageOn<PageShopItems>(container);
    shop->pageMainGame = main;
    auto* bg = UiBuilder::Full("Background", canvas)->AddComponent<Image>();
    bg->color = Color{kPanel.r, kPanel.g, kPanel.b, 0.94f};
    TopBar(canvas, shop->textCoin, shop->textKey, shop->textHighScore, shop->countHighScore);
    Tabs(
        canvas, shop->textBuyItemA, shop->textUpgradeA, "ButtonBuyItem", "ButtonUpgrades",
        [shop] { shop->ButtonBuyItemClick(); }, [shop] { shop->ButtonUpgradesClick(); });
    shop->panelBuyItem = UiBuilder::Rect("PanelBuyItem", canvas, {0, -10}, {480, 560});
    shop->panelUpgrades = UiBuilder::Rect("PanelUpgrades", canvas, {0, -10}, {480, 560});
    shop->textBuyItemB = nullptr;
    shop->textUpgradeB = Label(shop->panelUpgrades, "TextTitle", {0, 266}, {440, 34}, 24, kGold);
    MessageConfirmBuy* confirm = ConfirmBuyBox(canvas);
    BuildGoods(shop->panelBuyItem, shop, confirm);
    BuildUpgrades(shop->panelUpgrades, shop, confirm);
    shop->panelUpgrades->SetActive(false);
    BottomButtons(canvas, shop);
    // Over everything else on the page.
    confirm->transform().SetAsLastSibling();
    return canvas;
}

// ---- the characters page -------------------------------------------------------------

constexpr int kColumns = 4;
// With the gap, columns are 114 apart and rows 142. Four columns take 446 units, which fits the
// 476 wide content.
constexpr Vec2 kEntry{104, 132};
constexpr float kEntryGap = 10;

// An entry of a list: a frame the small model stands in, the sale badge as first child.
Prefab ListEntry(const char* clickName, Sprite front, Sprite origin) {
    // Runs each time an entry is made. The captures are copies, since the prefab outlives the call
    // that created it.
    return Prefab("Item", [=](Transform* parent) {
        // The slot is the number of live children, counted before the new entry is added.
        // Destroyed children still attached are left out, so a refilled list starts again at slot
        // 0. With five live entries the index is 5, giving column 1 and row 1, thus x = (1 - 1.5)
        // * 114 = -57 and y = -142 - 6 = -148.
        int index = 0;
        for (Transform* c : parent->children())
            if (!c->gameObject()->IsDestroyed()) ++index;
        const int col = index % kColumns, rowIndex = index / kColumns;
        const float x = (float(col) - (kColumns - 1) * 0.5f) * (kEntry.x + kEntryGap);
        auto* entry = At("Item", parent->gameObject(), {0.5f, 1},
                         {x, -float(rowIndex) * (kEntry.y + kEntryGap) - 6}, kEntry, {0.5f, 1});
        auto* badge = UiBuilder::Rect("IconSale", entry, {30, 48}, {44, 32})->AddComponent<Image>();
        badge->raycastTarget = false;
        badge->preserveAspect = true;
        auto* image = UiBuilder::RoundedImage(entry, 16, Color{1, 1, 1, 0.1f});
        auto* click = entry->AddComponent<ChangeImageClick>();
        click->myImage = image;
        // The parent is the content object, so its own parent is the scroll view whose rectangle
        // bounds what can be seen. Without one, clipRect is left as it was.
        if (Transform* view = parent->parent())
            click->clipRect = view->gameObject()->GetComponent<RectTransform>();
        click->spriteFrontButton = front;
        click->spriteOriginButton = origin;
        click->colorFontButton = Color{kGold.r, kGold.g, kGold.b, 0.3f};
        click->colorOriginButton = Color{1, 1, 1, 0.12f};
        // The name is copied into a string that the listener owns. It is the one thing in which
        // the hero and the board entries differ.
        entry->AddComponent<Button>()->onClick.AddListener(
            [click, name = std::string(clickName)] { click->ButtonClick(name); });
        return entry;
    });
}

// Plain pointers to what BuildTab made, for the caller to hand to the page; the struct owns none
// of it.
struct TabParts {
    GameObject* panel;
    Text *value, *note;
    GameObject* content;
    ScrollRect* scroll;
    Image* sale;
};

TabParts BuildTab(GameObject* canvas, const char* name, int entries, Button** buyOut) {
    TabParts t{};
    // Covers the whole canvas and holds everything the tab shows, so switching tabs needs just one
    // SetActive per panel.
    t.panel = UiBuilder::Full(name, canvas);
    t.note = Label(t.panel, "TextNote", {140, 150}, {190, 220}, 17, kWhite, TextAlignH::Left);
    // Label switches best fit on; it is switched off again here so the note keeps its size of 17
    // whatever its length.
    t.note->bestFit = false;
    t.note->gameObject()->AddComponent<Shadow>()->outline = true;
    t.sale = UiBuilder::Rect("IconSale", t.panel, {-160, 230}, {80, 56})->AddComponent<Image>();
    t.sale->preserveAspect = true;
    t.sale->raycastTarget = false;
    t.value = CaptionButton(UiBuilder::Rect("ButtonCoin", t.panel, {0, -84}, {240, 60}), kGold, 28,
                            buyOut);
    auto* listPanel = At("PanelList", t.panel, {0.5f, 0}, {0, 100}, {476, 180}, {0.5f, 0});
    UiBuilder::RoundedImage(listPanel, 20, Color{0, 0, 0, 0.35f})->raycastTarget = false;
    auto* view = UiBuilder::Full("ScrollView", listPanel);
    view->AddComponent<RectMask>();
    view->AddComponent<Image>()->color = Color{0, 0, 0, 0.01f};
    t.scroll = view->AddComponent<ScrollRect>();
    t.scroll->viewport = view->GetComponent<RectTransform>();
    // Rounds up, so a partly filled last row counts: 9 entries give (9 + 3) / 4 = 3 rows and a
    // content height of 3 * 142 + 12 = 438.
    const int rows = (entries + kColumns - 1) / kColumns;
    t.content = At("Content", view, {0.5f, 1}, {0, 0},
                   {476, float(rows) * (kEntry.y + kEntryGap) + 12}, {0.5f, 1});
    t.scroll->content = t.content->GetComponent<RectTransform>();
    return t;
}

// The scroll position that brings each entry's row into view.
std::vector<float> ScrollPlaces(int entries) {
    const int rows = (entries + kColumns - 1) / kColumns;
    std::vector<float> out;
    // 1 is the top of the list and 0 the bottom. Nine entries make three rows: entries 0 to 3 get
    // 1, 4 to 7 get 0.5 and entry 8 gets 0. A single row gets 1, which also avoids dividing by
    // zero.
    for (int i = 0; i < entries; ++i)
        out.push_back(rows > 1 ? 1.0f - float(i / kColumns) / float(rows - 1) : 1.0f);
    return out;
}

GameObject* BuildHero(GameObject* container, PageMainGame* main,
                      const CharacterCatalogue* catalogue) {
    GameObject* canvas = Canvas(container);
    auto* hero = PageOn<PageConstructHero>(container);
    hero->pageMainGame = main;
    hero->catalogue = catalogue;
    auto* shade = UiBuilder::Full("Background", canvas)->AddComponent<Image>();
    shade->color = Color{kPanel.r, kPanel.g, kPanel.b, 0.35f};
    shade->raycastTarget = false;
    TopBar(canvas, hero->textCoin, hero->textKey, hero->textHighScore, hero->countHighScore);
    Tabs(
        canvas, hero->textCharactersA, hero->textHoverboardA, "ButtonCharacters",
        "ButtonHoverboard", [hero] { hero->ButtonBuyHeroClick(true); },
        [hero] { hero->ButtonBuySkisClick(true); });

    const int heroes = int(Modules::listHeroUse.size()), boards = int(Modules::listSkisUse.size());
    Button* buy = nullptr;
    MessageConfirmBuy* confirm = ConfirmBuyBox(canvas);
    TabParts h = BuildTab(canvas, "PanelBuyHero", heroes, &buy);
    buy->gameObject()->AddComponent<BuyFeedback>();
    buy->onClick.AddListener([hero, confirm] {
        confirm->Ask(hero->ChosenPrice(true), [hero] { hero->ButtonCoinHeroClick(); });
    });
    TabParts s = BuildTab(canvas, "PanelBuySkis", boards, &buy);
    buy->gameObject()->AddComponent<BuyFeedback>();
    buy->onClick.AddListener([hero, confirm] {
        confirm->Ask(hero->ChosenPrice(false), [hero] { hero->ButtonCoinSkisClick(); });
    });
    hero->panelBuyHero = h.panel;
    hero->panelBuySkis = s.panel;
    hero->textValueHero = h.value;
    hero->textValueSkis = s.value;
    hero->textNoteHero = h.note;
    hero->textNoteSkis = s.note;
    hero->contentHero = h.content;
    hero->contentSkis = s.content;
    hero->scrollHero = h.scroll;
    hero->scrollSkis = s.scroll;
    hero->iconHeroSale = h.sale;
    hero->iconSkisSale = s.sale;
    hero->valueScrollHero = ScrollPlaces(heroes);
    hero->valueScrollSkis = ScrollPlaces(boards);
    s.panel->SetActive(false);

    const Sprite none;
    static const Prefab heroEntry = ListEntry("ButtonHeroClick", none, none);
    static const Prefab skisEntry = ListEntry("ButtonSkisClick", none, none);
    hero->itemTempHero = &heroEntry;
    hero->itemTempSkis = &skisEntry;
    hero->colorError = kRed;
    hero->audioSource = container->AddComponent<AudioSource>();
    for (size_t i = 0; i < size_t(heroes); ++i) {
        const std::string name = "audioHero" + std::to_string(i);
        std::string err;
        const std::string path = AssetPaths::FindGenerated("sounds/" + name + ".wav");
        auto clip = path.empty() ? nullptr : AudioClip::Load(path, &err);
        if (!clip)
            Log::Get().warn("sound {} unavailable: {}", name, path.empty() ? "not found" : err);
        hero->audioHero.push_back(std::move(clip));
    }
    if (auto badge = UiArt::Get("badge_sale")) hero->iconSale = *badge;
    hero->saleHero = {"004", "007"};
    hero->saleSkis = {"004", "009"};

    // The showcase stands in the middle of the page; the runner's height on the street.
    const float ground = Modules::pointHeroTerrain;
    hero->pointShowHero = {-1.0f, ground + 3.3f, -1.0f};
    hero->pointShowSkis = {-1.0f, ground + 3.6f, -1.0f};
    hero->scaleShowHero = 1.5f;
    hero->scaleShowSkis = 1.4f;
    hero->scaleShowThumHero = 0.32f;
    hero->scaleShowThumSkis = 0.5f;
    BottomButtons(canvas, hero);
    confirm->transform().SetAsLastSibling();
    ShopState::Install(hero);
    return canvas;
}

}  // namespace

std::vector<GameObject*> ShopPages::Build(GameObject* containShopItem,
                                          GameObject* containHeroConstruct, PageMainGame* page,
                                          const CharacterCatalogue* catalogue) {
    // A braced list is evaluated from left to right, so the shop is built first and its canvas
    // comes first in the result.
    return {BuildShop(containShopItem, page), BuildHero(containHeroConstruct, page, catalogue)};
}

}  // namespace zarvel
