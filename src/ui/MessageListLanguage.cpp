/*
 * Builds the language rows and applies the chosen language. StartShowMessage clears the rows left
 * from the last opening, then fills one for each supported language, reusing the "Item" row for
 * the first. ChangeLanguage stores the choice before it refreshes the settings, pause and main
 * menu texts, then closes the list.
 */
#include "ui/MessageListLanguage.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Prefab.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/BackKey.h"
#include "ui/ButtonLanguage.h"
#include "ui/MessagePauseGame.h"
#include "ui/MessageSetting.h"
#include "ui/PageMainMenu.h"

namespace zarvel {

using namespace platform;

void MessageListLanguage::Update() {
    if (!BackKey::Pressed()) return;
    // Consumes the key press, so it is handled here once.
    BackKey::Take();
    CloseListLanguage();
}

void MessageListLanguage::StartShowMessage() {
    LocalText::SetA(textTitle, AllLanguages::menuLanguage);
    if (!contentList) return;
    GameObject* item = nullptr;
    std::vector<GameObject*> old;
    for (Transform* child : contentList->transform().children()) {
        GameObject* go = child->gameObject();
        if (go->IsDestroyed()) continue;
        // The first live "Item" stays as the first row; the other children are collected and
        // destroyed after the loop, so the child list isn't changed while it is being walked.
        if (!item && go->name() == "Item")
            item = go;
        else
            old.push_back(go);
    }
    for (GameObject* go : old) GameObject::Destroy(go);
    if (!item) return;
    bool first = true;
    for (size_t i = 0; i < AllLanguages::listLanguage.size(); ++i) {
        // A language beyond the end of listSupport counts as supported.
        if (i < AllLanguages::listSupport.size() && !AllLanguages::listSupport[i]) continue;
        GameObject* row = item;
        if (!first) {
            // Without a template the list ends after its first row.
            if (!itemTemplate || !*itemTemplate) break;
            row = itemTemplate->Build(&contentList->transform());
            // Each row its own name, so a path reaches it.
            row->SetName("Item" + AllLanguages::listLangShort[i]);
        }
        first = false;
        // The row gets the language's index, not its place on screen: if language 1 is
        // unsupported, the second row carries 2.
        FillRow(row, int(i));
    }
}

void MessageListLanguage::FillRow(GameObject* row, int index) {
    const size_t i = size_t(index);
    // Parts are found by child name, and a missing one is skipped.
    if (auto* avatar = row->transform().Find("Avatar"))
        if (auto* image = avatar->gameObject()->GetComponent<Image>();
            image && i < AllLanguages::listIconLang.size() && AllLanguages::listIconLang[i])
            image->sprite = *AllLanguages::listIconLang[i];
    if (auto* name = row->transform().Find("Name"))
        if (auto* text = name->gameObject()->GetComponent<Text>()) {
            // Each name in its own language's font, whatever the current language.
            if (i < AllLanguages::listFontLangA.size() && AllLanguages::listFontLangA[i])
                text->font = AllLanguages::listFontLangA[i];
            text->SetText(AllLanguages::listLanguage[i]);
        }
    if (auto* button = row->GetComponent<ButtonLanguage>()) {
        button->indexLang = index;
        button->listLanguageBox = gameObject();
    }
}

void MessageListLanguage::ChangeLanguage(int indexLang) {
    if (indexLang < 0 || size_t(indexLang) >= AllLanguages::listLanguage.size()) return;
    // Must come before the refreshes below, since the settings dialog picks its flag and text
    // direction from this index.
    Modules::indexLanguage = indexLang;
    Modules::SaveSettingValue();
    // Called here to redraw the texts; it doesn't open the dialog.
    if (settingBox)
        if (auto* setting = settingBox->GetComponent<MessageSetting>()) setting->StartShowMessage();
    if (pauseBox)
        if (auto* pause = pauseBox->GetComponent<MessagePauseGame>()) pause->UpdateLanguages();
    if (pageMainMenu) pageMainMenu->ChangeAllLanguage();
    CloseListLanguage();
}

void MessageListLanguage::CloseListLanguage() {
    DeactiveMessageBox::CloseBox(gameObject());
    DeactiveMessageBox::PlayButtonSound();
}

}  // namespace zarvel
