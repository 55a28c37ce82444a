#include "scenes/AchievementPage.h"

#include <string>

#include "online/AvatarPictures.h"
#include "online/PageAchievement.h"
#include "platform/app/StateDump.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "run/TerrainController.h"
#include "scenes/FriendsPages.h"
#include "scenes/PageStyle.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "startup/TextLoading.h"
#include "state/Modules.h"
#include "ui/KeyboardFocus.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
// Dark text for light surfaces: the board rows and the double-coin button.
const Color kInk = Color::FromHex(0x1d3557);
const Color kPanel = Color{0.11f, 0.21f, 0.34f, 0.88f};
const Color kTab = Color::FromHex(0x3a86ff);

// A row takes up 52 + 6 = 58 units of height, the step used for both its position and the
// content's height.
constexpr float kRowWidth = 420, kRowHeight = 52, kRowGap = 6;

Text* Words(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size, float fontSize,
            Color color, TextAlignH align = TextAlignH::Center) {
    // The alignment is applied after the label is made, and is centred unless the caller asks
    // otherwise.
    auto* text = UiBuilder::FitLabel(parent, name, offset, size, fontSize, color, 10);
    text->alignH = align;
    return text;
}

Image* Picture(GameObject* parent, const std::string& name, const std::string& art, Vec2 offset,
               Vec2 size) {
    return UiArt::Picture(parent, name, art, offset, size);
}

// A rounded button; its caption (when asked for) fits the box in every language.
Button* Pressable(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size, Color color,
                  Text** caption, float fontSize = 22) {
    // The rounded image and the button share one object, and the caption is a child stretched over
    // it. A null caption makes a button without text, as for home and shop, which get an icon
    // instead. The label starts empty and is handed back through the pointer, so the caller's
    // field is filled before this returns. It ignores raycasts so that presses land on the button
    // behind it.
    auto* go = UiBuilder::Rect(name, parent, offset, size);
    UiBuilder::RoundedImage(go, 16, color);
    auto* button = go->AddComponent<Button>();
    if (caption) {
        *caption = UiBuilder::Label(UiBuilder::Full("Text", go), "", fontSize, kWhite);
        (*caption)->bestFit = true;
        (*caption)->minSize = 10;
        (*caption)->raycastTarget = false;
        (*caption)->gameObject()->GetComponent<RectTransform>()->Stretch(8, 4, 8, 4);
    }
    return button;
}

// One board row: its number, the player's picture (the placeholder until it arrives),
// name and value, on the template's white.
void BuildRow(GameObject* row) {
    // Offsets run from the row's centre and the columns do not overlap: number -204 to -160,
    // picture -152 to -108, name -101 to 89, score 95 to 205, inside a half width of 210. The
    // child names are looked up again by Rows.
    UiBuilder::RoundedImage(row, 12, kWhite)->raycastTarget = false;
    Words(row, "Index", {-182, 0}, {44, 40}, 22, kInk);
    auto* avatar = UiBuilder::Rect("Avatar", row, {-130, 0}, {44, 44})->AddComponent<Image>();
    if (Modules::iconAvatarNull) avatar->sprite = *Modules::iconAvatarNull;
    avatar->preserveAspect = true;
    avatar->raycastTarget = false;
    Words(row, "Name", {-6, 0}, {190, 40}, 22, kInk, TextAlignH::Left);
    Words(row, "Score", {150, 0}, {110, 40}, 22, kInk, TextAlignH::Right);
}

// Hangs a row from the top centre of the content, slot 0 being the highest. Slot 0 sits at -4 and
// slot 2 at -2 * 58 - 4 = -120. With slot 2 as the last row the content becomes 3 * 58 + 8 = 182
// high, which leaves 10 units under that row's lower edge at 172. The height is set from this slot
// alone, so rows must be added in rising order.
GameObject* RowAt(GameObject* content, int slot) {
    auto* row = GameObject::Create("Item", &content->transform());
    row->AddComponent<RectTransform>()->Place({0.5f, 1},
                                              {0, -float(slot) * (kRowHeight + kRowGap) - 4},
                                              {kRowWidth, kRowHeight}, {0.5f, 1});
    BuildRow(row);
    // The content grows with its rows, so the list scrolls over all of them.
    content->GetComponent<RectTransform>()->sizeDelta.y =
        float(slot + 1) * (kRowHeight + kRowGap) + 8;
    return row;
}

