#include "startup/ListResourcesGame.h"

#include "lang/AllLanguages.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/text/Font.h"
#include "platform/ui/Text.h"

namespace zarvel {

using namespace platform;

void ListResourcesGame::Start() {
    AllLanguages::listIconLang = listIconLang;
    AllLanguages::listFontLangA = listFontLangA;
    AllLanguages::listFontLangB = listFontLangB;

    Modules::listIconItem = listIconItem;
    Modules::listIconBonus = listIconBonus;
    Modules::listMissions = listMissions;
    Modules::listChallenge = listChallenge;
    Modules::iconHeadStart = iconHeadStart;
    Modules::iconScoreBooster = iconScoreBooster;
    Modules::iconAvatarNull = iconAvatarNull;
    Modules::audioSource.assign(audioSource.begin(), audioSource.end());
#define ZARVEL_RESOURCES_HAND_OVER(type, name, value) Modules::name = name;
    ZARVEL_MODULES_AUDIO_CLIPS(ZARVEL_RESOURCES_HAND_OVER)
#undef ZARVEL_RESOURCES_HAND_OVER

    if (textWaitAMoment) {
        size_t lang = size_t(Modules::indexLanguage);
        if (lang < AllLanguages::listFontLangB.size())
            textWaitAMoment->font = AllLanguages::listFontLangB[lang];
        if (lang < AllLanguages::menuWaitMoment.size())
            textWaitAMoment->SetText(AllLanguages::menuWaitMoment[lang]);
    }
    Time::targetFrameRate = 60;
    Time::vSync = false;
}

}  // namespace zarvel
