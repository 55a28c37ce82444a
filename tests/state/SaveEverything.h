#pragma once
#include "state/Modules.h"

namespace zarvel::test {

// Every save operation of the registry once: a store holding every persisted key, for the
// round-trip test and the load benchmark. The game itself never saves in a batch.
inline void SaveEverything() {
    Modules::SaveScore();
    Modules::SaveCoin();
    Modules::SaveKey();
    Modules::SaveSkis();
    Modules::SaveHeadStart();
    Modules::SaveScoreBooster();
    Modules::SaveBodyHero();
    Modules::SaveSkisHero();
    Modules::SaveLevelRocket();
    Modules::SaveLevelPower();
    Modules::SaveLevelMagnet();
    Modules::SaveLevelXPoint();
    Modules::SaveLevelCable();
    Modules::SaveLevelSkis();
    Modules::SaveListHeroUnlock();
    Modules::SaveListSkisUnlock();
    Modules::SaveBonusFacebook();
    Modules::SaveRateGame();
    Modules::SaveSettingValue();
    Modules::SaveIndexTypeTerrain();
    Modules::SaveIndexRunTerrain();
    Modules::SavePointRunTerrain();
    Modules::SavePointHeroTerrain();
    Modules::SaveCodeRunTerrain();
    Modules::SaveGameGuide();
    Modules::SaveDataMissions();
    Modules::SaveDataChallenge();
    Modules::SaveDataMissionsOld();
    Modules::SaveDataChallengeOld();
    Modules::SaveNetworkNamePlay();
    Modules::SaveNetworkNameRoom();
    Modules::SaveBonusWinFirst();
}

}  // namespace zarvel::test
