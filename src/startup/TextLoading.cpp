#include "startup/TextLoading.h"

#include "lang/AllLanguages.h"
#include "platform/ui/Text.h"
#include "state/Modules.h"

namespace zarvel {

void TextLoading::CallStart() {
    originText = AllLanguages::topLoading[size_t(Modules::indexLanguage)];
    CancelInvoke(&TextLoading::UpdateText);
    numDots = 0;
    Invoke(&TextLoading::UpdateText, 0.25);
}

void TextLoading::UpdateText() {
    if (++numDots > 3) numDots = 0;
    if (textLoading) textLoading->SetText(originText + std::string(size_t(numDots), '.'));
    Invoke(&TextLoading::UpdateText, 1.0);
}

}  // namespace zarvel
