#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// A row of single-use goods in the shop: its status line says how many are owned.
class BuyItemController : public platform::Behaviour {
public:
    int codeItem = 2;
    platform::Text* textTotal = nullptr;

    void Start() override { LoadDataNow(); }
    void LoadDataNow();
    // The row's normal status line: "Total: N", or "Use right after purchase" for the box.
    static std::string TotalText(int codeItem);
};

}  // namespace zarvel
