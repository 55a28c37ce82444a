#include <algorithm>
#include <limits>
#include <string>

#include "UiTestSupport.h"
#include "platform/text/TextStats.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Shadow.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiDrawSystem.h"
#include "platform/ui/UiShapes.h"

namespace zarvel::platform {
namespace {

class Widgets : public UiTest {
protected:
    // A 100 x 100 image at the canvas origin, blended from top to bottom.
    static void MakeGradientBar(GameObject* canvas, Color top, Color bottom) {
        // Centred on (240, 400), the bar has its corners at y 350 and y 450.
        GameObject* go = MakeRect("Bar", canvas, Vec2(0), Vec2(100, 100));
        go->AddComponent<Image>();
        auto* g = go->AddComponent<Gradient>();
        g->colorStart = top;
        g->SetEndColor(bottom);
    }
};

// One screen size in pixels with the scale factor and the canvas size in reference units it must
// give. In each case canvas size times scale is the screen size: 480 x 2.25 = 1080.
struct ScaleCase {
    const char* name;
    int w, h;
    float scale, canvasW, canvasH;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScaleCase. With it a failure shows the case name, not the raw bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class CanvasScaling : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaling, ReferenceAreaFitsAndTheLongerSideGainsRoom) {
    const ScaleCase& c = GetParam();
    // The screen size is set before the canvas exists because the scale factor is read with no
    // frame in between. TearDown puts the size back, so a case leaves nothing behind for the next
    // test.
    Screen::width = c.w;
    Screen::height = c.h;
    GameObject* canvas = MakeCanvas();
    // The expected scale is the smaller of w / 480 and h / 800. For 1080 x 1920 these are 2.25 and
    // 2.4, so 2.25 wins and the height grows to 1920 / 2.25 = 853.3 units. For 1280 x 720 the
    // height decides with 0.9.
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale);
    GameObject* full = MakeFull("Full", canvas);
    // ScreenRect is in pixels and must match the screen, while CanvasRect below gives the same
    // rectangle in reference units.
    UiRect r = full->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.size.x, float(c.w), 0.01);
    EXPECT_NEAR(r.size.y, float(c.h), 0.01);
    UiRect cr = full->GetComponent<RectTransform>()->CanvasRect();
    EXPECT_NEAR(cr.size.x, c.canvasW, 0.01);
    EXPECT_NEAR(cr.size.y, c.canvasH, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Widgets, CanvasScaling,
    ::testing::Values(ScaleCase{"Portrait480x800", 480, 800, 1, 480, 800},
                      ScaleCase{"Portrait960x1600", 960, 1600, 2, 480, 800},
                      ScaleCase{"Portrait1080x1920", 1080, 1920, 2.25f, 480, 1920 / 2.25f},
                      ScaleCase{"Landscape1280x720", 1280, 720, 0.9f, 1280 / 0.9f, 800}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Widgets, AnchorsPivotAndScalePlaceTheRectangle) {
    GameObject* canvas = MakeCanvas();
    GameObject* panel = GameObject::Create("Panel", &canvas->transform());
    auto* rt = panel->AddComponent<RectTransform>();
    // Anchor and pivot are both the top right corner, so that corner lands at (480 - 10, 800 - 20)
    // = (470, 780), and the minimum is one panel size below and to the left: (370, 740).
    rt->Place(Vec2(1, 1), Vec2(-10, -20), Vec2(100, 40), Vec2(1, 1));  // top right corner
    UiRect r = rt->ScreenRect();
    EXPECT_NEAR(r.min.x, 480 - 10 - 100, 0.01);
    EXPECT_NEAR(r.min.y, 800 - 20 - 40, 0.01);
    // A child stretched over the panel with margins, then the panel scaled around its pivot.
    GameObject* inner = GameObject::Create("Inner", &panel->transform());
    auto* irt = inner->AddComponent<RectTransform>();
    // Margins of 5 on each side leave 100 - 10 = 90 of the panel's width.
    irt->Stretch(5, 5, 5, 5);
    EXPECT_NEAR(irt->ScreenRect().size.x, 90, 0.01);
    // Scaling by half keeps the pivot at x = 470. The inner width goes from 90 to 45, and the
    // right margin from 5 to 2.5.
    panel->transform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
    UiRect s = irt->ScreenRect();
    EXPECT_NEAR(s.size.x, 45, 0.01);
    EXPECT_NEAR(s.max().x, 470 - 2.5f, 0.01);  // the pivot corner stays put
}

// A range, the value to set and the value the slider must then hold.
struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float set, expect;
};

void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << c.name;
}
class SliderClamp : public UiTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderClamp, ValueStaysInItsRange) {
    const SliderCase& c = GetParam();
    GameObject* canvas = MakeCanvas();
    auto* s = MakeRect("Slider", canvas, Vec2(0), Vec2(200, 20))->AddComponent<Slider>();
    s->minValue = c.min;
    s->maxValue = c.max;
    s->wholeNumbers = c.whole;
    std::vector<float> seen;
    s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(c.set);
    EXPECT_FLOAT_EQ(s->value(), c.expect);
    // The list may be empty, since a case may ask for the value the slider already holds. When
    // there was a call, the listener must have been given the corrected value, not the raw one.
    if (!seen.empty()) {
        EXPECT_FLOAT_EQ(seen.back(), c.expect);
    }
    s->SetValue(c.set);  // the same value again tells nobody
    // At most one call over both SetValue calls. This matters most for corrected input: setting
    // 150 twice gives 100 both times, so the second is no change.
    EXPECT_LE(seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Widgets, SliderClamp,
                         ::testing::Values(SliderCase{"AboveMax", 0, 100, false, 150, 100},
                                           SliderCase{"BelowMin", 0, 100, false, -5, 0},
                                           SliderCase{"Inside", 10, 20, false, 12.5f, 12.5f},
                                           SliderCase{"WholeNumbers", 0, 10, true, 3.6f, 4},
                                           SliderCase{"NotANumber", 0, 1, false,
                                                      std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(Widgets, SliderFollowsThePointerAndMovesItsFill) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Slider", canvas, Vec2(0), Vec2(200, 20));
    go->AddComponent<Image>();
    auto* s = go->AddComponent<Slider>();
    s->maxValue = 100;
    GameObject* fill = MakeFull("Fill", go);
    s->fillRect = fill->GetComponent<RectTransform>();
    Step();
    // The slider spans x 140 to 340, so x = 290 is (290 - 140) / 200 = 0.75 of the way, or 75 on a
    // range up to 100.
    Press(Vec2(240 + 50, 400));  // three quarters along
    EXPECT_NEAR(s->value(), 75, 0.01);
    // The fill is sized through its right anchor as a fraction of the parent, so the fraction
    // itself is checked here and not a width in pixels.
    EXPECT_NEAR(s->fillRect->anchorMax.x, 0.75f, 1e-4);
    // x = 640 is outside both the slider and the screen. The drag that began on the slider must
    // still drive it, held at the maximum.
    Move(Vec2(240 + 400, 400));  // far past the end
    Release();
    EXPECT_FLOAT_EQ(s->value(), 100);
}

TEST_F(Widgets, FilledImagesCoverTheirShare) {
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect("Bar", canvas, Vec2(0), Vec2(200, 100))->AddComponent<Image>();
    img->type = Image::Type::Filled;
    img->SetFillAmount(0.5f);
    const DrawList& dl = UiDrawSystem::Build();
    float maxX = 0;
    for (auto& v : dl.vertices) maxX = std::max(maxX, v.position.x);
    EXPECT_NEAR(maxX, 240, 0.01);  // half of 140..340

    img->fillMethod = Image::FillMethod::Radial360;
    img->fillOrigin = Image::Origin::Top;
    img->SetFillAmount(0.25f);  // a quarter turn clockwise from the top: the top right quadrant
    const DrawList& radial = UiDrawSystem::Build();
    // More than one triangle is required first; with an empty list the loop below would pass
    // without checking a vertex.
    ASSERT_GT(radial.indices.size(), 3u);
    // The image's centre is (240, 400), so both lower bounds together describe the top right
    // quadrant.
    for (auto& v : radial.vertices) {
        EXPECT_GE(v.position.x, 240 - 0.01f);
        EXPECT_GE(v.position.y, 400 - 0.01f);
    }
    // Amounts above 1 are held at 1, and an amount of 0 must leave no triangles at all.
    img->SetFillAmount(2);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1);
    img->SetFillAmount(0);
    EXPECT_TRUE(UiDrawSystem::Build().indices.empty());
}

TEST_F(Widgets, SlicedImageKeepsItsCornersAtTheirSize) {
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect("Panel", canvas, Vec2(0), Vec2(300, 100))->AddComponent<Image>();
    img->sprite = UiShapes::RoundedRect(12);
    img->type = Image::Type::Sliced;
    const DrawList& dl = UiDrawSystem::Build();
    // Nine slices with four vertices each, none shared between neighbours.
    ASSERT_EQ(dl.vertices.size(), 9u * 4u);
    // The bottom left slice spans the corner radius on screen and the border in the picture.
    const UiVertex& corner0 = dl.vertices[0];
    const UiVertex& corner2 = dl.vertices[2];
    EXPECT_NEAR(corner2.position.x - corner0.position.x, 12, 1e-3);
    EXPECT_NEAR(corner2.position.y - corner0.position.y, 12, 1e-3);
    // The border takes 12 of the picture's 26 pixels: two borders of 12 with 2 between them.
    EXPECT_NEAR(corner2.uv.x - corner0.uv.x, 12.f / 26.f, 1e-5);
    // The texture's v runs against the screen's y, so the subtraction is the other way round from
    // the one for u.
    EXPECT_NEAR(corner0.uv.y - corner2.uv.y, 12.f / 26.f, 1e-5);
    // Filled with a bordered sprite, the bar grows as a shorter sliced shape.
    img->type = Image::Type::Filled;
    // Half of the 300 wide panel, which starts at x = 90, ends at 240. The corners must stay 12
    // wide and not be squeezed to half, which the check on vertices 0 and 2 covers.
    img->SetFillAmount(0.5f);
    const DrawList& bar = UiDrawSystem::Build();
    ASSERT_EQ(bar.vertices.size(), 9u * 4u);
    float right = 0;
    for (auto& v : bar.vertices) right = std::max(right, v.position.x);
    EXPECT_NEAR(right, 90 + 150, 1e-3);
    EXPECT_NEAR(bar.vertices[2].position.x - bar.vertices[0].position.x, 12, 1e-3);
    // The picture itself: clear at the corner, solid in the middle.
    const CpuImage& pic = *img->sprite.texture;
    // Index 3 is the alpha byte. (13, 0) lies on the edge but past the 12 pixel corner, so it is
    // already solid.
    EXPECT_EQ(pic.Pixel(0, 0)[3], 0);
    EXPECT_EQ(pic.Pixel(13, 13)[3], 255);
    EXPECT_EQ(pic.Pixel(13, 0)[3], 255);
}

TEST_F(Widgets, AvatarKeepsItsProportionsAndNativeSize) {
    GameObject* canvas = MakeCanvas();
    auto* img = MakeRect("Avatar", canvas, Vec2(0), Vec2(100, 100))->AddComponent<Image>();
    img->sprite = Sprite(std::make_shared<CpuImage>(60, 80));  // a portrait picture
    img->preserveAspect = true;
    // The 60 x 80 picture fits the 100 x 100 box at min(100 / 60, 100 / 80) = 1.25, giving 75 x
    // 100.
    const DrawList& dl = UiDrawSystem::Build();
    ASSERT_EQ(dl.vertices.size(), 4u);
    EXPECT_NEAR(dl.vertices[2].position.x - dl.vertices[0].position.x, 75, 1e-3);
    EXPECT_NEAR(dl.vertices[2].position.y - dl.vertices[0].position.y, 100, 1e-3);
    img->SetNativeSize();
    EXPECT_EQ(img->gameObject()->GetComponent<RectTransform>()->rect().size, Vec2(60, 80));
}

TEST_F(Widgets, ShadowAndOutlineDrawCopiesBehind) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Badge", canvas, Vec2(0), Vec2(10, 10));
    go->AddComponent<Image>()->color = {1, 1, 1, 0.5f};
    auto* sh = go->AddComponent<Shadow>();
    sh->effectDistance = Vec2(2, -2);
    sh->effectColor = {0, 0, 0, 1};
    const DrawList& dl = UiDrawSystem::Build();
    // Four vertices for the shadow, then four for the image. The shadow must come first in the
    // list to be drawn behind.
    ASSERT_EQ(dl.vertices.size(), 8u);
    EXPECT_EQ(dl.vertices[0].position, dl.vertices[4].position + Vec2(2, -2));
    // The alpha is the effect's 1 times the image's 0.5, so a faded widget also has a faded
    // shadow.
    EXPECT_EQ(dl.vertices[0].color, Vec4(0, 0, 0, 0.5f));  // the widget's own alpha carries over
    EXPECT_EQ(dl.vertices[4].color, Vec4(1, 1, 1, 0.5f));  // the widget itself comes last
    sh->outline = true;
    // An outline draws four copies behind the widget: (4 + 1) x 4 = 20 vertices.
    EXPECT_EQ(UiDrawSystem::Build().vertices.size(), 20u);
}

TEST_F(Widgets, BestFitShrinksTextUntilItFits) {
    GameObject* canvas = MakeCanvas();
    auto* t = MakeRect("Note", canvas, Vec2(0), Vec2(160, 60))->AddComponent<Text>();
    t->text = "Share this game with your friends to unlock Stela for free.";
    t->fontSize = 40;
    t->bestFit = true;
    t->minSize = 8;
    // Asking for the layout is what settles the size, so shownSize is read only after it. The same
    // order is kept for the short text below.
    const auto& lay = t->layout();
    EXPECT_LT(t->shownSize(), 40);
    EXPECT_GE(t->shownSize(), 8);
    // The box is 60 high; half a unit is allowed for rounding.
    EXPECT_LE(lay.size.y, 60.5f);
    EXPECT_FALSE(t->Overflows());
    t->text = "OK";  // a short text keeps the full size
    t->layout();
    EXPECT_FLOAT_EQ(t->shownSize(), 40);
    // Without best fit the long note needs more room than its box.
    t->text = "Share this game with your friends to unlock Stela for free.";
    t->bestFit = false;
    EXPECT_TRUE(t->Overflows());
}

TEST_F(Widgets, HierarchyOrderIsDrawingOrderAndListsAreClipped) {
    GameObject* canvas = MakeCanvas();
    MakeRect("Back", canvas, Vec2(0), Vec2(50, 50))->AddComponent<Image>()->color = {1, 0, 0, 1};
    GameObject* list = MakeRect("List", canvas, Vec2(0, 100), Vec2(100, 100));
    list->AddComponent<ScrollRect>();
    Step();  // the scroll rect adds its mask when it wakes
    MakeFull("Row", list)->AddComponent<Image>()->color = {0, 1, 0, 1};
    const DrawList& dl = UiDrawSystem::Build();
    // A clip rectangle belongs to a whole batch, so the unclipped image and the clipped row cannot
    // share one.
    ASSERT_EQ(dl.batches.size(), 2u);
    EXPECT_EQ(dl.vertices[dl.indices[dl.batches[0].firstIndex]].color, Vec4(1, 0, 0, 1));
    // A clip width of -1 marks a batch that is not clipped.
    EXPECT_EQ(dl.batches[0].clip.z, -1);
    // The list is centred at (240, 500) and 100 x 100, so its clip starts at (190, 450).
    EXPECT_EQ(dl.batches[1].clip, glm::ivec4(190, 450, 100, 100));
}

// A board rebuilt by its page: the old rows' content goes away while the list still shows
// (the page sets the new content only when its rows arrive). The list stands still until
// then, and a slider whose fill is replaced keeps working, instead of either reaching into
// the deleted rectangle on the frames in between.
TEST_F(Widgets, ListsAndSlidersDropRectanglesThatAreDestroyed) {
    GameObject* canvas = MakeCanvas();
    GameObject* list = MakeRect("List", canvas, Vec2(0, 100), Vec2(100, 100));
    auto* scroll = list->AddComponent<ScrollRect>();
    GameObject* rows = MakeRect("Content", list, Vec2(0, 0), Vec2(100, 400));
    scroll->content = rows->GetComponent<RectTransform>();
    GameObject* slider = MakeRect("Slider", canvas, Vec2(0, -200), Vec2(200, 20));
    slider->AddComponent<Image>();
    auto* s = slider->AddComponent<Slider>();
    GameObject* fill = MakeFull("Fill", slider);
    s->fillRect = fill->GetComponent<RectTransform>();
    // The wheel over the list: it glides and measures its content every frame.
    auto wheel = [] {
        Input::BeginFrame();
        Input::PointerMove(Vec2(240, 500));
        Input::Scroll(-1);
        Frame();
    };
    Step();
    wheel();

    GameObject::Destroy(rows);
    GameObject::Destroy(fill);
    wheel();  // deleted at the end of this frame
    EXPECT_EQ(scroll->content, nullptr);
    EXPECT_EQ(s->fillRect, nullptr);
    for (int i = 0; i < 3; ++i) wheel();  // the list and the slider run on without them
    s->SetValue(0.5f);
    EXPECT_FLOAT_EQ(s->value(), 0.5f);

    // A new board and a new fill are taken up as before.
    GameObject* fresh = MakeRect("Content", list, Vec2(0, 0), Vec2(100, 400));
    scroll->content = fresh->GetComponent<RectTransform>();
    GameObject* fill2 = MakeFull("Fill", slider);
    s->fillRect = fill2->GetComponent<RectTransform>();
    s->SetValue(0.25f);
    EXPECT_NEAR(s->fillRect->anchorMax.x, 0.25f, 1e-4);
    Step();
    EXPECT_EQ(scroll->content, fresh->GetComponent<RectTransform>());
}

TEST_F(Widgets, GradientBlendsFromTopToBottom) {
    GameObject* canvas = MakeCanvas();
    MakeGradientBar(canvas, {1, 1, 0, 1}, {0, 0, 1, 1});
    const DrawList& dl = UiDrawSystem::Build();
    ASSERT_EQ(dl.vertices.size(), 4u);
    // The corners are at y 350 and 450, never at 400, so the comparison tells the two ends apart
    // without a tolerance.
    for (auto& v : dl.vertices)
        EXPECT_EQ(v.color, v.position.y > 400 ? Vec4(1, 1, 0, 1) : Vec4(0, 0, 1, 1));
}

TEST_F(Widgets, ClearTrianglesAreLeftOutOfTheDrawList) {
    GameObject* canvas = MakeCanvas();
    // A full-screen touch area: nothing of it can show.
    auto* touch = MakeRect("TouchArea", canvas, Vec2(0), Vec2(480, 800))->AddComponent<Image>();
    touch->color = {0, 0, 0, 0};
    // Clear at the bottom only: both triangles keep a visible corner.
    MakeGradientBar(canvas, {1, 1, 1, 1}, {1, 1, 1, 0});
    // Only the bar's two triangles may remain. One with a single visible corner still shows a
    // fade, so a triangle can be dropped only when all three corners are clear.
    const DrawList& dl = UiDrawSystem::Build();
    ASSERT_EQ(dl.batches.size(), 1u);
    EXPECT_EQ(dl.batches[0].indexCount, 6u);
    ASSERT_EQ(dl.indices.size(), 6u);
    // Dropping triangles must not leave indices that point past the vertices or at the wrong
    // widget. Red tells the widgets apart: 1 in the bar, 0 in the touch area.
    for (uint32_t i : dl.indices) {
        ASSERT_LT(i, dl.vertices.size());
        EXPECT_EQ(dl.vertices[i].color.x, 1);  // the bar's, not the touch area's
    }
}

TEST_F(Widgets, ButtonLooksPressedAndDisabled) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Play", canvas, Vec2(0), Vec2(100, 50));
    auto* img = go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    Step();
    EXPECT_EQ(img->tint, b->normalColor);
    // The button covers x 190 to 290 and y 375 to 425, so (240, 600) below is outside and (250,
    // 400) inside.
    Press(Vec2(240, 400));
    EXPECT_EQ(img->tint, b->pressedColor);
    Move(Vec2(240, 600));  // slid off: a release now would not click
    EXPECT_EQ(img->tint, b->normalColor);
    // The pointer was never released, so sliding back on shows the pressed colour again.
    Move(Vec2(250, 400));
    EXPECT_EQ(img->tint, b->pressedColor);
    Release();
    EXPECT_EQ(img->tint, b->normalColor);
    b->interactable = false;
    // The disabled colour is checked only after another frame, with no pointer event to trigger
    // it.
    Step();
    EXPECT_EQ(img->tint, b->disabledColor);
}

