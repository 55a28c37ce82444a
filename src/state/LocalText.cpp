/*
 * Puts translated words and the matching font into text objects. The language is read from
 * Modules::indexLanguage at each call, so texts already shown change only when they are set again.
 */
#include "state/LocalText.h"

#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {
size_t Index() {
    return Modules::indexLanguage >= 0 ? size_t(Modules::indexLanguage) : 0;
}
void SetFont(Text* text, const std::vector<std::shared_ptr<Font>>& fonts) {
    // When the language has no font, the text keeps the one it has.
    if (text && Index() < fonts.size() && fonts[Index()]) text->font = fonts[Index()];
}
}  // namespace

const std::string& LocalText::Of(const TextList& list) {
    // A list too short for the language falls back to its first entry, so it must not be empty:
    // front() would be undefined.
    return Index() < list.size() ? list[Index()] : list.front();
}

void LocalText::SetA(Text* text, const TextList& list) {
    if (!text) return;
    FontA(text);
    text->SetText(Of(list));
}

void LocalText::SetB(Text* text, const TextList& list) {
    if (!text) return;
    FontB(text);
    text->SetText(Of(list));
}

void LocalText::FontA(Text* text) {
    SetFont(text, AllLanguages::listFontLangA);
}

void LocalText::FontB(Text* text) {
    SetFont(text, AllLanguages::listFontLangB);
}

void LocalText::SetValueA(Text* text, const std::string& value) {
    if (!text) return;
    FontA(text);
    text->SetText(value);
}

}  // namespace zarvel
