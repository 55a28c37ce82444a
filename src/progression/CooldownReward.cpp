#include "progression/CooldownReward.h"

#include "platform/core/GameObject.h"
#include "platform/device/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/AdvertFront.h"
#include "state/DeactiveMessageBox.h"
#include "state/LocalText.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, int m, int d) {
    // The year is counted from March, so a leap day falls at its end. 1970-01-01 becomes year
    // 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
long long SecondsOf(const DateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}
}  // namespace

long long CooldownReward::SecondsBetween(const DateTime& a, const DateTime& b) {
    return SecondsOf(b) - SecondsOf(a);
}

void CooldownReward::SetStatus(bool ready) {
    LocalText::SetA(textStatus, ready ? AllLanguages::menuClickView : AllLanguages::menuPleaseWait);
}

void CooldownReward::ShowMessageBox() {
    const Kind& k = kind();
    LocalText::SetA(textTitle, *k.title);
    LocalText::SetB(textInfo, *k.info);
    SetStatus(runProgress && runProgress->fillAmount() >= 1);
    CancelInvoke(&CooldownReward::UpdateTime);
    InvokeRepeating(&CooldownReward::UpdateTime, 0, 1.0);
}

void CooldownReward::UpdateTime() {
    const Kind& k = kind();
    const long long elapsed = SecondsBetween(Modules::LoadOldDateTime(k.prefix), Device::Now());
    if (elapsed < 0) {
        // The clock went back past the stamp: the cooldown starts again from now, so turning
        // the clock about never brings a reward sooner. The goods the player owns stay.
        LocalText::SetValueA(textNumMenu, std::to_string(*k.count));
        Modules::SaveNewDateTime(k.prefix);
        ButtonCloseClick();
        return;
    }
    const double progress = secondsCooldown > 0 ? double(elapsed) / secondsCooldown : 1.0;
    allowClick = progress >= 1;
    SetStatus(allowClick);
    if (runProgress) runProgress->SetFillAmount(allowClick ? 1.0f : float(progress));
}

void CooldownReward::ButtonViewAdsClick() {
    DeactiveMessageBox::PlayButtonSound();
    // The clock decides, not a tick that may be up to a second old.
    UpdateTime();
    if (!allowClick) return;
    const Kind& k = kind();
    Modules::SaveNewDateTime(k.prefix);
    Modules::itemBonusViewAds = k.reward;
    // Measures against the new stamp, so the button locks now and not at the next tick.
    UpdateTime();
    if (auto* ads = AdvertFront::current())
        ads->RequestRewardBasedVideo(true, [this](bool rewarded) { CallReward(rewarded); });
}

void CooldownReward::CallReward(bool rewarded) {
    if (!rewarded) return;
    Modules::RewardKeysSkis();
    LocalText::SetValueA(textNumMenu, std::to_string(*kind().count));
}

void CooldownReward::ButtonCloseClick() {
    DeactiveMessageBox::PlayButtonSound();
    CancelInvoke(&CooldownReward::UpdateTime);
    if (messageBox) DeactiveMessageBox::CloseBox(messageBox);
}

}  // namespace zarvel
