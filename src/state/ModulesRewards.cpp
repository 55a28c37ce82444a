// The registry's missions, challenge and reward operations. Every reward is written as one
// store transaction with whatever it completes, so a crash never pays twice or loses it.
#include <algorithm>
#include <climits>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/LocalText.h"
#include "state/MissionRecords.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

// "x" and a count; built by appending, which GCC 12 does not misread as an overlap.
std::string Times(int n) {
    std::string s = "x";
    s += std::to_string(n);
    return s;
}

const Color kLetterCollected{1.0f, 0.92f, 0.016f, 1.0f};
const Color kLetterMissing{0.0f, 0.156863f, 0.27451f, 1.0f};

// Accepts null, so callers can pass panels that the scene may not have.
void Show(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

template <class C>
C* ChildComponent(GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    Transform* t = parent->transform().Find(std::string(path));
    return t ? t->gameObject()->GetComponent<C>() : nullptr;
}

// Adds to a count that a cap bounds; a count already above the cap stays as it is.
void AddCapped(int& count, int value, int cap) {
    // This early return keeps a count above the cap from being cut down by the min below: 12 with
    // a cap of 10 stays 12, while 8 plus 5 becomes 10.
    if (count >= cap) return;
    count = int(std::min<long long>(static_cast<long long>(count) + value, cap));
}

// The sum is made in long long because an int sum could overflow before the min sees it; a full
// balance stays at INT_MAX.
int AddClamped(int count, int value) {
    return int(std::min<long long>(static_cast<long long>(count) + value, INT_MAX));
}

// A record of one kind and the saves of its in-use and completed copies.
struct Record {
    // References to the registry's own strings, so what Complete changes here is what the save
    // functions then write.
    std::string& use;
    std::string& old;
    void (*saveUse)();
    void (*saveOld)();
};

// The record done: remembered as the last completed one, no longer in use, its panel
// hidden and its reward paid, all in one transaction so a crash neither loses the reward
// nor pays it twice.
void Complete(const Record& r, GameObject* panel, int indexBonus, int valueBonus) {
    // Stays open until the function returns, so it also spans the reward that AddBonus saves
    // further down.
    PlayerPrefs::Batch batch;
    // The copy has to come before the clear, or the completed record would be saved empty.
    r.old = r.use;
    r.saveOld();
    r.use.clear();
    r.saveUse();
    Show(panel, false);
    Modules::BonusMissionsChallenge(indexBonus, "", valueBonus, Vec3(0));
}

}  // namespace

// Loads the record in use into the counters that EatItemMissions works with, and starts progress
// again from 0. Without a record the counters keep their old values, which is harmless because
// EatItemMissions checks the record first.
void Modules::ResetMissions() {
    if (dataMissionsUse.empty()) return;
    auto m = MissionRecords::ParseMission(dataMissionsUse, listMissions.size());
    if (!m) {
        // A record the game cannot count (an older layout, a damaged save) is dropped, so
        // the next menu asks for a new one instead of counting against nothing.
        Log::Get().warn("dropping the unreadable mission in use '{}'", dataMissionsUse);
        dataMissionsUse.clear();
        SaveDataMissions();
        return;
    }
    indexItemMissions = m->item;
    totalItemMissions = m->total;
    indexBonusMissions = m->bonusKind;
    totalBonusMissions = m->bonusValue;
    runItemMissions = 0;
}

// Unpacks the record into the letters to collect and the reward, forgetting letters already
// collected. The reward amount is drawn anew from the record's range on each call, so it is fixed
// only until the next reset.
void Modules::ResetChallenge() {
    if (dataChallengeUse.empty()) return;
    auto c = MissionRecords::ParseChallenge(dataChallengeUse);
    if (!c) {
        Log::Get().warn("dropping the unreadable challenge in use '{}'", dataChallengeUse);
        dataChallengeUse.clear();
        SaveDataChallenge();
        return;
    }
    listTextRequire = c->letters;
    listTextColect.clear();
    indexBonusChallenge = c->bonusKind;
    totalBonusChallenge = Random::Range(c->bonusMin, c->bonusMax);
}

