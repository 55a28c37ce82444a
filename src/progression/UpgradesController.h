#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// A row of the upgrade list: the next level's price and a bar of the level reached.
class UpgradesController : public platform::Behaviour {
public:
    int codeItem = 0;
    platform::Image* progressBox = nullptr;
    platform::Text* textCost = nullptr;
    platform::Text* textNote = nullptr;
    float maxCost = 256000.0f;

    void Start() override;
    void LoadDataNow();
    // The price as shown: whole numbers in full digits, with no decimals.
    static std::string PriceText(float price);
};

}  // namespace zarvel
