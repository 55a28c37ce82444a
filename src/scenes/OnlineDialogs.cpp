#include "scenes/OnlineDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "online/ButtonRoom.h"
#include "online/MessageFindOpponent.h"
#include "online/MessageNetwork.h"
#include "online/MessageResultOnline.h"
#include "online/MessageRoom.h"
#include "online/NetworkMagnager.h"
#include "online/RunEffectViewEnemy.h"
#include "platform/anim/Animation.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/app/Settings.h"
#include "platform/app/StateDump.h"
#include "platform/assets/AssetPaths.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "run/PageMainGame.h"
#include "scenes/PageStyle.h"
#include "scenes/UiArt.h"
#include "scenes/UiBuilder.h"
#include "state/ButtonStatus.h"
#include "state/DeactiveMessageBox.h"
#include "state/Modules.h"
#include "ui/ColorBGWinLose.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

namespace {

using namespace pagestyle;
// Dialog panels and the text typed into the lobby's fields share this colour, so a change here
// shows in both.
const Color kPanel = Color::FromHex(0x1d3557);

// Splits a comma-separated setting and trims blanks and tabs around each entry. "a, ,b" gives "a"
// and "b", since the blank entry in the middle is dropped; an empty setting gives an empty list.
std::vector<std::string> Regions(const std::string& setting) {
    std::vector<std::string> out;
    std::stringstream in(setting);
    for (std::string item; std::getline(in, item, ',');) {
        item.erase(0, item.find_first_not_of(" \t"));
        // An entry of blanks only is already empty here: the search returns npos, npos + 1 wraps
        // to 0, and erasing from 0 on an empty string is allowed.
        item.erase(item.find_last_not_of(" \t") + 1);
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// Common frame of the dialogs: a box over the whole canvas, a dark shade, and a centred panel on
// top. The box is returned for components and for switching the dialog on; the panel goes to
// panelOut for the contents. The child names "Shade" and "Panel" are looked up again by
// BuildResult and Build, so they must stay as they are.
GameObject* Box(GameObject* canvas, const std::string& name, Vec2 size, GameObject** panelOut) {
    auto* box = UiBuilder::Full(name, canvas);
    UiBuilder::Full("Shade", box)->AddComponent<Image>()->color = Color{0.02f, 0.05f, 0.1f, 0.55f};
    auto* panel = UiBuilder::Rect("Panel", box, {0, 0}, size);
    UiBuilder::RoundedImage(panel, 28, Color{kPanel.r, kPanel.g, kPanel.b, 0.96f});
    Animator::AddDialogAnimator(box);
    box->AddComponent<DeactiveMessageBox>();
    box->SetActive(false);
    *panelOut = panel;
    return box;
}

// The 100-unit picture sits centred in a 110-unit gold square, which leaves a border of 5 on each
// side. The returned Image has no picture yet; only its proportions are fixed.
Image* Avatar(GameObject* parent, const std::string& name, Vec2 offset) {
    auto* frame = UiBuilder::Rect(name + "Frame", parent, offset, {110, 110});
    UiBuilder::RoundedImage(frame, 20, kGold);
    auto* image = UiBuilder::Rect(name, frame, {0, 0}, {100, 100})->AddComponent<Image>();
    image->preserveAspect = true;
    return image;
}

// Returns the Button so that callers can chain their listener. Callers that must change the
// caption later pass textOut to keep the label; the "X" buttons leave it null.
Button* TextButton(GameObject* parent, const std::string& name, Vec2 offset, Vec2 size,
                   const std::string& caption, Text** textOut = nullptr) {
    auto* go = UiBuilder::Rect(name, parent, offset, size);
    UiBuilder::RoundedImage(go, 18, Color::FromHex(0xef476f));
    auto* text = UiBuilder::Label(UiBuilder::Full("Text", go), caption, 26, kWhite);
    // The label covers the whole button, so it is taken out of hit testing and a tap lands on the
    // button itself.
    text->raycastTarget = false;
    // Captions run longer in some languages: they shrink to their button.
    text->bestFit = true;
    if (textOut) *textOut = text;
    return go->AddComponent<Button>();
}

// The search dialog: both avatars with "VS" between them, a loading mark below and a line for a
// failure reason. The component is returned rather than the box, as Build still adds a button that
// calls it.
MessageFindOpponent* BuildFindOpponent(GameObject* canvas) {
    GameObject* panel = nullptr;
    auto* box = Box(canvas, "FindOpponentsBox", {420, 420}, &panel);
    auto* find = box->AddComponent<MessageFindOpponent>();
    find->textTitle = UiBuilder::Label(UiBuilder::Rect("TextTitle", panel, {0, 160}, {300, 56}),
                                       "FIND OPPONENTS", 34, kGold);
    find->textTitle->bestFit = true;
    find->myAvatar = Avatar(panel, "MyAvatar", {-110, 40});
    find->enemyAvatar = Avatar(panel, "EnemyAvatar", {110, 40});
    UiBuilder::Label(UiBuilder::Rect("TextVersus", panel, {0, 40}, {80, 56}), "VS", 34, kWhite);
    find->iconLoading = UiBuilder::Rect("IconLoading", panel, {0, -70}, {56, 56});
    UiBuilder::RoundedImage(find->iconLoading, 28, Color{1, 1, 1, 0.6f});
    // The number shares the centre of the loading icon, so moving one means moving the other.
    find->numLoading =
        UiBuilder::Label(UiBuilder::Rect("NumLoading", panel, {0, -70}, {120, 80}), "3", 60, kGold);
    find->textReason = UiBuilder::Label(UiBuilder::Rect("TextReason", panel, {0, -140}, {380, 70}),
                                        "", 20, Color::FromHex(0xff8fa3));
    find->textReason->bestFit = true;
    // Only the label's object is switched off, so the reason needs its own activation even when
    // the dialog is open.
    find->textReason->gameObject()->SetActive(false);
    auto* close = UiBuilder::Rect("ButtonClose", panel, {170, 170}, {56, 56});
    UiBuilder::RoundedImage(close, 24, Color::FromHex(0xef476f));
    UiBuilder::Label(UiBuilder::Full("Text", close), "X", 28, kWhite)->raycastTarget = false;
    close->AddComponent<Button>()->onClick.AddListener([find] { find->ButtonCloseBox(); });
    return find;
}

// The opponent panel: "Live" while the race runs; "Win" and "Lose" (on "TriWin" and
// "TriLose") swell the panel and pop the caption in, then call HideEffect at their end;
// "TriClose" sets it back for the next race.
std::shared_ptr<const AnimatorController> ViewEnemyController(float effectTime) {
    using P = AnimatorProperty;
    using E = AnimatorClip::Ease;
    // One key at time 0 is enough: it puts the panel and its caption back to scale 1, undoing the
    // 1.3 at which Win and Lose leave the panel.
    auto live = std::make_shared<AnimatorClip>();
    live->name = "Live";
    live->Add(P::Scale, {{0, Vec4(1)}}).Add(P::Scale, {{0, Vec4(1)}}, E::Linear, "TextMessage");
    // Win and Lose share this clip; only the shake differs. Its length comes from effectTime,
    // while the key times are fixed and run to 0.54, so effectTime has to be longer than that for
    // the motion to finish before the closing event.
    auto outcome = [effectTime](const char* name, bool shake) {
        auto c = std::make_shared<AnimatorClip>();
        c->name = name;
        c->length = effectTime;
        // The panel grows to 1.3 in 0.35 seconds and stays there. BuildViewEnemy leaves the
        // caption switched off, so the Active key has to turn it on before its pop from 0.2
        // through 1.15 to 1 can be seen.
        c->Add(P::Scale, {{0, Vec4(1)}, {0.35f, Vec4(1.3f)}}, E::OutBack)
            .Add(P::Active, {{0, Vec4(1)}}, E::Linear, "TextMessage")
            .Add(P::Scale, {{0, Vec4(0.2f)}, {0.3f, Vec4(1.15f)}, {0.5f, Vec4(1)}}, E::OutBack,
                 "TextMessage");
        // The shake starts when the pop peaks at 0.30 and swings x by 12, then 8, before ending at
        // 0. Its constant y of 10 repeats the caption's offset in BuildViewEnemy; if the two
        // differ, the caption jumps when a race is lost.
        if (shake)
            c->Add(P::AnchoredPosition,
                   {{0.30f, Vec4(-12, 10, 0, 0)},
                    {0.36f, Vec4(12, 10, 0, 0)},
                    {0.42f, Vec4(-8, 10, 0, 0)},
                    {0.48f, Vec4(8, 10, 0, 0)},
                    {0.54f, Vec4(0, 10, 0, 0)}},
                   E::Linear, "TextMessage");
        c->On(effectTime, "HideEffect");
        return c;
    };
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Live", live)
        .AddState("Win", outcome("Win", false))
        .AddState("Lose", outcome("Lose", true));
    // No transition names a source state: TriClose has to lead back to Live from Win as well as
    // from Lose.
    c->AddTransition("", "Win", "TriWin")
        .AddTransition("", "Lose", "TriLose")
        .AddTransition("", "Live", "TriClose");
    return c;
}

// The result banner's one state: the texts spring up, the band behind them opens.
std::shared_ptr<const AnimatorController> BannerController() {
    using P = AnimatorProperty;
    using E = AnimatorClip::Ease;
    // "Glow" and "Texts" are the child names given in BuildBanner. The band opens from height 0
    // within 0.25 seconds, while the texts fade in by 0.2 and reach full size at 0.45, inside the
    // 0.6 second clip.
    auto run = std::make_shared<AnimatorClip>();
    run->name = "TextEffectWinLoseRun";
    run->length = 0.6f;
    run->Add(P::Scale, {{0, Vec4(1, 0, 1, 1)}, {0.25f, Vec4(1)}}, E::Smooth, "Glow")
        .Add(P::Scale, {{0, Vec4(0.3f)}, {0.45f, Vec4(1)}}, E::OutBack, "Texts")
        .Add(P::Alpha, {{0, Vec4(0)}, {0.2f, Vec4(1)}}, E::Linear, "Texts");
    auto c = std::make_shared<AnimatorController>();
    c->AddState("TextEffectWinLoseRun", run);
    return c;
}

// The other racer's picture, in the corner of the run display.
RunEffectViewEnemy* BuildViewEnemy(GameObject* play, Image** liveOut) {
    auto* panel = GameObject::Create("PanelViewEnemy", &play->transform());
    // Anchor and pivot are both the top right corner, so the negative offsets move the panel 12
    // inwards and 110 down from there, whatever the screen size.
    panel->AddComponent<RectTransform>()->Place({1, 1}, {-12, -110}, {132, 196}, {1, 1});
    UiBuilder::RoundedImage(panel, 14, Color{0, 0, 0, 0.45f});
    auto* view = panel->AddComponent<RunEffectViewEnemy>();
    auto* live =
        UiBuilder::Rect("ImageShowLive", panel, {0, 10}, {120, 160})->AddComponent<Image>();
    live->raycastTarget = false;
    // The view and the network manager work on the same Image: it is kept here as imageCheck and
    // handed out through liveOut, which Build stores as imageShowLive.
    view->imageCheck = live;
    view->imageLoading = UiBuilder::Rect("ImageLoading", panel, {0, 10}, {40, 40});
    UiBuilder::RoundedImage(view->imageLoading, 20, Color{1, 1, 1, 0.5f});
    // Measured from the centre of the 132 by 196 panel, the avatar reaches 44 + 18 = 62 of 66 to
    // the left and 80 + 18 = 98 of 98 down, so it rests exactly on the lower edge.
    view->avatarEnemy =
        UiBuilder::Rect("AvatarEnemy", panel, {-44, -80}, {36, 36})->AddComponent<Image>();
    view->textMessage = UiBuilder::Label(UiBuilder::Rect("TextMessage", panel, {0, 10}, {120, 120}),
                                         "", 34, kWhite);
    view->textMessage->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(2, -2);
    view->textMessage->gameObject()->SetActive(false);
    auto* anim = panel->AddComponent<Animator>();
    // effectTime is read once, here. Changing it on the view later does not alter the clips
    // already built from it.
    anim->controller = ViewEnemyController(float(view->effectTime));
    // The outcome plays on while the lost run comes to rest.
    anim->updateMode = Animator::UpdateMode::UnscaledTime;
    std::string err;
    const std::string sound = AssetPaths::FindGenerated("sounds/audioRaceResult.wav");
    // A missing sound file or a failed load leaves audioEffect null and logs a warning; the panel
    // is built all the same.
    view->audioEffect = sound.empty() ? nullptr : AudioClip::Load(sound, &err);
    if (!view->audioEffect) Log::Get().warn("race result sound unavailable: {}", err);
    panel->SetActive(false);
    *liveOut = live;
    return view;
}

// The result banner: its second child holds the caption, the title and the bonus.
GameObject* BuildBanner(GameObject* canvas) {
    auto* banner = UiBuilder::Full("PanelTextEffectWinLose", canvas);
    // The band has to be created before the texts: that keeps "Texts" the second child, and it has
    // the same place and size so that it lies behind them.
    UiBuilder::Rect("Glow", banner, {0, 220}, {460, 220})->AddComponent<Image>()->color =
        Color{0, 0, 0, 0.35f};
    auto* texts = UiBuilder::Rect("Texts", banner, {0, 220}, {460, 220});
    // The state dump reads this label by the path "Texts/Caption", so both names have to stay in
    // step with ResultScreenState.
    auto* caption =
        UiBuilder::Label(UiBuilder::Rect("Caption", texts, {0, 50}, {440, 90}), "", 64, kWhite)
            ->gameObject();
    caption->AddComponent<Shadow>()->effectDistance = Vec2(3, -3);
    // White at the top into the outcome's colour, which the banner sets.
    caption->AddComponent<Gradient>();
    UiBuilder::Label(UiBuilder::Rect("Title", texts, {0, -20}, {440, 50}), "", 32, kGold);
    UiBuilder::Label(UiBuilder::Rect("Bonus", texts, {0, -70}, {440, 50}), "", 30, kWhite);
    banner->AddComponent<Animator>()->controller = BannerController();
    banner->SetActive(false);
    return banner;
}

// A soft round glow: white in the middle, clear at the rim; its material tints it.
CpuImagePtr GlowPicture() {
    constexpr int kSize = 128;
    auto image = std::make_shared<CpuImage>(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Sampling at pixel centres keeps the glow symmetrical: column 0 maps to about -0.996
            // and column 127 to about +0.996.
            const float dx = (float(x) + 0.5f) / kSize * 2 - 1,
                        dy = (float(y) + 0.5f) / kSize * 2 - 1;
            // The value falls from about 1 in the middle to 0 at distance 1. The corners lie at
            // about 1.41, where the result would be negative, so it is clamped.
            const float fall = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = image->Pixel(x, y);
            // The colour stays white even where the pixel is clear, so filtering at the rim mixes
            // in no dark fringe and the tint comes from the material alone.
            p[0] = p[1] = p[2] = 255;
            // Squaring makes the edge fade softly: halfway out, 0.5 squared is 0.25, which gives
            // an alpha of 64.
            p[3] = uint8_t(std::lround(255 * fall * fall));
        }
    return image;
}

// The race result screen in front of the main camera: a backdrop that hides the street,
// a glow behind the character, and the spot the character's copy stands on (the stage's
// own origin, turned to face the camera).
GameObject* BuildResultStage(Camera* mainCamera, RunEffectViewEnemy* view) {
    // Its own layer and camera: the street right in front of a crashed runner's camera
    // never shows through.
    const int layer = Layers::NameToLayer("MCG-Result");
    // In the main camera's space: 8 units ahead and 1.55 below eye level. As a child of that
    // camera, the stage keeps this place in the view wherever the runner goes.
    const Vec3 at{0, -1.55f, 8.0f};
    auto* stage = GameObject::Create("ParentResultOnline", &mainCamera->transform());
    stage->transform().SetLocalPosition(at);
    stage->transform().SetLocalEulerAngles({0, 180, 0});
    auto* eye = GameObject::Create("CameraResult", &stage->transform());
    // Back where the main camera stands: the stage is turned half round.
    eye->transform().SetLocalPosition({at.x, -at.y, at.z});
    // The two half turns add up to a full one, so this camera looks the same way as the main one.
    // Its local position (0, 1.55, 8) becomes (0, 1.55, -8) through the stage's turn, and adding
    // the stage's (0, -1.55, 8) gives the main camera's origin.
    eye->transform().SetLocalEulerAngles({0, 180, 0});
    auto* camera = eye->AddComponent<Camera>();
    camera->fieldOfView = mainCamera->fieldOfView;
    camera->nearClipPlane = mainCamera->nearClipPlane;
    camera->farClipPlane = 100;
    // Clearing depth alone keeps the picture already drawn but lets the stage cover it, however
    // near the street is. This relies on the depth of one above the main camera, which makes this
    // camera draw later.
    camera->clearFlags = Camera::ClearFlags::DepthOnly;
    camera->depth = mainCamera->depth + 1;
    // A negative number means the layer is not defined; shifting by it would be undefined
    // behaviour, so both masks then stay untouched. Otherwise the result camera sees this layer
    // alone and the main camera stops drawing it, which avoids showing the stage twice.
    if (layer >= 0) {
        camera->cullingMask = 1u << unsigned(layer);
        mainCamera->cullingMask &= ~(1u << unsigned(layer));
    }
    auto* colors = stage->AddComponent<ColorBGWinLose>();
    // Both materials start in the winning colours and are kept on the component, where the state
    // dump also reads the backdrop's colour. They are unlit so that the street's lighting does not
    // change them.
    colors->matBackground = Material::Create(colors->winBackground);
    colors->matBackground->unlit = true;
    colors->matBackground->doubleSided = true;
    colors->matGlow = Material::Create(colors->winGlow);
    colors->matGlow->unlit = true;
    colors->matGlow->transparent = true;
    colors->matGlow->doubleSided = true;
    colors->matGlow->texture = GlowPicture();
    // The stage is turned round, so negative z lies further from the camera: the backdrop ends up
    // 8 + 5 = 13 units away and the glow 8 + 1.2 = 9.2, both behind a character standing at 8.
    auto* backdrop = GameObject::Create("Backdrop", &stage->transform());
    backdrop->transform().SetLocalPosition({0, 1.5f, -5});
    backdrop->transform().SetLocalScale({30, 30, 1});
    backdrop->AddComponent<MeshRenderer>(Mesh::Quad(), colors->matBackground);
    auto* glow = GameObject::Create("Glow", &stage->transform());
    glow->transform().SetLocalPosition({0, 1.4f, -1.2f});
    glow->transform().SetLocalScale({5.5f, 5.5f, 1});
    glow->AddComponent<MeshRenderer>(Mesh::Quad(), colors->matGlow);
    // With the layer defined, the result camera draws nothing else, so an object placed under the
    // stage later needs this layer too in order to appear.
    if (layer >= 0)
        for (GameObject* go : {stage, backdrop, glow}) go->SetLayer(layer);
    view->colorBGWinLose = colors;
    stage->SetActive(false);
    return stage;
}

// Reuses the common frame for a single button. Moved to -220, the 130-high panel spans -285 to
// -155, well below the banner's lowest text, which ends at 220 - 70 - 25 = 125.
GameObject* BuildResult(GameObject* canvas) {
    GameObject* panel = nullptr;
    auto* box = Box(canvas, "ResultOnlineBox", {300, 130}, &panel);
    // The result screen behind is the dialog's backdrop: no shade over it.
    if (auto* shade = box->transform().Find("Shade"))
        shade->gameObject()->GetComponent<Image>()->color.a = 0;
    // The banner above stays readable: the dialog sits low.
    panel->GetComponent<RectTransform>()->anchoredPosition = Vec2(0, -220);
    auto* result = box->AddComponent<MessageResultOnline>();
    TextButton(panel, "ButtonOkay", {0, 0}, {220, 70}, "OKAY", &result->textButOkay)
        ->onClick.AddListener([result] { result->ButtonOkayClick(); });
    return box;
}

// Hands back two things: the typed text's label as the result and the InputField through out.
// Unlike textOut in TextButton, out is written without a check and must not be null.
Text* Field(GameObject* parent, const std::string& name, Vec2 offset, const std::string& hint,
            InputField** out) {
    auto* go = UiBuilder::Rect(name, parent, offset, {300, 52});
    UiBuilder::RoundedImage(go, 12, Color{1, 1, 1, 0.92f});
    auto* field = go->AddComponent<InputField>();
    field->textComponent = UiBuilder::Label(UiBuilder::Full("Text", go), "", 24, kPanel);
    field->placeholder =
        UiBuilder::Label(UiBuilder::Full("Placeholder", go), hint, 22, Color{0.4f, 0.45f, 0.5f, 1});
    // The limit holds for the player name and the room name alike, as both fields are made here.
    field->characterLimit = 20;
    *out = field;
    return field->textComponent;
}

// A lobby row: fill and name, a tap joins the room.
Prefab RoomRow() {
    // This function runs anew for each row that is built, so the position is worked out from the
    // list as it stands at that moment.
    return Prefab("Item", [](Transform* parent) {
        auto* row = GameObject::Create("Item", parent);
        // The new row is already among the children, and so is the hidden template. The first real
        // row therefore sees 2 children and gets index 0 at y -30; the next sees 3 and gets index
        // 1 at y -80. Any other child in the list would shift the rows down.
        const int index = int(parent->children().size()) - 2;  // after the template
        row->AddComponent<RectTransform>()->Place({0.5f, 1}, {0, -30 - 50.0f * float(index)},
                                                  {360, 44});
        UiBuilder::RoundedImage(row, 10, Color{1, 1, 1, 0.15f});
        UiBuilder::Label(UiBuilder::Rect("Name", row, {-40, 0}, {260, 40}), "", 22, kWhite);
        UiBuilder::Label(UiBuilder::Rect("Member", row, {140, 0}, {70, 40}), "", 22, kGold);
        auto* button = row->AddComponent<ButtonRoom>();
        row->AddComponent<Button>()->onClick.AddListener([button] { button->ClickButton(); });
        return row;
    });
}

MessageNetwork* BuildLobby(GameObject* canvas) {
    GameObject* panel = nullptr;
    auto* box = Box(canvas, "NetworkBox", {440, 720}, &panel);
    auto* lobby = box->AddComponent<MessageNetwork>();
    auto* rooms =
        TextButton(panel, "ButtonNetwork", {-88, 296}, {156, 48}, "ROOMS", &lobby->textRooms);
    rooms->onClick.AddListener([lobby] {
        DeactiveMessageBox::PlayButtonSound();
        lobby->ButtonNetwork();
    });
    auto* board = TextButton(panel, "ButtonRanking", {88, 296}, {156, 48}, "MULTIPLAYER",
                             &lobby->textRanking);
    board->onClick.AddListener([lobby] {
        DeactiveMessageBox::PlayButtonSound();
        lobby->ButtonRanking();
    });
    // In the panel's corner, beside the tabs.
    auto* close = TextButton(panel, "ButtonClose", {192, 334}, {44, 44}, "X");
    close->onClick.AddListener([lobby] { lobby->ButtonCloseBox(); });

    lobby->panelNetwork = UiBuilder::Full("PanelNetwork", panel);
    GameObject* net = lobby->panelNetwork;
    Field(net, "InputNamePlay", {0, 240}, "Player name", &lobby->inputNamePlay);
    Field(net, "InputNameRoom", {0, 180}, "Room name", &lobby->inputNameRoom);
    TextButton(net, "ButtonCreateRoom", {-105, 115}, {190, 56}, "CREATE", &lobby->textCreate)
        ->onClick.AddListener([lobby] { lobby->ButtonCreateRoom(); });
    TextButton(net, "ButtonJoinRandom", {105, 115}, {190, 56}, "RANDOM", &lobby->textRandom)
        ->onClick.AddListener([lobby] { lobby->ButtonJoinRandom(); });
    lobby->loadingTextA = UiBuilder::Label(
        UiBuilder::Rect("LoadingTextA", net, {0, -60}, {360, 50}), "Loading...", 26, kWhite);
    lobby->contentFullA = UiBuilder::Rect("ContentFullA", net, {0, -120}, {380, 520});
    lobby->contentListRoom = UiBuilder::Full("ContentListRoom", lobby->contentFullA);
    lobby->rowTemplate = RoomRow();
    lobby->rowTemplate.Build(&lobby->contentListRoom->transform())->SetActive(false);
    lobby->quickMessageBox = UiBuilder::Rect("QuickMessageBox", panel, {0, 0}, {400, 120});
    UiBuilder::RoundedImage(lobby->quickMessageBox, 16, Color::FromHex(0x0b132b));
    lobby->textContentMessage =
        UiBuilder::Label(UiBuilder::Full("Text", lobby->quickMessageBox), "", 22, kWhite);
    lobby->textContentMessage->bestFit = true;
    lobby->quickMessageBox->SetActive(false);

    lobby->panelRanking = UiBuilder::Full("PanelRanking", panel);
    lobby->contentRanking = UiBuilder::Full("ContentRanking", lobby->panelRanking);
    for (int i = 0; i < MessageNetwork::kBoardRows; ++i) {
        auto* row = UiBuilder::Rect("Row" + std::to_string(i), lobby->contentRanking,
                                    {0, 240 - 52.0f * float(i)}, {380, 46});
        UiBuilder::RoundedImage(row, 10, Color{1, 1, 1, 0.12f});
        UiBuilder::Label(UiBuilder::Rect("Name", row, {-50, 0}, {270, 40}), "", 22, kWhite);
        UiBuilder::Label(UiBuilder::Rect("Value", row, {140, 0}, {90, 40}), "", 22, kGold);
        row->SetActive(false);
    }
    lobby->loadingRanking =
        UiBuilder::Label(UiBuilder::Rect("LoadingRanking", lobby->panelRanking, {0, 0}, {360, 50}),
                         "Loading...", 26, kWhite);
    lobby->panelRanking->SetActive(false);
    return lobby;
}

// The room dialog shows the competitor's name above the Kick and Start buttons, which also get a
// status component that the room keeps in butKick and butStart.
MessageRoom* BuildRoom(GameObject* canvas) {
    GameObject* panel = nullptr;
    auto* box = Box(canvas, "RoomBox", {420, 360}, &panel);
    auto* room = box->AddComponent<MessageRoom>();
    room->textTitleMessage =
        UiBuilder::Label(UiBuilder::Rect("TextTitle", panel, {0, 130}, {340, 56}), "", 30, kGold);
    room->nameCompetitor = UiBuilder::Label(
        UiBuilder::Rect("NameCompetitor", panel, {0, 40}, {360, 70}), "COMPETITOR", 30, kWhite);
    // Relies on the background that TextButton has put on the same object. The enabled colour
    // repeats the one used there, so the two should be changed together.
    auto status = [](Button* b) {
        auto* s = b->gameObject()->AddComponent<ButtonStatus>();
        s->myBackground = b->gameObject()->GetComponent<Image>();
        s->enableColorBackground = Color::FromHex(0xef476f);
        return s;
    };
    auto* kick = TextButton(panel, "ButtonKick", {-100, -80}, {180, 60}, "KICK", &room->textKick);
    kick->onClick.AddListener([room] { room->ButtonKick(); });
    room->butKick = status(kick);
    auto* start =
        TextButton(panel, "ButtonStart", {100, -80}, {180, 60}, "START", &room->textStart);
    start->onClick.AddListener([room] { room->ButtonStart(); });
    room->butStart = status(start);
    TextButton(panel, "ButtonClose", {180, 150}, {50, 50}, "X")->onClick.AddListener([room] {
        room->ButtonClose();
    });
    return room;
}

// What the race result shows: the stage and its character, the backdrop's colour, the
// banner's caption and the panel's animation.
nlohmann::json ResultScreenState(RunEffectViewEnemy* view) {
    GameObject* stage = Modules::parentResultOnline.get();
    nlohmann::json model = nullptr, clip = nullptr, parent = nullptr;
    if (GameObject* m = view->modelResultOnline.get(); m && !m->IsDestroyed()) {
        model = m->name();
        if (auto* a = m->GetComponent<Animation>()) clip = a->currentClip();
        if (m->transform().parent()) parent = m->transform().parent()->gameObject()->name();
    }
    nlohmann::json backdrop = nullptr;
    if (auto* colors = stage ? stage->GetComponent<ColorBGWinLose>() : nullptr)
        if (colors->matBackground) {
            const Color c = colors->matBackground->color;
            char hex[8];
            std::snprintf(hex, sizeof hex, "#%02x%02x%02x", unsigned(std::lround(c.r * 255)),
                          unsigned(std::lround(c.g * 255)), unsigned(std::lround(c.b * 255)));
            backdrop = hex;
        }
    nlohmann::json caption = nullptr;
    if (GameObject* banner = Modules::panelTextEffectWinLose.get(); banner && banner->activeSelf())
        if (auto* t = banner->transform().Find("Texts/Caption"))
            caption = t->gameObject()->GetComponent<Text>()->text;
    auto* anim = view->gameObject()->GetComponent<Animator>();
    return {{"shown", stage && stage->activeSelf()},
            {"model", model},
            {"modelClip", clip},
            {"modelParent", parent},
            {"backdrop", backdrop},
            {"banner", caption},
            {"panelState", anim ? nlohmann::json(anim->currentStateName()) : nlohmann::json()}};
}

}  // namespace

// Publishes the built objects through the page's published set, the menu's box pointers and the
// network manager. The listeners keep raw pointers to the dialog components, so those must live as
// long as the buttons that call them.
void OnlineDialogs::Build(GameObject* canvas, PageMainGame* page, PageMainMenu* menu) {
    auto& p = page->published;
    auto* find = BuildFindOpponent(canvas);
    menu->findOpponentsBox = find->gameObject();
    auto* lobby = BuildLobby(canvas);
    auto* room = BuildRoom(canvas);
    lobby->roomBox = room->gameObject();
    menu->networkBox = lobby->gameObject();
    menu->roomBox = room->gameObject();
    // The quick match leads to the lobby for a race with a chosen player.
    TextButton(find->transform().Find("Panel")->gameObject(), "ButtonLobby", {0, -185}, {200, 48},
               "ROOMS", &find->textLobby)
        ->onClick.AddListener([find, lobby] {
            // The search closes before the lobby opens, so the two dialogs do not overlap, and
            // CallStart comes last, once the lobby has been opened.
            find->ButtonCloseBox();
            DeactiveMessageBox::OpenBox(lobby->gameObject());
            lobby->CallStart();
        });
    Image* live = nullptr;
    auto* view = BuildViewEnemy(page->containUIPlay, &live);
    p.panelViewEnemy = view->gameObject();
    // Without a camera on the page's object there is nothing to hang the stage on, and
    // parentResultOnline is left as it was.
    if (auto* main = page->gameObject()->GetComponent<Camera>())
        p.parentResultOnline = BuildResultStage(main, view);
    p.panelTextEffectWinLose = BuildBanner(canvas);
    p.resultOnlineBox = BuildResult(canvas);

    // The race camera: the runner's own view, small, for the other racer. Off outside
    // races.
    auto* camObject = GameObject::Create("CameraRender", &page->transform());
    auto* camera = camObject->AddComponent<Camera>();
    if (auto* main = page->gameObject()->GetComponent<Camera>()) {
        camera->fieldOfView = main->fieldOfView;
        camera->nearClipPlane = main->nearClipPlane;
        camera->farClipPlane = main->farClipPlane;
        camera->clearFlags = main->clearFlags;
    }
    // The negative depth places this camera before those of depth 0 and above in the drawing
    // order.
    camera->depth = -1;
    // Taken after BuildResultStage has removed the result layer from the main mask, so the race
    // picture leaves the result stage out as well.
    if (auto* main = page->gameObject()->GetComponent<Camera>())
        camera->cullingMask = main->cullingMask;
    // 60 by 80 has the same 3:4 shape as the 120 by 160 picture in the opponent panel, so an image
    // of this size fills it at double scale without distortion.
    camera->targetTexture = RenderTexture::Create(60, 80);
    camera->SetEnabled(false);

    auto* net = GameObject::Create("NetworkManager")->AddComponent<NetworkMagnager>();
    net->regions = Regions(Settings::Get("rooms"));
    net->messageFindBox = find->gameObject();
    net->networkBox = lobby->gameObject();
    net->roomBox = room->gameObject();
    net->imageShowLive = live;
    net->cameraRender = camera;
    // The section runs later, whenever a dump is taken, so it asks for the current manager each
    // time and reports null if there is none. The view is captured as a raw pointer and has to
    // outlive the section's use.
    StateDump::AddSection("online", [view]() -> nlohmann::json {
        auto* n = NetworkMagnager::Current();
        if (!n) return nlohmann::json();
        nlohmann::json j = n->ToJson();
        j["resultScreen"] = ResultScreenState(view);
        return j;
    });
}

}  // namespace zarvel