// Makes the two templates of one board. The name is captured by value because the list's builder
// is kept in the returned template, after the argument itself is gone.
BoardTemplate Board(const std::string& name) {
    BoardTemplate board;
    board.list = Prefab(name, [name](Transform* parent) {
        auto* list = GameObject::Create(name, parent);
        list->AddComponent<RectTransform>()->Stretch();
        auto* content = GameObject::Create("Content", &list->transform());
        content->AddComponent<RectTransform>()->Place({0.5f, 1}, {0, 0}, {kRowWidth + 10, 0},
                                                      {0.5f, 1});
        // A fresh list already holds one row, so the first row added through the row template
        // lands in slot 1.
        RowAt(content, 0);
        return list;
    });
    // The next slot is the number of live rows. Destroyed rows can still be among the children and
    // are skipped; counting them would leave a gap above the new row.
    board.row = Prefab("Item", [](Transform* content) {
        int slot = 0;
        for (Transform* c : content->children())
            if (!c->gameObject()->IsDestroyed()) ++slot;
        return RowAt(content->gameObject(), slot);
    });
    return board;
}

// A loading indicator: "Loading" with its dots counting.
GameObject* Loading(GameObject* tab, const std::string& name, Text** text) {
    // The returned panel is what gets shown or hidden; its TextLoading component is given the
    // label, which also goes back to the caller through the pointer.
    auto* go = UiBuilder::Rect(name, tab, {0, 0}, {300, 60});
    *text = Words(go, "TextLoading", {0, 0}, {300, 50}, 28, kWhite);
    go->AddComponent<TextLoading>()->textLoading = *text;
    return go;
}

// A tab's content: a scrolling, clipped area the built list goes into.
GameObject* Tab(GameObject* canvas, const std::string& name) {
    // The area spans 87 down to -279, which fits between the tab buttons, ending at 91, and the
    // bottom buttons, starting at -304. All four tabs share this place, so just one should be
    // active at a time.
    auto* tab = UiBuilder::Rect(name, canvas, {0, -96}, {450, 366});
    UiBuilder::RoundedImage(tab, 20, kPanel);
    tab->AddComponent<RectMask>();
    tab->AddComponent<ScrollRect>();
    return tab;
}

// A picture in an image: "placeholder" while it shows the default one, else its size.
std::string PictureState(const Image* image) {
    // The default picture is recognised by its texture, not by its size, so a downloaded picture
    // of equal dimensions is still reported by size, such as "96x96".
    if (!image || !image->sprite) return "none";
    if (Modules::iconAvatarNull && image->sprite.texture == Modules::iconAvatarNull->texture)
        return "placeholder";
    return std::to_string(int(image->sprite.size().x)) + "x" +
           std::to_string(int(image->sprite.size().y));
}

// The page's boards as the state dump shows them: each row's number, name, value, whether
// it is on the row-line colour and its picture.
nlohmann::json Rows(GameObject* list) {
    // Gives null when the list or its Content child is absent, and an empty array when the content
    // is there without live rows, so a dump tells the two cases apart. A row lacking one of the
    // named children still appears, with an empty text or the picture "none".
    nlohmann::json rows = nlohmann::json::array();
    Transform* content = list && !list->IsDestroyed() ? list->transform().Find("Content") : nullptr;
    if (!content) return nullptr;
    auto text = [](Transform* row, const char* name) {
        Transform* t = row->Find(name);
        auto* x = t ? t->gameObject()->GetComponent<Text>() : nullptr;
        return x ? x->text : std::string();
    };
    for (Transform* row : content->children()) {
        if (row->gameObject()->IsDestroyed()) continue;
        Transform* a = row->Find("Avatar");
        auto* background = row->gameObject()->GetComponent<Image>();
        rows.push_back(
            {{"index", text(row, "Index")},
             {"name", text(row, "Name")},
             {"score", text(row, "Score")},
             {"line", background && background->color == Modules::colorListLine},
             {"avatar", PictureState(a ? a->gameObject()->GetComponent<Image>() : nullptr)}});
    }
    return rows;
}

