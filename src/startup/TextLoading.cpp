/*
 * Animates the loading caption: CallStart takes the translated word, and UpdateText adds the dots
 * and schedules itself again.
 */
#include "startup/TextLoading.h"

#include "lang/AllLanguages.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

TextLoading::TextLoading() {
    RegisterMethod("UpdateText", [this] { UpdateText(); });
}

void TextLoading::CallStart() {
    originText = AllLanguages::topLoading[size_t(Modules::indexLanguage)];
    // Without this, a second CallStart would leave two timers stepping the dots.
    CancelInvoke("UpdateText");
    numDots = 0;
    Invoke("UpdateText", 0.25);
}

void TextLoading::UpdateText() {
    if (++numDots > 3) numDots = 0;
    if (textLoading) textLoading->SetText(originText + std::string(size_t(numDots), '.'));
    Invoke("UpdateText", 1.0);
}

}  // namespace zarvel
