/*
 * Builds whole pages, draws them on the CPU and saves them as PNG files, so that text, shapes and
 * animation can be judged without a graphics device. Each test lays out its widgets, turns them
 * into a draw list with UiDrawSystem::Build, and hands that to SoftRaster with the current screen
 * size. The checks are coarse: glyphs missing from the fonts, counts of pixels that differ from
 * the picture's corner, line counts and a few sampled colours. The pictures are meant for the eye
 * and are not compared with stored ones.
 */
#include <filesystem>

#include "SoftRaster.h"
#include "UiTestSupport.h"
#include "platform/text/FontLibrary.h"
#include "platform/text/TextStats.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawSystem.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {
namespace {

// The language number picks the font set through FontLibrary::ForLanguage, so it must match the
// script of the text. The text may carry colour tags.
struct Line {
    int language;
    const char* text;
};

// The position in this table is the row number printed when a row fails, and the table order is
// the order down the page.
const Line kLines[] = {
    {0, "Wait a moment... <color=lime>Tap to play</color>"},
    {1, "Подождите минутку... <color=orange>Побежали!</color>"},
    {6, "انتظر لحظة <color=green>انقر للعب</color>"},
    {7, "ちょっと 待って... タップして 再生する"},
    {8, "잠시 기다립니다... 재생하려면 탭하세요"},
    {9, "稍等片刻... 点击播放"},
    {10, "Chờ giây lát... <color=#ffd040>Táp để chơi</color>"},
};

// Draws a page of texts in seven scripts with a filled bar and a countdown ring, checks
// that every text left ink on its own strip, and saves the picture for a look.
TEST_F(UiTest, PageInSevenScriptsDrawsEveryText) {
    GameObject* canvas = MakeCanvas();
    auto* bg = MakeFull("Background", canvas)->AddComponent<Image>();
    bg->color = Color::FromHex(0x1b2433);
    auto* grad = bg->gameObject()->AddComponent<Gradient>();
    grad->colorStart = Color::FromHex(0x3a5f8f);
    grad->colorEnd = Color::FromHex(0x101522);
    // This is a running total for the whole process, so it is read before any text is made and
    // compared after drawing. Any rise means a character had no glyph in its font.
    uint64_t notdef = TextStats::notdefCount();
    std::vector<GameObject*> rows;
    // Rows are 60 tall and 70 apart, which leaves 10 units between strips. Seven of them run from
    // 330 down to -90, above the track at -200.
    float y = 330;
    for (const Line& l : kLines) {
        GameObject* row = MakeRect("Row", canvas, Vec2(0, y), Vec2(440, 60));
        auto* t = row->AddComponent<Text>();
        t->text = l.text;
        t->font = FontLibrary::ForLanguage(l.language).headings;
        t->fontSize = 26;
        t->alignH = TextAlignH::Center;
        t->alignV = TextAlignV::Middle;
        auto* outline = row->AddComponent<Shadow>();
        // With this flag the Shadow component draws an outline around the glyphs in place of a
        // single offset copy.
        outline->outline = true;
        outline->effectDistance = Vec2(1.2f, 1.2f);
        rows.push_back(row);
        y -= 70;
    }
    // The track is 8 units larger than the bar in both directions, which leaves a rim of 4 all
    // round. Each corner radius is half the height, 16 and 12, so both have round ends.
    auto* track = MakeRect("Track", canvas, Vec2(0, -200), Vec2(368, 32))->AddComponent<Image>();
    track->sprite = UiShapes::RoundedRect(16);
    track->type = Image::Type::Sliced;
    track->color = {0, 0, 0, 0.45f};
    auto* bar = MakeRect("Bar", track->gameObject(), Vec2(0), Vec2(360, 24))->AddComponent<Image>();
    bar->sprite = UiShapes::RoundedRect(12);
    bar->type = Image::Type::Filled;
    bar->SetFillAmount(0.65f);
    // The colour is blended with the same 0.65 as the fill, so it tells the progress as well.
    // Change the two together.
    bar->color = Color::Lerp(Color::FromHex(0xff5a36), Color::FromHex(0x36ff8a), 0.65f);
    auto* ring = MakeRect("Ring", canvas, Vec2(0, -300), Vec2(120, 120))->AddComponent<Image>();
    ring->sprite = UiShapes::Circle(120);
    ring->type = Image::Type::Filled;
    // The fill sweeps round from the top; 0.7 of a full turn is 252 degrees.
    ring->fillMethod = Image::FillMethod::Radial360;
    ring->fillOrigin = Image::Origin::Top;
    ring->SetFillAmount(0.7f);
    ring->color = Color::FromHex(0xffc400);

    // The draw list is built once the whole page stands, because it is a picture of the widgets at
    // this moment.
    CpuImage img = SoftRaster::Draw(UiDrawSystem::Build(), Screen::width, Screen::height);
    EXPECT_EQ(TextStats::notdefCount(), notdef);
    for (size_t i = 0; i < rows.size(); ++i) {
        // ScreenRect is in pixels with y upwards, the same coordinates CountInk takes.
        UiRect r = rows[i]->GetComponent<RectTransform>()->ScreenRect();
        int ink =
            SoftRaster::CountInk(img, int(r.min.x), int(r.min.y), int(r.max().x), int(r.max().y));
        EXPECT_GT(ink, 300) << "row " << i << " looks blank";
    }
    // WritePng does not create folders, so the folder must exist first; an existing one is no
    // error. The macro has to be a string literal, since the file name is joined to it at compile
    // time.
    std::filesystem::create_directories(ZARVEL_UI_SNAPSHOT_DIR);
    EXPECT_TRUE(SoftRaster::WritePng(img, ZARVEL_UI_SNAPSHOT_DIR "/page-seven-scripts.png"));
}

}  // namespace
}  // namespace zarvel::platform