nlohmann::json Section() {
    auto* page =
        dynamic_cast<PageAchievement*>(PageBehaviour::Of(Modules::containAchievement.get()));
    if (!page) return nullptr;
    // Indicators and the log-in count as shown on their own tab, whichever tab is open.
    auto shown = [](GameObject* go) { return go && go->activeSelf(); };
    auto said = [](Text* t) { return t ? t->text : std::string(); };
    // The run's score-to-beat panel fetches its rival's picture the same way.
    GameObject* rival = Modules::panelHighScoreNow ? Modules::GetChildGameObject(
                                                         Modules::panelHighScoreNow.get(), "Avatar")
                                                   : nullptr;
    nlohmann::json tab = nullptr;
    for (GameObject* t : {page->parentListFriend, page->parentListCountry, page->parentListWorld,
                          page->parentListMultiplayer})
        if (t && t->activeSelf()) tab = t->name();
    return {{"statusPost", page->statusPost},
            {"tab", tab},
            {"keys", said(page->textKey)},
            {"coins", said(page->textCoin)},
            {"score", said(page->textHighScore)},
            {"runCoins", said(page->textHighCoin)},
            {"offer", page->doubleCoin && page->doubleCoin->interactable},
            {"loading",
             {{"friends", shown(page->panelLoadingA)},
              {"world", shown(page->panelLoadingB)},
              {"country", shown(page->panelLoadingC)},
              {"multiplayer", shown(page->panelLoadingD)}}},
            // What the multiplayer tab's indicator says: loading, or that nobody raced.
            {"multiplayerNote", said(page->textLoadingD)},
            {"login", shown(page->panelFBLogin)},
            {"friends", Rows(page->panelTopFriend.get())},
            {"world", Rows(page->panelTopWorld)},
            {"country", Rows(page->panelTopCountry)},
            {"multiplayer", Rows(page->panelTopMultiplayer)},
            {"rivalAvatar", PictureState(rival ? rival->GetComponent<Image>() : nullptr)}};
}

}  // namespace

