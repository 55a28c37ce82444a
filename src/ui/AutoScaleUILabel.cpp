/*
 * Measures the margin between background and text once at the start, then sets both widths anew at
 * every update.
 */
#include "ui/AutoScaleUILabel.h"

#include "platform/core/GameObject.h"
#include "platform/text/Utf8.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace zarvel {

using namespace platform;

void AutoScaleUILabel::Start() {
    if (!text) text = gameObject()->GetComponent<Text>();
    auto* own = text ? text->gameObject()->GetComponent<RectTransform>() : nullptr;
    // Must be taken before the first Update overwrites these widths.
    if (background && own) margin_ = background->sizeDelta.x - own->sizeDelta.x;
}

void AutoScaleUILabel::Update() {
    if (!background || !text) return;
    // Characters, not bytes: a Japanese label grows as much as an English one.
    const float width = widthStart + float(Utf8::Decode(text->text).size()) * widthPerUnit;
    // With the default settings, five characters give 100 + 5 * 7 = 135.
    background->sizeDelta.x = width;
    if (auto* own = text->gameObject()->GetComponent<RectTransform>())
        own->sizeDelta.x = width - margin_;
}

}  // namespace zarvel
