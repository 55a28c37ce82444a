#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel {

// A hoverboard template: its code, its price and its description in the text tables.
class SkisController : public platform::Behaviour {
public:
    std::string idSkis = "001";
    float costSkis = 0;
    int noteSkis = 0;
    platform::GameObject* iconSale = nullptr;
};

}  // namespace zarvel