void Modules::UpdateValueMissions() {
    if (!panelMissions) return;
    if (auto* icon = ChildComponent<Image>(panelMissions.get(), "IconMissions");
        icon && indexItemMissions >= 0 && size_t(indexItemMissions) < listMissions.size() &&
        listMissions[size_t(indexItemMissions)].icon)
        icon->sprite = *listMissions[size_t(indexItemMissions)].icon;
    if (auto* text = ChildComponent<Text>(panelMissions.get(), "TextMissions/TextMissions"))
        text->SetText(std::to_string(runItemMissions) + "/" + std::to_string(totalItemMissions));
}

void Modules::UpdateValueChallenge() {
    if (!panelChallenge) return;
    Transform* content = panelChallenge.get()->transform().Find("Content");
    if (!content) return;
    Text* first = nullptr;
    for (Transform* child : content->children()) {
        GameObject* go = child->gameObject();
        if (go->IsDestroyed()) continue;
        if (go->name() == "Text" && !first)
            first = go->GetComponent<Text>();
        else
            GameObject::Destroy(go);
    }
    if (!first) return;
    auto* rect = first->gameObject()->GetComponent<RectTransform>();
    const size_t n = listTextRequire.size();
    const float width = rect ? rect->sizeDelta.x : 0;
    for (size_t i = 0; i < n; ++i) {
        Text* text = first;
        if (i > 0) {
            auto* go = GameObject::Create("Text", content);
            auto* copyRect = go->AddComponent<RectTransform>();
            if (rect) {
                copyRect->anchorMin = rect->anchorMin;
                copyRect->anchorMax = rect->anchorMax;
                copyRect->pivot = rect->pivot;
                copyRect->anchoredPosition = rect->anchoredPosition;
                copyRect->sizeDelta = rect->sizeDelta;
            }
            text = go->AddComponent<Text>();
            text->font = first->font;
            text->fontSize = first->fontSize;
            text->alignH = first->alignH;
            text->alignV = first->alignV;
            text->bestFit = first->bestFit;
            text->raycastTarget = false;
        }
        // The word centred on the panel, one box per letter.
        if (auto* r = text->gameObject()->GetComponent<RectTransform>())
            r->anchoredPosition.x = (float(i) - float(n - 1) / 2.0f) * width;
        text->SetPlainText(listTextRequire[i]);
        text->color = i < listTextColect.size() ? kLetterCollected : kLetterMissing;
    }
}

bool Modules::EatItemMissions() {
    if (dataMissionsUse.empty()) return false;
    runItemMissions += 1;
    if (runItemMissions < totalItemMissions) {
        UpdateValueMissions();
        Show(panelMissions.get(), true);
        return false;
    }
    newMissions = false;
    Complete({dataMissionsUse, dataMissionsOld, SaveDataMissions, SaveDataMissionsOld},
             panelMissions.get(), indexBonusMissions, totalBonusMissions);
    return true;
}

bool Modules::EatItemChallenge(int indexText) {
    if (dataChallengeUse.empty()) return false;
    if (indexText >= 0 && size_t(indexText) == listTextColect.size() &&
        size_t(indexText) < listTextRequire.size())
        listTextColect.push_back(listTextRequire[size_t(indexText)]);
    if (listTextColect.size() < listTextRequire.size()) {
        UpdateValueChallenge();
        Show(panelChallenge.get(), true);
        return false;
    }
    newChallenge = false;
    Complete({dataChallengeUse, dataChallengeOld, SaveDataChallenge, SaveDataChallengeOld},
             panelChallenge.get(), indexBonusChallenge, totalBonusChallenge);
    return true;
}

// Raises the value to at least 100 and rounds it to whole hundreds: 40 gives 100 and 270 gives
// 300.
int Modules::RoundCoinBonus(int value) {
    const int atLeast = std::max(value, 100);
    return int(std::min<long long>(RoundHalfEven(atLeast / 100.0) * 100, INT_MAX));
}

