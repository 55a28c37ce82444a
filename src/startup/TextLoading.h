#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The "Loading" caption whose dots count 1, 2, 3, none, one step a second.
class TextLoading : public platform::Behaviour {
public:
    platform::Text* textLoading = nullptr;
    std::string originText = "Loading";
    int numDots = 0;

    void CallStart();
    void UpdateText();
};

}  // namespace zarvel