namespace zarvel::platform {
namespace {

// Notes wrapped in their boxes on a phone-sized screen: Arabic right-aligned, Japanese
// broken between characters, Vietnamese with its stacked marks.
TEST_F(UiTest, WrappedNotesOnAPhoneScreen) {
    Screen::width = 720;
    Screen::height = 1280;
    GameObject* canvas = MakeCanvas();
    MakeFull("Background", canvas)->AddComponent<Image>()->color = Color::FromHex(0xf4efe6);
    struct Note {
        int language;
        TextAlignH align;
        const char* text;
    };
    // Each note pairs a script with its own alignment, so wrapping is tried with right, left and
    // centred lines.
    const Note notes[] = {
        {6, TextAlignH::Right, "يمكنك أن تكون أفضل! عجلوا ووضع مهاراتك في الاختبار! انقر للعب"},
        {7, TextAlignH::Left,
         "あなたは最高になることができます！急いでテストにあなたのスキルを入れてください！"},
        {10, TextAlignH::Center,
         "Bạn có thể là người chơi tốt nhất! Hãy quay lại và <color=#d04010>trải nghiệm</color>!"},
    };
    std::vector<GameObject*> boxes;
    // The boxes are 150 tall and 200 apart, at 250, 50 and -150, so a gap of 50 keeps their pixel
    // counts separate.
    float y = 250;
    for (const Note& n : notes) {
        GameObject* box = MakeRect("Note", canvas, Vec2(0, y), Vec2(300, 150));
        auto* t = box->AddComponent<Text>();
        t->text = n.text;
        t->font = FontLibrary::ForLanguage(n.language).notes;
        t->fontSize = 22;
        t->alignH = n.align;
        t->color = Color::FromHex(0x202020);
        boxes.push_back(box);
        y -= 200;
    }
    CpuImage img = SoftRaster::Draw(UiDrawSystem::Build(), Screen::width, Screen::height);
    for (GameObject* box : boxes) {
        const auto& lay = box->GetComponent<Text>()->layout();
        // Two lines or more prove that the text was wrapped, as none of the notes contains a line
        // break.
        EXPECT_GE(lay.lines.size(), 2u);
        // This count belongs to the one layout, unlike the running total in TextStats, so it needs
        // no value taken beforehand.
        EXPECT_EQ(lay.notdefCount, 0);
        UiRect r = box->GetComponent<RectTransform>()->ScreenRect();
        EXPECT_GT(
            SoftRaster::CountInk(img, int(r.min.x), int(r.min.y), int(r.max().x), int(r.max().y)),
            500);
    }
    std::filesystem::create_directories(ZARVEL_UI_SNAPSHOT_DIR);
    EXPECT_TRUE(SoftRaster::WritePng(img, ZARVEL_UI_SNAPSHOT_DIR "/wrapped-notes.png"));
}

}  // namespace
}  // namespace zarvel::platform

#include "platform/anim/Animator.h"