void AchievementPage::Build(const Parts& parts) {
    GameObject* container = Modules::containAchievement.get();
    Transform* cameraT = container ? container->transform().Find("MainCamera") : nullptr;
    Transform* canvasT = container ? container->transform().Find("Canvas") : nullptr;
    if (!cameraT || !canvasT || !parts.page) return;
    GameObject* canvas = canvasT->gameObject();
    auto* p = cameraT->gameObject()->AddComponent<PageAchievement>();
    p->catalogue = parts.catalogue;
    p->pageMainGame = parts.page;
    // Beside the boards, small, facing the camera.
    p->pointShowHero = {-2.3f, Modules::pointHeroTerrain + 6.3f, 0.5f};
    p->scaleShowHero = Vec3(0.7f);
    p->colorBlinkCoinA = kWhite;
    p->colorBlinkCoinB = Color::FromHex(0x38b000);
    p->colorBlinkTextA = kInk;
    p->colorBlinkTextB = kWhite;

    // Totals along the top.
    auto* top = UiBuilder::Rect("PanelTotals", canvas, {0, 368}, {440, 52});
    UiBuilder::RoundedImage(top, 24, Color{0, 0, 0, 0.4f});
    Picture(top, "IconKey", "icon_key", {-190, 0}, {38, 38});
    p->textKey = Words(top, "TextKey", {-110, 0}, {110, 40}, 26, kWhite, TextAlignH::Left);
    Picture(top, "IconCoin", "icon_coin", {60, 0}, {38, 38});
    p->textCoin = Words(top, "TextCoin", {140, 0}, {130, 40}, 26, kWhite, TextAlignH::Left);

    // The score (best, or the run's) and coins, counting up.
    // The left of the score is left open for the character.
    auto* score = UiBuilder::Rect("PanelScore", canvas, {70, 262}, {300, 136});
    UiBuilder::RoundedImage(score, 24, kPanel);
    p->textScore = Words(score, "TextScore", {0, 40}, {260, 40}, 26, kGold);
    p->textHighScore = Words(score, "TextHighScore", {0, -4}, {280, 54}, 46, kWhite);
    p->textHighScore->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    Picture(score, "IconCoin", "icon_coin", {-50, -46}, {30, 30});
    p->textHighCoin =
        Words(score, "TextHighCoin", {30, -46}, {130, 34}, 26, kGold, TextAlignH::Left);
    p->doubleCoin =
        Pressable(canvas, "ButtonDoubleCoin", {70, 166}, {300, 50}, kWhite, &p->textDoubleCoin);
    p->textDoubleCoin->color = kInk;
    p->doubleCoin->onClick.AddListener([p] { p->DoubleCoins(); });

    // Four tabs over four contents; the world board shows first.
    p->parentListFriend = Tab(canvas, "ParentListFriend");
    p->parentListCountry = Tab(canvas, "ParentListCountry");
    p->parentListWorld = Tab(canvas, "ParentListWorld");
    p->parentListMultiplayer = Tab(canvas, "ParentListMultiplayer");
    struct TabButton {
        const char* name;
        Text** caption;
        void (PageAchievement::*click)();
    } tabs[] = {
        {"ButtonTopFriend", &p->textTopFriendA, &PageAchievement::ButtonTopFacebookClick},
        {"ButtonTopCountry", &p->textTopCountryA, &PageAchievement::ButtonTopCountryClick},
        {"ButtonTopWorld", &p->textTopWorldA, &PageAchievement::ButtonTopWorldClick},
        {"ButtonTopMultiplayer", &p->textTopMultiplayerA,
         &PageAchievement::ButtonTopMultiplayerClick},
    };
    for (int i = 0; i < 4; ++i) {
        Pressable(canvas, tabs[i].name, {-168 + float(i) * 112, 114}, {108, 46}, kTab,
                  tabs[i].caption, 15)
            ->onClick.AddListener([p, click = tabs[i].click] { (p->*click)(); });
        (*tabs[i].caption)->wrap = false;  // one line, shrunk to fit
    }
    p->parentListFriend->SetActive(false);
    p->parentListCountry->SetActive(false);
    p->parentListMultiplayer->SetActive(false);

    p->panelLoadingA = Loading(p->parentListFriend, "PanelLoadingA", &p->textLoadingA);
    p->panelLoadingB = Loading(p->parentListWorld, "PanelLoadingB", &p->textLoadingB);
    p->panelLoadingC = Loading(p->parentListCountry, "PanelLoadingC", &p->textLoadingC);
    p->panelLoadingD = Loading(p->parentListMultiplayer, "PanelLoadingD", &p->textLoadingD);

    // Friends: the log-in prompt with its bonus note.
    auto* login = UiBuilder::Rect("PanelFBLogin", p->parentListFriend, {0, 0}, {400, 200});
    p->textNoteBonus = Words(login, "TextNoteBonus", {0, 50}, {380, 60}, 24, kGold);
    Pressable(login, "ButtonLoginFacebook", {0, -30}, {300, 60}, Color::FromHex(0x3b5998),
              &p->textLoginFB)
        ->onClick.AddListener([p] { p->ButtonLoginFacebook(); });
    p->panelFBLogin = login;

    static const BoardTemplate friends = Board("PanelTopFriend"),
                               country = Board("PanelTopCountry"), world = Board("PanelTopWorld"),
                               multiplayer = Board("PanelTopMultiplayer");
    p->listTempFriend = &friends;
    p->listTempCountry = &country;
    p->listTempWorld = &world;
    p->listTempMultiplayer = &multiplayer;
    FriendsPages::BuildFriendsTab(p);

    // Home, play and shop along the bottom.
    auto* home = Pressable(canvas, "ButtonHome", {-150, -344}, {80, 80}, kTab, nullptr);
    Picture(home->gameObject(), "Icon", "icon_home", {0, 0}, {50, 50});
    home->onClick.AddListener([p] { p->ButtonGoHomeClick(); });
    Pressable(canvas, "ButtonPlay", {0, -344}, {190, 80}, Color::FromHex(0x38b000), &p->textPlay,
              34)
        ->onClick.AddListener([p] { p->ButtonPlayClick(); });
    auto* shop = Pressable(canvas, "ButtonShop", {150, -344}, {80, 80}, kGold, nullptr);
    Picture(shop->gameObject(), "Icon", "icon_coin", {0, 0}, {50, 50});
    shop->onClick.AddListener([p] { p->ButtonShopClick(); });

    // The rival panel and the track's signs fetch pictures the same way as the rows.
    auto* pictures = parts.page->gameObject()->AddComponent<AvatarPictures>();
    parts.page->avatarDownloader = pictures;
    if (parts.terrain) parts.terrain->avatarDownloader = pictures;

    if (auto* focus = parts.page->gameObject()->GetComponent<KeyboardFocus>())
        focus->pageCanvases.push_back(canvas);
    StateDump::AddSection("rankings", Section);
}

}  // namespace zarvel
