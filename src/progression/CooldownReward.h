#pragma once
#include <string>

#include "lang/AllLanguages.h"
#include "platform/core/Behaviour.h"
#include "platform/device/DateTime.h"
#include "state/SpelledState.h"

namespace zarvel::platform {
class GameObject;
class Image;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

// A free reward of the main menu: once a cooldown has passed since the last request, a
// watched rewarded video pays it. The cooldown restarts when the video is requested.
class CooldownReward : public platform::Behaviour {
public:
    int secondsCooldown = 15;
    platform::Image* runProgress = nullptr;
    platform::Text* textNumMenu = nullptr;
    platform::GameObject* messageBox = nullptr;
    bool allowClick = false;
    platform::Text *textTitle = nullptr, *textInfo = nullptr, *textStatus = nullptr;

    // Before the dialog opens: its texts, and the clock checked now and every second.
    void ShowMessageBox();
    void UpdateTime();
    void ButtonViewAdsClick();
    void CallReward(bool rewarded);
    void ButtonCloseClick();

    // Seconds from a to b on the calendar, negative when b is earlier.
    static long long SecondsBetween(const platform::DateTime& a, const platform::DateTime& b);

protected:
    struct Kind {
        const char* prefix;              // the date stamp
        ItemBonusViewAds::Value reward;  // Modules::itemBonusViewAds
        int* count;
        void (*save)();
        const TextList *title, *info;
    };
    virtual const Kind& kind() const = 0;

private:
    void SetStatus(bool ready);
};

}  // namespace zarvel