namespace zarvel::platform {
namespace {

// A loading page: title, progress bar, caption, and the transition panel closing over it.
TEST_F(UiTest, TransitionPanelCoversTheLoadingPage) {
    GameObject* canvas = MakeCanvas();
    auto* bg = MakeFull("Background", canvas)->AddComponent<Image>();
    auto* grad = bg->gameObject()->AddComponent<Gradient>();
    grad->colorStart = Color::FromHex(0x2b6cb0);
    grad->colorEnd = Color::FromHex(0x0b1a33);
    auto* title = MakeRect("Title", canvas, Vec2(0, 200), Vec2(440, 120))->AddComponent<Text>();
    title->text = "Zarvel";
    title->fontSize = 72;
    title->alignH = TextAlignH::Center;
    title->alignV = TextAlignV::Middle;
    // Without the outline flag this is a plain drop shadow, 3 units to the right and 4 down, as y
    // grows upwards.
    title->gameObject()->AddComponent<Shadow>()->effectDistance = Vec2(3, -4);
    auto* track = MakeRect("Track", canvas, Vec2(0, -220), Vec2(368, 28))->AddComponent<Image>();
    track->sprite = UiShapes::RoundedRect(14);
    track->type = Image::Type::Sliced;
    track->color = {0, 0, 0, 0.35f};
    auto* bar = MakeRect("Bar", track->gameObject(), Vec2(0), Vec2(360, 20))->AddComponent<Image>();
    bar->sprite = UiShapes::RoundedRect(10);
    bar->type = Image::Type::Filled;
    bar->SetFillAmount(0.8f);
    bar->color = Color::Lerp(Color::FromHex(0xffb020), Color::FromHex(0x40e080), 0.8f);
    auto* caption = MakeRect("Caption", canvas, Vec2(0, -270), Vec2(440, 40))->AddComponent<Text>();
    caption->text = "ちょっと 待って...";
    caption->font = FontLibrary::ForLanguage(7).notes;
    caption->alignH = TextAlignH::Center;

    // Made last among the canvas children, so that it is drawn over the page.
    GameObject* panel = MakeFull("EffectPanel", canvas);
    const Color shutterColor = Color::FromHex(0x111820);
    // Each half is anchored to its own half of the panel with the pivot on the outer edge. Scaling
    // in y therefore grows Top downwards and Bottom upwards until they meet in the middle.
    for (const char* name : {"Top", "Bottom"}) {
        GameObject* s = MakeFull(name, panel);
        auto* rt = s->GetComponent<RectTransform>();
        bool top = name[0] == 'T';
        rt->anchorMin = Vec2(0, top ? 0.5f : 0);
        rt->anchorMax = Vec2(1, top ? 1 : 0.5f);
        rt->pivot = Vec2(0.5f, top ? 1 : 0);
        s->AddComponent<Image>()->color = shutterColor;
    }
    auto* animator = panel->AddComponent<Animator>();
    animator->controller = AnimatorController::TransitionPanel();
    // No trigger is set yet, so this frame puts the panel in its resting pose, in which the page
    // is visible.
    Step();
    CpuImage open = SoftRaster::Draw(UiDrawSystem::Build(), Screen::width, Screen::height);
    EXPECT_GT(SoftRaster::CountInk(open, 0, 350, 480, 450), 1000);  // the page shows through

    animator->SetTrigger("TriClose");
    // A quarter of a second into closing. This picture is saved for a look and has no check of its
    // own.
    for (int i = 0; i < 15; ++i) Step();
    CpuImage half = SoftRaster::Draw(UiDrawSystem::Build(), Screen::width, Screen::height);
    // Together with the 15 steps before, this makes 75, or one and a quarter seconds, enough for
    // the halves to have met.
    for (int i = 0; i < 60; ++i) Step();
    CpuImage closed = SoftRaster::Draw(UiDrawSystem::Build(), Screen::width, Screen::height);
    // Samples the middle column near the top, at the seam and near the bottom. Image row 400 is
    // screen y 399, the uppermost row of the lower half, where a gap would show.
    for (int y : {5, 400, 795}) {
        const uint8_t* p = closed.Pixel(240, y);
        // Red and blue are compared with the shutter colour 0x111820; the margin of 2 absorbs
        // rounding in the blend.
        EXPECT_NEAR(p[0], 0x11, 2) << "row " << y;
        EXPECT_NEAR(p[2], 0x20, 2) << "row " << y;
    }
    std::filesystem::create_directories(ZARVEL_UI_SNAPSHOT_DIR);
    EXPECT_TRUE(SoftRaster::WritePng(open, ZARVEL_UI_SNAPSHOT_DIR "/loading-open.png"));
    EXPECT_TRUE(SoftRaster::WritePng(half, ZARVEL_UI_SNAPSHOT_DIR "/loading-closing.png"));
}

}  // namespace
}  // namespace zarvel::platform