TEST_F(Widgets, TextKeepsItsLayoutUntilSomethingChanges) {
    GameObject* canvas = MakeCanvas();
    auto* t = MakeRect("Label", canvas, Vec2(0), Vec2(300, 60))->AddComponent<Text>();
    t->text = "Rate <color=green>now</color>";
    UiDrawSystem::Build();
    // The counter is read after the first Build, which had to lay the text out. Only differences
    // from here on matter.
    uint64_t layouts = TextStats::layoutCount();
    UiDrawSystem::Build();
    t->color = {1, 0, 0, 1};  // colour is not layout
    const DrawList& dl = UiDrawSystem::Build();
    EXPECT_EQ(TextStats::layoutCount(), layouts);
    // Green must survive because the tag overrides the component's colour. Red proves that the new
    // colour reached the untagged letters although no layout was made.
    bool green = false, red = false;
    for (auto& v : dl.vertices) {
        green |= v.color == Color::FromHex(0x008000).ToVec4();
        red |= v.color == Vec4(1, 0, 0, 1);
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(red);
    t->text = "Rate later";
    UiDrawSystem::Build();
    EXPECT_EQ(TextStats::layoutCount(), layouts + 1);
}

TEST_F(Widgets, InputFieldTakesTypedTextAsPlainText) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Name", canvas, Vec2(0), Vec2(300, 50));
    go->AddComponent<Image>();
    auto* field = go->AddComponent<InputField>();
    field->textComponent = MakeFull("Text", go)->AddComponent<Text>();
    field->placeholder = MakeFull("Placeholder", go)->AddComponent<Text>();
    field->placeholder->text = "Your name";
    field->placeholder->color = {0.5f, 0.5f, 0.5f, 1};
    field->characterLimit = 12;
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
    Step();
    EXPECT_TRUE(field->placeholder->enabled());
    Step();
    Input::TextTyped("ignored");  // not focused yet
    Frame();
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(InputField::anyFocused());
    Tap(Vec2(240, 400));
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(InputField::anyFocused());
    Input::BeginFrame();
    // The tag alone is 11 characters, so B is the twelfth and é no longer fits.
    Input::TextTyped("<color=red>Bé\n");
    Frame();
    EXPECT_EQ(field->text(), "<color=red>B");  // control characters dropped, limit of 12 kept
    // With rich text on, the typed tag would colour the text and vanish from view; the player must
    // see exactly what was typed.
    EXPECT_FALSE(field->textComponent->richText);
    Input::BeginFrame();
    Input::KeyDown(Key::Backspace);
    Frame();
    // The key goes up only after the frame, so the frame sees it held down. Enter below follows
    // the same order.
    Input::KeyUp(Key::Backspace);
    EXPECT_EQ(field->text(), "<color=red>");
    EXPECT_FALSE(field->placeholder->enabled());
    Input::BeginFrame();
    Input::KeyDown(Key::Enter);
    Frame();
    Input::KeyUp(Key::Enter);
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(InputField::anyFocused());
    // Ending the edit must report the final text exactly once, without the newline typed earlier
    // or the character removed by Backspace.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], "<color=red>");
    EXPECT_EQ(field->textComponent->text, "<color=red>");
}

TEST_F(Widgets, PressElsewhereEndsTheEdit) {
    GameObject* canvas = MakeCanvas();
    GameObject* go = MakeRect("Name", canvas, Vec2(0), Vec2(300, 50));
    go->AddComponent<Image>();
    // This field has no text component or placeholder, so the test also covers focus and end of
    // edit without them.
    auto* field = go->AddComponent<InputField>();
    int ends = 0;
    field->onEndEdit.AddListener([&](const std::string&) { ++ends; });
    Step();
    Tap(Vec2(240, 400));
    EXPECT_TRUE(field->isFocused());
    // The field covers x 90 to 390 and y 375 to 425, so this tap misses it and there is no other
    // widget to hit.
    Tap(Vec2(10, 10));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace zarvel::platform
