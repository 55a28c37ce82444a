#include "progression/MessageConfirmBuy.h"

#include <string>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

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

void MessageConfirmBuy::Awake() {
    all_.push_back(this);
}

void MessageConfirmBuy::OnDestroy() {
    std::erase(all_, this);
}

MessageConfirmBuy* MessageConfirmBuy::Open() {
    for (auto* box : all_)
        if (box->asking_ && box->gameObject()->activeInHierarchy()) return box;
    return nullptr;
}

}  // namespace zarvel
