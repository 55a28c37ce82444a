#include "progression/MessageConfirmBuy.h"

#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"
#include "ui/BackKey.h"

namespace zarvel {

using namespace platform;

void MessageConfirmBuy::Ask(int price, std::function<void()> buy) {
    if (price < minPriceAsk || Modules::totalCoin < price || !buy) {
        if (buy) buy();
        return;
    }
    buy_ = std::move(buy);
    LocalText::SetA(textTitle, AllLanguages::shopConfirmBuy);
    LocalText::SetValueA(textPrice, std::to_string(price));
    LocalText::SetA(textYes, AllLanguages::shopButtonBuy);
    LocalText::SetA(textNo, AllLanguages::menuCancel);
    asking_ = true;
    DeactiveMessageBox::OpenBox(gameObject());
}

void MessageConfirmBuy::ButtonYesClick() {
    auto buy = std::move(buy_);
    buy_ = nullptr;
    Close();
    if (buy) buy();
}

void MessageConfirmBuy::ButtonNoClick() {
    buy_ = nullptr;
    DeactiveMessageBox::PlayButtonSound();
    Close();
}

void MessageConfirmBuy::Close() {
    asking_ = false;
    DeactiveMessageBox::CloseBox(gameObject());
}

void MessageConfirmBuy::Update() {
    if (!asking_ || !BackKey::Pressed()) return;
    BackKey::Take();
    ButtonNoClick();
}

void MessageConfirmBuy::Awake() {
    current_ = this;
}

void MessageConfirmBuy::OnDestroy() {
    if (current_ == this) current_ = nullptr;
}

bool MessageConfirmBuy::AnyOpen() {
    return current_ && current_->gameObject()->activeInHierarchy();
}

}  // namespace zarvel
