#include <algorithm>
#include <charconv>

#include "platform/social/SocialClient.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using platform::SocialClient;

namespace {

// A float as the game prints it by default: the shortest digits that read back the same,
// never in exponent form (1200, 1234.5).
std::string FloatText(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

bool Modules::CheckReceivedFB() {
    return std::find(listHeroUnlock.begin(), listHeroUnlock.end(), codeHeroReward) !=
           listHeroUnlock.end();
}

void Modules::ClickShareFB() {
    SocialClient* client = SocialClient::Current();
    const std::string description = LocalText::Of(AllLanguages::menuInforDetail) + ". " +
                                    LocalText::Of(AllLanguages::menuInforStart) + " " +
                                    FloatText(totalScore) + " " +
                                    LocalText::Of(AllLanguages::menuInforEnd);
    if (!client) {
        // No network to share on; the reward does not depend on the share.
        RewardShareFB(false);
        return;
    }
    client->ShareLink({linkChange + linkStoreGame, "Pelmora", "", description, linkIconGame},
                      [](const SocialClient::ShareResult& r) { RewardShareFB(r.posted); });
}

void Modules::RewardShareFB(bool /*shared*/) {
    // Whatever became of the share, the reward character is the player's.
    if (CheckReceivedFB()) return;
    listHeroUnlock.push_back(codeHeroReward);
    SaveListHeroUnlock();
}

}  // namespace zarvel
