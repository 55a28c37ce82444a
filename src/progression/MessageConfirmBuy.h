#pragma once
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// Asks before a costly purchase: the price in coins, BUY or Cancel. Cheap goods, and
// presses the coins cannot pay for, go straight on to the buy button's own handling.
class MessageConfirmBuy : public platform::Behaviour {
public:
    platform::Text* textTitle = nullptr;
    platform::Text* textPrice = nullptr;
    platform::Text* textYes = nullptr;
    platform::Text* textNo = nullptr;
    int minPriceAsk = 10000;  // purchases from this price on are asked for

    // The press of a buy button showing this price: buys at once, or opens the dialog and
    // buys on its BUY.
    void Ask(int price, std::function<void()> buy);
    void ButtonYesClick();
    void ButtonNoClick();
    void Awake() override;
    void OnDestroy() override;
    // The dialog that is asking, if one is (the page's back key cancels it then).
    static MessageConfirmBuy* Open();

private:
    std::function<void()> buy_;
    bool asking_ = false;
    static inline std::vector<MessageConfirmBuy*> all_;
    void Close();
};

}  // namespace zarvel
