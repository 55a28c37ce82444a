// The layout check on small interfaces made for it: each kind of fault is found and named
// by its paths, and a clean layout gives nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/LayoutCheck.h"
#include "scenes/UiBuilder.h"
#include "state/DeactiveMessageBox.h"

namespace zarvel::test {
namespace {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

class LayoutCheckTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = UiBuilder::Canvas("Canvas");
    }
    platform::Text* Words(GameObject* parent, const std::string& name, Vec2 at, Vec2 size,
                          const std::string& text, Color color = Color{1, 1, 1, 1}) {
        return UiBuilder::Label(UiBuilder::Rect(name, parent, at, size), text, 24, color);
    }
    GameObject* Box(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, Color color) {
        auto* go = UiBuilder::Rect(name, parent, at, size);
        UiBuilder::RoundedImage(go, 8, color);
        return go;
    }
    GameObject* ButtonAt(GameObject* parent, const std::string& name, Vec2 at, Vec2 size) {
        auto* go = Box(parent, name, at, size, Color::FromHex(0x38b000));
        go->AddComponent<platform::Button>();
        Words(go, "Text", {0, 0}, size, "OK");
        return go;
    }
    // A dialog: its own layer with a dark panel.
    GameObject* Dialog(GameObject** panel) {
        auto* box = UiBuilder::Full("Box", canvas);
        box->AddComponent<DeactiveMessageBox>();
        *panel = Box(box, "Panel", {0, 0}, {300, 300}, Color::FromHex(0x1d3557));
        return box;
    }
    static bool Has(const std::string& kind, const std::string& a) {
        const auto found = LayoutCheck::Find();
        return std::any_of(found.begin(), found.end(), [&](const LayoutCheck::Problem& p) {
            return p.kind == kind && p.a.find(a) != std::string::npos;
        });
    }
    GameObject* canvas = nullptr;
};

TEST_F(LayoutCheckTest, ACleanDialogHasNothingToReport) {
    GameObject* panel = nullptr;
    Dialog(&panel);
    Words(panel, "TextTitle", {-30, 110}, {200, 50}, "TITLE");
    ButtonAt(panel, "ButtonClose", {120, 120}, {44, 44});
    ButtonAt(panel, "ButtonYes", {-70, -100}, {120, 60});
    ButtonAt(panel, "ButtonNo", {70, -100}, {120, 60});
    Frames();
    for (const auto& p : LayoutCheck::Find()) ADD_FAILURE() << p.kind << " " << p.a << " " << p.b;
}

TEST_F(LayoutCheckTest, EachFaultIsFoundByItsKind) {
    GameObject* panel = nullptr;
    Dialog(&panel);
    Words(panel, "TextTitle", {0, 110}, {280, 50}, "A LONG TITLE OF A DIALOG");
    ButtonAt(panel, "ButtonClose", {120, 110}, {44, 44});  // under the title's end
    ButtonAt(panel, "ButtonShare", {0, -160}, {200, 50});  // hangs below the panel
    ButtonAt(panel, "ButtonA", {-60, 20}, {140, 60});
    ButtonAt(panel, "ButtonB", {40, 20}, {140, 60});  // over its neighbour
    Words(panel, "TextOne", {0, -60}, {260, 40}, "FIRST WORDS");
    Words(panel, "TextTwo", {10, -66}, {260, 40}, "SECOND WORDS");  // over the first
    UiBuilder::Rect("IconItem", panel, {-120, -110}, {40, 40})->AddComponent<platform::Image>();
    Frames();
    EXPECT_TRUE(Has("textIntoButton", "/Box/Panel/TextTitle"));
    EXPECT_TRUE(Has("outsidePanel", "/Box/Panel/ButtonShare"));
    EXPECT_TRUE(Has("boxesOverlap", "/Box/Panel/ButtonA"));
    EXPECT_TRUE(Has("textOverText", "/Box/Panel/TextOne"));
    EXPECT_TRUE(Has("blankPicture", "/Box/Panel/IconItem"));
}

// A dark marked word beside white text on a dark panel is drawn lighter, so it reads; the
// check measures the colour as drawn.
TEST_F(LayoutCheckTest, MarkedWordsKeepTheirContrastOnTheirPanel) {
    GameObject* panel = nullptr;
    Dialog(&panel);
    Words(panel, "TextNote", {0, 0}, {280, 60}, "free <color=green>BOARD</color>");
    Frames();
    EXPECT_FALSE(Has("lowContrast", "/Box/Panel/TextNote"));
    const Color drawn = platform::Text::ReadableMarkup(Color::FromHex(0x008000), Color{1, 1, 1, 1});
    EXPECT_GT(drawn.g, 0.6f) << "lightened";
    EXPECT_GT(drawn.g, drawn.r) << "still green";
    // Beside dark text (on a light panel) a light marked colour is darkened instead.
    const Color dark = platform::Text::ReadableMarkup(Color::FromHex(0x00ff00), Color{0, 0, 0, 1});
    EXPECT_LT(dark.g, 0.5f);
    // Mid-tone text leaves the marked colour as it is.
    const Color kept =
        platform::Text::ReadableMarkup(Color::FromHex(0x008000), Color{0.5f, 0.5f, 0.5f, 1});
    EXPECT_FLOAT_EQ(kept.g, Color::FromHex(0x008000).g);
    // A faint word in a dialog is still reported where the text's own colour cannot help.
    Words(panel, "TextFaint", {0, 80}, {280, 40}, "<color=navy>deep</color> words",
          Color{0.5f, 0.5f, 0.5f, 1});
    Frames();
    EXPECT_TRUE(Has("lowContrast", "/Box/Panel/TextFaint"));
}

TEST_F(LayoutCheckTest, TitlesAreNarrowedClearOfTheirCloseButtons) {
    GameObject* panel = nullptr;
    Dialog(&panel);
    Words(panel, "TextTitle", {0, 110}, {280, 50}, "A LONG TITLE OF A DIALOG")->bestFit = true;
    ButtonAt(panel, "ButtonClose", {120, 110}, {44, 44});
    UiBuilder::ClearTitlesOfCloseButtons(canvas);
    Frames();
    EXPECT_FALSE(Has("textIntoButton", "/Box/Panel/TextTitle"));
}

}  // namespace
}  // namespace zarvel::test
