#include "startup/LoadDataGame.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/prefs/PlayerPrefs.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void LoadDataGame::Awake() {
    // Keep the screen awake while loading, then hand the choice back to the system.
    Screen::sleepTimeout = Screen::kNeverSleep;
    Screen::sleepTimeout = Screen::kSystemSetting;
    Time::timeScale = 1.0f;

    Modules::totalUseGame = PlayerPrefs::GetInt("SaveTotalUseGame", 0);
    if (Modules::totalUseGame == 0) {
        Modules::SaveNewDateTime("GetSkis");
        Modules::SaveNewDateTime("GetKey");
    }
    // The cap keeps the count from overflowing; it never returns to 0, which would renew the
    // stamps.
    Modules::totalUseGame = std::min(Modules::totalUseGame + 1, kMaxLaunches);
    PlayerPrefs::SetInt("SaveTotalUseGame", Modules::totalUseGame);
    PlayerPrefs::Save();

    Modules::LoadDataSave();
    Modules::listResources = listResources;
}

}  // namespace zarvel
