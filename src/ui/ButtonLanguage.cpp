/*
 * Passes the language index to every MessageListLanguage on the box, or does nothing without a
 * box.
 */
#include "ui/ButtonLanguage.h"

#include "platform/core/GameObject.h"
#include "ui/MessageListLanguage.h"

namespace zarvel {

void ButtonLanguage::ClickButton() {
    if (!listLanguageBox) return;
    for (auto* list : listLanguageBox->GetComponents<MessageListLanguage>())
        list->ChangeLanguage(indexLang);
}

}  // namespace zarvel
