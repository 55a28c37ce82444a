// The registry's race result: a win milestone's coins, and the banner that shows them.
#include <algorithm>
#include <climits>

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Text.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void Modules::SaveWinMilestone(int coins) {
    PlayerPrefs::Batch batch;
    if (coins > 0) {
        totalCoin = int(std::min<long long>(static_cast<long long>(totalCoin) + coins, INT_MAX));
        SaveCoin();
    }
    SaveBonusWinFirst();
}

void Modules::ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus) {
    GameObject* panel = panelTextEffectWinLose.get();
    if (!panel) return;
    panel->SetActive(true);
    Transform* texts =
        panel->transform().children().size() > 1 ? panel->transform().GetChild(1) : nullptr;
    auto textAt = [texts](int i) -> Text* {
        if (!texts || int(texts->children().size()) <= i) return nullptr;
        return texts->GetChild(i)->gameObject()->GetComponent<Text>();
    };
    if (Text* caption = textAt(0)) {
        // The caption fades into the outcome's colour at its foot.
        auto endColor = [caption](Color c) {
            if (auto* g = caption->gameObject()->GetComponent<Gradient>())
                g->SetEndColor(c);
            else
                caption->color = c;
        };
        if (typeMessage == 1) {
            LocalText::SetA(caption, AllLanguages::playYouLose);
            endColor(Color{1, 0, 0, 1});
        } else if (typeMessage == 0) {
            LocalText::SetA(caption, AllLanguages::playYouWin);
            endColor(Color{0, 1, 0, 1});
        }
    }
    Text* title = textAt(1);
    Text* bonus = textAt(2);
    const bool paid = valueBonus >= 1 && !textTitle.empty();
    if (title) title->gameObject()->SetActive(paid);
    if (bonus) bonus->gameObject()->SetActive(paid);
    if (paid) {
        LocalText::SetValueA(title, textTitle);
        // Appended piece by piece: GCC 12 warns falsely about "+" + std::string.
        std::string line = "+";
        line += std::to_string(valueBonus);
        line += ' ';
        line += LocalText::Of(AllLanguages::playCoins);
        LocalText::SetValueA(bonus, line);
    }
    if (auto* anim = panel->GetComponent<Animator>()) anim->Play("TextEffectWinLoseRun");
}

}  // namespace zarvel
