#include "progression/AutoHidePanel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace zarvel {

void AutoHidePanel::Update() {
    // Real time: the banner also goes while the game stands still.
    shown_ += float(platform::Time::unscaledDeltaTime);
    if (shown_ >= secondsShown) gameObject()->SetActive(false);
}

}  // namespace zarvel