// Adds and saves a reward of the given kind, then returns the amount to display. Coins return the
// rounded value, whereas the capped kinds return the value passed in, even if the cap let less
// through. An unknown kind changes nothing and returns 0.
int Modules::AddBonus(int indexBonus, int valueBonus) {
    PlayerPrefs::Batch batch;
    switch (indexBonus) {
        case 0:
            valueBonus = RoundCoinBonus(valueBonus);
            totalCoin = AddClamped(totalCoin, valueBonus);
            SaveCoin();
            break;
        case 1:
            totalKey = AddClamped(totalKey, valueBonus);
            SaveKey();
            break;
        case 2:
            AddCapped(totalSkis, valueBonus, maxHoverboard);
            SaveSkis();
            break;
        case 3:
            AddCapped(totalHeadStart, valueBonus, maxHeadstart);
            SaveHeadStart();
            break;
        case 4:
            AddCapped(totalScoreBooster, valueBonus, maxScorebooster);
            SaveScoreBooster();
            break;
        default:
            return 0;
    }
    return valueBonus;
}

void Modules::BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                     Vec3 /*pointShow*/) {
    const int shown = AddBonus(indexBonus, valueBonus);
    if (!panelBonus) return;
    // Shown anew, so a second reward gets its own moment on screen.
    Show(panelBonus.get(), false);
    Show(panelBonus.get(), true);
    const auto& children = panelBonus.get()->transform().children();
    if (children.size() < 2) return;
    GameObject* body = children[1]->gameObject();
    const auto& parts = body->transform().children();
    if (parts.size() > 0)
        if (auto* icon = parts[0]->gameObject()->GetComponent<Image>();
            icon && indexBonus >= 0 && size_t(indexBonus) < listIconBonus.size() &&
            listIconBonus[size_t(indexBonus)])
            icon->sprite = *listIconBonus[size_t(indexBonus)];
    if (parts.size() > 1)
        if (auto* amount = parts[1]->gameObject()->GetComponent<Text>())
            amount->SetText(Times(shown));
    if (parts.size() > 2) {
        GameObject* titleGo = parts[2]->gameObject();
        titleGo->SetActive(!title.empty());
        if (auto* text = titleGo->GetComponent<Text>(); text && !title.empty())
            LocalText::SetValueA(text, title);
    }
}

void Modules::RewardKeysSkis() {
    if (itemBonusViewAds == ItemBonusViewAds::Skis) {
        const int add = Random::Range(int(RoundHalfEven(numberSkisBonus.x)),
                                      int(RoundHalfEven(numberSkisBonus.y)));
        AddCapped(totalSkis, add, maxHoverboard);
        SaveSkis();
    } else if (itemBonusViewAds == ItemBonusViewAds::Key) {
        const int add = Random::Range(int(RoundHalfEven(numberKeyBonus.x)),
                                      int(RoundHalfEven(numberKeyBonus.y)));
        totalKey = AddClamped(totalKey, add);
        SaveKey();
    }
}

void Modules::EndRunWithoutRevive() {
    if (bonusFirst < 1)
        ShowBonusFirst();
    else
        HandleGameOver();
}

void Modules::ShowBonusFirst() {
    // Once only, whatever calls it: the bonus and its mark land in one transaction.
    if (bonusFirst >= 1) {
        HandleGameOver();
        return;
    }
    {
        PlayerPrefs::Batch batch;
        totalCoin = AddClamped(totalCoin, 5000);
        SaveCoin();
        if (std::find(listSkisUnlock.begin(), listSkisUnlock.end(), codeSkisReward) ==
            listSkisUnlock.end()) {
            listSkisUnlock.push_back(codeSkisReward);
            SaveListSkisUnlock();
        }
        bonusFirst = 1;
        SaveBonusWinFirst();
    }
    if (!bonusFirstBox) {
        // No dialog to close: the game over must still follow.
        HandleGameOver();
        return;
    }
    bonusFirstBox.get()->SetActive(true);
    if (auto* anim = bonusFirstBox.get()->GetComponent<Animator>()) anim->SetTrigger("TriOpen");
}

}  // namespace zarvel
