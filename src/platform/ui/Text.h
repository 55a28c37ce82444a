#pragma once
#include <string>

#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace zarvel::platform {

// A text in its rectangle: font, size, colour, alignment, wrapping at the rectangle's
// width, "\n" line breaks and colour mark-up. Text typed by the player or sent by other
// players must be shown with richText off, so its '<' is never read as mark-up.
// The layout is kept until the text, the font or the box changes.
class Text : public Graphic {
public:
    std::string text;
    FontPtr font;  // null: the English heading font
    float fontSize = 24;
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    bool wrap = true;  // off: lines run past the rectangle
    bool richText = true;
    TextDirection direction = TextDirection::Auto;
    float lineSpacing = 1;
    // Shrinks the size (down to minSize, never above fontSize) until the text fits its
    // rectangle: long translations in fixed boxes.
    bool bestFit = false;
    float minSize = 10;

    void SetText(std::string t) { text = std::move(t); }
    // Text typed by the player or received from other players: shown exactly as it is.
    void SetPlainText(std::string t) {
        richText = false;
        text = std::move(t);
    }
    // The layout for the current rectangle and screen scale.
    const TextLayoutResult& layout();
    // The size used by the last layout (below fontSize when best fit shrank it).
    float shownSize() const { return cachedSettings_.fontSize; }
    // Whether the text, as laid out now, needs more room than its rectangle gives.
    bool Overflows();
    // Size the text needs when laid out in a box as wide as its rectangle.
    Vec2 preferredSize() { return layout().size; }

    void Populate(UiMesh& mesh, const Canvas::Node& node) override;

    // The colour a mark-up colour is drawn in beside a text of the given own colour: a light
    // text stands on a dark background, so a dark marked colour is lightened until it reads
    // there (and a light one darkened beside a dark text); others are drawn as marked.
    static Color ReadableMarkup(const Color& marked, const Color& own);

private:
    const TextLayoutResult& LayoutFor(const UiRect& rect, float pixelScale);
    bool cachedBestFit_ = false;
    float cachedMinSize_ = 0, cachedMaxSize_ = 0;
    std::string cachedText_;
    TextLayoutSettings cachedSettings_;
    bool cached_ = false;
    TextLayoutResult layout_;
};

}  // namespace zarvel::platform
