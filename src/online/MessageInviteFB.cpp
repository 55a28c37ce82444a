/*
 * Shows the invitation dialog, sends the request and pays coins for the invited friends. The
 * dialog closes as soon as the request is sent; the reward is worked out later from the raw reply,
 * touching only Modules.
 */
#include "online/MessageInviteFB.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/social/SocialClient.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using platform::SocialClient;

void MessageInviteFB::StartShowMessage() {
    LocalText::SetA(textTitle, AllLanguages::menuInvite);
    LocalText::SetB(textNote, AllLanguages::menuNoteInvite);
    LocalText::SetA(textButton, AllLanguages::menuButtonInvite);
}

void MessageInviteFB::ButtonInviteClick() {
    if (SocialClient* client = SocialClient::Current())
        client->AppRequest(LocalText::Of(AllLanguages::menuMessageInvite),
                           LocalText::Of(AllLanguages::menuTitleInvite), 100,
                           [](const SocialClient::AppRequestResult& r) {
                               if (!r.error.empty())
                                   platform::Log::Get().info("social: invitation: {}", r.error);
                               RewardInviteFB(r.raw);
                           });
    ButtonCloseClick();
}

void MessageInviteFB::ButtonCloseClick() {
    DeactiveMessageBox::CloseBox(gameObject());
    DeactiveMessageBox::PlayButtonSound();
}

void MessageInviteFB::RewardInviteFB(const std::string& result) {
    auto j = nlohmann::json::parse(result, nullptr, false);
    // The reward depends only on a "to" text in the reply, so an error or cancelled reply without
    // one pays nothing.
    if (!j.is_object() || !j.contains("to") || !j["to"].is_string()) return;
    const std::string to = j["to"].get<std::string>();
    if (to.empty()) return;
    // Recipients are counted by commas: "11,12,13" has two, so n is 3. With a bonus of 50 and 120
    // coins of allowance left, min(150, 120) pays 120 and leaves 0.
    const long long n = std::count(to.begin(), to.end(), ',') + 1;
    // A negative allowance counts as zero, so the reward cannot take coins away.
    const long long allowance = std::max(0, Modules::coinMaxInvite);
    const int reward = int(std::min(n * Modules::coinBonusInvite, allowance));
    Modules::totalCoin += reward;
    Modules::SaveCoin();
    Modules::coinMaxInvite -= reward;
    Modules::SaveCheckInviteFB();
}

}  // namespace zarvel
