#pragma once
#include <string>

#include "platform/core/Behaviour.h"

namespace zarvel::platform {
class Text;
}

namespace zarvel {

// The invite dialog of the main page: each friend who comes through the invitation pays
// Modules::coinBonusInvite coins, up to what is left of today's allowance.
class MessageInviteFB : public platform::Behaviour {
public:
    platform::Text *textTitle = nullptr, *textNote = nullptr, *textButton = nullptr;

    void StartShowMessage();
    void ButtonInviteClick();
    void ButtonCloseClick();
    // The invitation's answer: {"request":"<id>","to":"id1,id2"}.
    static void RewardInviteFB(const std::string& result);
};

}  // namespace zarvel
