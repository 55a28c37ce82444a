#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/AllLanguages.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/device/DateTime.h"
#include "state/ListChallengeClass.h"
#include "state/ListMissionsClass.h"
#include "state/PageTable.h"
#include "state/SpelledState.h"
#include "state/StatusGame.h"

namespace zarvel::platform {
class AudioClip;
class AudioSource;
class GameObject;
struct Sprite;
class Text;
class Transform;
}  // namespace zarvel::platform

namespace zarvel {

class RaceSession;
class RunWorld;
class TrackPosition;

using StringList = std::vector<std::string>;
using FloatList = std::vector<float>;

// The 25 clips the resources object hands over at start-up.
#define ZARVEL_MODULES_AUDIO_CLIPS(X)          \
    X(AudioClipRef, audioBackgrond, nullptr)   \
    X(AudioClipRef, audioRoadBonus, nullptr)   \
    X(AudioClipRef, audioButton, nullptr)      \
    X(AudioClipRef, audioTapPlay, nullptr)     \
    X(AudioClipRef, audioOpenBox, nullptr)     \
    X(AudioClipRef, audioSwipeMove, nullptr)   \
    X(AudioClipRef, audioSwipeUp, nullptr)     \
    X(AudioClipRef, audioSwipeDown, nullptr)   \
    X(AudioClipRef, audioUpSkis, nullptr)      \
    X(AudioClipRef, audioCollider, nullptr)    \
    X(AudioClipRef, audioColliderDie, nullptr) \
    X(AudioClipRef, audioSurprise, nullptr)    \
    X(AudioClipRef, audioShowMessage, nullptr) \
    X(AudioClipRef, audioRocket, nullptr)      \
    X(AudioClipRef, audioCable, nullptr)       \
    X(AudioClipRef, audioTrapoline, nullptr)   \
    X(AudioClipRef, audioBrokenGlass, nullptr) \
    X(AudioClipRef, audioParReborn, nullptr)   \
    X(AudioClipRef, audioParColSkis, nullptr)  \
    X(AudioClipRef, audioBonusText, nullptr)   \
    X(AudioClipRef, audioEatBonusBox, nullptr) \
    X(AudioClipRef, audioPoStart, nullptr)     \
    X(AudioClipRef, audioPoNear, nullptr)      \
    X(AudioClipRef, audioPoFar, nullptr)       \
    X(AudioClipRef, audioEatCoin, nullptr)     \
    X(AudioClipRef, audioHorn, nullptr)

// Every plain value of the registry: type, name, default. The declarations, the reset to
// defaults and the state dump are all generated from this one table, so they cannot drift.
// Defaults with commas are wrapped in parentheses.
#define ZARVEL_MODULES_VALUE_FIELDS(X)                                                        \
    /* Version, launches and language choice */                                               \
    X(int, versionCode, 2)                                                                    \
    X(int, totalUseGame, 0)                                                                   \
    X(int, clickRate, 0)                                                                      \
    X(int, autoCheckLang, 1)                                                                  \
    /* Balances and records */                                                                \
    X(int, totalCoin, 0)                                                                      \
    X(int, totalKey, 10)                                                                      \
    X(int, totalSkis, 5)                                                                      \
    X(int, totalHeadStart, 0)                                                                 \
    X(int, totalScoreBooster, 0)                                                              \
    X(float, totalScore, 100.0f)                                                              \
    X(int, bonusFirst, 0)                                                                     \
    X(int, bonusWin, 0)                                                                       \
    X(int, totalWin, 0)                                                                       \
    /* The run in progress */                                                                 \
    X(StatusGame, statusGame, StatusGame::menu)                                               \
    X(int, timePlayer, 0)                                                                     \
    X(int, coinPlayer, 0)                                                                     \
    X(float, scorePlayer, 0.0f)                                                               \
    X(float, distanceRun, 0.0f) /* track run this run, in world units */                      \
    X(float, totalScoreNow, 0.0f)                                                             \
    X(int, xPointPlayer, 1)                                                                   \
    X(int, numberXpoint, 1)                                                                   \
    X(int, timeSaveMe, 0)                                                                     \
    X(int, totalMysteryBox, 0)                                                                \
    X(bool, showScorePlay, false)                                                             \
    X(bool, autoTapPlay, false)                                                               \
    X(PageAfterOpenBox, nextPageOpenBox, PageId::achievement)                                 \
    X(bool, startBonusRoad, false)                                                            \
    X(bool, runAffterDownBonus, false)                                                        \
    X(bool, runGameOverEffect, false)                                                         \
    X(bool, getPointFirst, false)                                                             \
    X(int, distanceEnemy, 1)                                                                  \
    X(bool, startViewOnline, false)                                                           \
    /* Speeds, distances and timings */                                                       \
    X(float, speedGame, 0.78f)                                                                \
    X(float, maxSpeedGame, 1.5f)                                                              \
    X(float, moreSpeedAni, 0.0f)                                                              \
    X(float, maxSpeedAni, 1.75f)                                                              \
    X(float, speedAddUseRocket, 2.0f)                                                         \
    X(float, speedAddMoreUse, 1.0f)                                                           \
    X(float, speedSlowCollider, 0.8f)                                                         \
    X(int, timeFarEnemy, 5)                                                                   \
    X(float, rangeReborn, 100.0f)                                                             \
    X(float, rangeRunObj, 100.0f)                                                             \
    X(float, rangeShowCoin, 50.0f)                                                            \
    X(float, rangeTakeOff, 30.0f)                                                             \
    X(float, rangeHireBack, 10.0f)                                                            \
    X(float, timeShowChest, 1.5f)                                                             \
    X(platform::Vec2, KTCScenes, (platform::Vec2{480.0f, 800.0f}))                            \
    /* Power-ups and upgrades */                                                              \
    X(bool, useSkis, false)                                                                   \
    X(bool, usePower, false)                                                                  \
    X(bool, useMagnet, false)                                                                 \
    X(bool, useRocket, false)                                                                 \
    X(bool, useJumper, false)                                                                 \
    X(bool, useXPoint, false)                                                                 \
    X(bool, useCable, false)                                                                  \
    X(bool, useBonus, false)                                                                  \
    X(platform::Vec2, timeUseSkis, (platform::Vec2{10.0f, 12.0f}))                            \
    X(platform::Vec2, timeUsePower, (platform::Vec2{5.0f, 10.0f}))                            \
    X(platform::Vec2, timeUseMagnet, (platform::Vec2{5.0f, 10.0f}))                           \
    X(platform::Vec2, timeUseRocket, (platform::Vec2{5.0f, 10.0f}))                           \
    X(platform::Vec2, timeUseXPoint, (platform::Vec2{5.0f, 10.0f}))                           \
    X(platform::Vec2, timeUseCable, (platform::Vec2{5.0f, 10.0f}))                            \
    X(int, levelUpgradeSkis, 0)                                                               \
    X(int, levelUpgradePower, 0)                                                              \
    X(int, levelUpgradeMagnet, 0)                                                             \
    X(int, levelUpgradeRocket, 0)                                                             \
    X(int, levelUpgradeXPoint, 0)                                                             \
    X(int, levelUpgradeCable, 0)                                                              \
    X(int, maxLevelItem, 10)                                                                  \
    X(float, timeAddPerLevel, 3.0f)                                                           \
    X(bool, allowUseHoverbike, true)                                                          \
    X(int, maxHoverboard, 9999)                                                               \
    X(int, maxHeadstart, 10)                                                                  \
    X(int, maxScorebooster, 7)                                                                \
    /* Characters and hoverboards */                                                          \
    X(std::string, codeHeroUse, "001")                                                        \
    X(std::string, codeSkisUse, "001")                                                        \
    X(StringList, listHeroUnlock, (StringList{"001"}))                                        \
    X(StringList, listSkisUnlock, (StringList{"001"}))                                        \
    X(std::string, codeHeroReward, "002")                                                     \
    X(std::string, codeSkisReward, "002")                                                     \
    /* Settings */                                                                            \
    X(int, indexLanguage, 0)                                                                  \
    X(int, volumeBackground, 1)                                                               \
    X(int, volumeAction, 1)                                                                   \
    X(int, reducedEffect, 0)                                                                  \
    X(int, skyEffect, 0)                                                                      \
    X(int, valueSensitivity, 60)                                                              \
    X(int, countryEnemy, 1)                                                                   \
    X(int, curvedWorld, 1)                                                                    \
    /* Terrain progress */                                                                    \
    X(int, indexTypeTerrain, 0)                                                               \
    X(int, indexRunTerrain, 0)                                                                \
    X(float, pointRunTerrain, 0.0f)                                                           \
    X(float, pointHeroTerrain, 0.0f)                                                          \
    X(std::string, listCodeTerrain, "")                                                       \
    /* Social network */                                                                      \
    X(std::string, fbID, "Null")                                                              \
    X(std::string, fbName, "Null")                                                            \
    X(std::string, fbLinkAvatar, "Null")                                                      \
    X(StringList, fbAvatarEnemy, {})                                                          \
    X(StringList, fbNameEnemy, {})                                                            \
    X(FloatList, fbHighScore, {})                                                             \
    X(BonusFacebook, bonusFacebook, BonusFacebook::No)                                        \
    X(int, coinBonusInvite, AllLanguages::kCoinBonusInviteDefault)                            \
    X(int, coinMaxInvite, 5000)                                                               \
    /* Web service */                                                                         \
    X(std::string, linkPost, ScoreServiceLink("/PostScoreZarvel.php"))                        \
    X(std::string, linkGet, ScoreServiceLink("/GetScoreZarvel.php"))                          \
    X(std::string, linkGetCountry, ScoreServiceLink("/GetScoreCountryZarvel.php"))            \
    X(std::string, linkGetDataMultiplayer, ScoreServiceLink("/GetDataMultiplayerZarvel.php")) \
    X(std::string, linkGetMissions, ScoreServiceLink("/GetMissions.php"))                     \
    X(std::string, linkGetChallenge, ScoreServiceLink("/GetChallenge.php"))                   \
    X(std::string, linkIconGame, LinkServiceLink("/Others/Icons/IconPelmora.png"))            \
    X(std::string, linkChange, LinkServiceLink("/Others/ChangeLink.php"))                     \
    X(std::string, linkStoreGame, "?index=0")                                                 \
    X(std::string, linkPrivacyPolicy, LinkServiceLink("/Others/PrivacyPolicy.php"))           \
    X(float, requestTime, 0.1f)                                                               \
    X(float, maxTime, 10.0f)                                                                  \
    /* Every other row of a board: a light grey */                                            \
    X(platform::Color, colorListLine, (platform::Color{0.922f, 0.922f, 0.922f, 1.0f}))        \
    /* Rewards and advertising */                                                             \
    X(ItemBonusViewAds, itemBonusViewAds, ItemBonusViewAds::Skis)                             \
    X(platform::Vec2, numberSkisBonus, (platform::Vec2{1.0f, 3.0f}))                          \
    X(platform::Vec2, numberKeyBonus, (platform::Vec2{1.0f, 2.0f}))                           \
    X(int, runTimeShowInterstitial, 0)                                                        \
    X(int, timeShowInterstitial, 2)                                                           \
    /* Missions and challenges */                                                             \
    X(bool, newMissions, false)                                                               \
    X(bool, newChallenge, false)                                                              \
    X(std::string, dataMissionsUse, "")                                                       \
    X(std::string, dataChallengeUse, "")                                                      \
    X(std::string, dataMissionsNew, "")                                                       \
    X(std::string, dataChallengeNew, "")                                                      \
    X(std::string, dataMissionsOld, "")                                                       \
    X(std::string, dataChallengeOld, "")                                                      \
    X(int, indexItemMissions, 0)                                                              \
    X(int, totalItemMissions, 0)                                                              \
    X(int, runItemMissions, 0)                                                                \
    X(int, indexBonusMissions, 0)                                                             \
    X(int, totalBonusMissions, 0)                                                             \
    X(StringList, listTextRequire, {})                                                        \
    X(StringList, listTextColect, {})                                                         \
    X(int, indexBonusChallenge, 0)                                                            \
    X(int, totalBonusChallenge, 0)                                                            \
    X(bool, autoGetMissions, true)                                                            \
    X(bool, autoGetChallenge, true)                                                           \
    /* Online play */                                                                         \
    X(std::string, namePlayOnline, "")                                                        \
    X(std::string, nameRoomOnline, "")                                                        \
    X(StringList, listNamePlayer, {})                                                         \
    X(int, winNow, 0)                                                                         \
    X(int, loseNow, 0)                                                                        \
    X(int, failNow, 0)                                                                        \
    /* Tutorial */                                                                            \
    X(GameGuide, gameGuide, GameGuide::YES)                                                   \
    X(int, stepGuide, 0)                                                                      \
    /* Coin sound pitch */                                                                    \
    X(float, maxPitchCoin, 0.95f)                                                             \
    X(float, minPitchCoin, 0.75f)                                                             \
    X(float, pitchCoin, 0.95f)                                                                \
    X(float, numChangePith, 0.04f)                                                            \
    X(float, oldTime, 0.0f)                                                                   \
    X(float, oldTimePlayCoin, 0.0f)                                                           \
    /* Other */                                                                               \
    X(int, oldTypeMessage, 2)

using GameObjectRef = platform::Handle<platform::GameObject>;
using TextRef = platform::Handle<platform::Text>;
using AudioSourceRef = platform::Handle<platform::AudioSource>;
using GameObjectList = std::vector<GameObjectRef>;
using SpriteRef = std::shared_ptr<platform::Sprite>;
using SpriteList = std::vector<SpriteRef>;
using AudioClipRef = std::shared_ptr<platform::AudioClip>;

// References to scene objects, sprites, texts and sounds, stored by the behaviours that
// own them; empty until then. Not part of the state dump.
#define ZARVEL_MODULES_REFERENCE_FIELDS(X)                     \
    X(GameObjectList, listHeroUse, {})                         \
    X(GameObjectList, listSkisUse, {})                         \
    X(GameObjectRef, facebookController, nullptr)              \
    X(SpriteRef, fbMyAvatar, nullptr)                          \
    X(SpriteRef, fbEnemyAvatar, nullptr)                       \
    X(std::vector<ListMissionsClass>, listMissions, {})        \
    X(std::vector<ListChallengeClass>, listChallenge, {})      \
    X(SpriteList, listIconItem, {})                            \
    X(SpriteList, listIconBonus, {})                           \
    X(SpriteRef, iconHeadStart, nullptr)                       \
    X(SpriteRef, iconScoreBooster, nullptr)                    \
    X(SpriteRef, iconAvatarNull, nullptr)                      \
    X(GameObjectRef, networkManager, nullptr)                  \
    X(GameObjectRef, listResources, nullptr)                   \
    X(GameObjectRef, poolTerrains, nullptr)                    \
    X(GameObjectRef, poolOthers, nullptr)                      \
    X(GameObjectRef, mainCharacter, nullptr)                   \
    X(GameObjectRef, containMainGame, nullptr)                 \
    X(GameObjectRef, containHeroConstruct, nullptr)            \
    X(GameObjectRef, containAchievement, nullptr)              \
    X(GameObjectRef, containShopItem, nullptr)                 \
    X(GameObjectRef, containHighScore, nullptr)                \
    X(GameObjectRef, containOpenBox, nullptr)                  \
    X(TextRef, textCoinPlay, nullptr)                          \
    X(TextRef, textScorePlay, nullptr)                         \
    X(TextRef, textXPointPlay, nullptr)                        \
    X(TextRef, textHighScore, nullptr)                         \
    X(GameObjectRef, containMesItems, nullptr)                 \
    X(GameObjectRef, containButtonBuy, nullptr)                \
    X(GameObjectRef, containEffectAddPoint, nullptr)           \
    X(GameObjectRef, panelShowEatItemsLeft, nullptr)           \
    X(GameObjectRef, panelShowEatItemsRight, nullptr)          \
    X(GameObjectRef, panelEffectAddPoint, nullptr)             \
    X(GameObjectRef, panelHighScoreNow, nullptr)               \
    X(GameObjectRef, panelViewEnemy, nullptr)                  \
    X(GameObjectRef, panelGameGuide, nullptr)                  \
    X(GameObjectRef, panelMissions, nullptr)                   \
    X(GameObjectRef, panelChallenge, nullptr)                  \
    X(GameObjectRef, panelBonus, nullptr)                      \
    X(GameObjectRef, panelCrackGlass, nullptr)                 \
    X(GameObjectRef, panelBGEffectBonus, nullptr)              \
    X(GameObjectRef, panelTextEffectBonus, nullptr)            \
    X(GameObjectRef, panelTextEffectWinLose, nullptr)          \
    X(GameObjectRef, parentResultOnline, nullptr)              \
    X(GameObjectRef, panelFakeCity, nullptr)                   \
    X(GameObjectRef, mesSaveMeBox, nullptr)                    \
    X(GameObjectRef, mesNotEnoughKey, nullptr)                 \
    X(GameObjectRef, bonusFirstBox, nullptr)                   \
    X(GameObjectRef, resultOnlineBox, nullptr)                 \
    X(GameObjectRef, itemShoeLeft, nullptr)                    \
    X(GameObjectRef, itemShoeRight, nullptr)                   \
    X(GameObjectRef, itemMagnet, nullptr)                      \
    X(GameObjectRef, itemRocket, nullptr)                      \
    X(GameObjectRef, itemCable, nullptr)                       \
    X(GameObjectRef, itemSkis, nullptr)                        \
    X(GameObjectRef, parReborn, nullptr)                       \
    X(GameObjectRef, parSkisCollider, nullptr)                 \
    X(GameObjectRef, parSpeedFly, nullptr)                     \
    X(TextRef, textDebug, nullptr)                             \
    X(platform::Handle<RunWorld>, runWorld, nullptr)           \
    X(platform::Handle<TrackPosition>, trackPosition, nullptr) \
    X(platform::Handle<RaceSession>, raceSession, nullptr)     \
    X(std::vector<AudioSourceRef>, audioSource, {})            \
    ZARVEL_MODULES_AUDIO_CLIPS(X)

// The one registry of shared game state. Behaviours read and write its fields directly;
// each persisted field is written by its Save operation the moment it changes.
class Modules {
public:
#define ZARVEL_MODULES_DECLARE(type, name, value) static type name;
    ZARVEL_MODULES_VALUE_FIELDS(ZARVEL_MODULES_DECLARE)
    ZARVEL_MODULES_REFERENCE_FIELDS(ZARVEL_MODULES_DECLARE)
#undef ZARVEL_MODULES_DECLARE

    // Every field back to its default. Start-up and tests only.
    static void ResetToDefaults();

    // Runs brought to their end by HandleGameOver in this session (coins banked, the best
    // saved): what follows a run (the replay kept, the score posted) keys on it. Not saved
    // and not part of the state dump.
    static inline uint32_t gameOvers = 0;

    // Base addresses of the two web services (settings); the link fields follow at once.
    static constexpr const char* kDefaultScoreServiceBase = "http://127.0.0.1:8780";
    static constexpr const char* kDefaultLinkServiceBase = "http://127.0.0.1:8780";
    static void SetServiceBases(std::string scoreServiceBase, std::string linkServiceBase);
    static std::string ScoreServiceLink(std::string_view path);
    static std::string LinkServiceLink(std::string_view path);

    // General operations.
    // Physics steps in that many seconds, rounded up.
    static int SecondsToTimePerFrame(int seconds);
    // Digits to a number with no checks: every character counts as (code - '0').
    static int IntParseFast(std::string_view value);
    // First descendant of that name, depth first in child order; obj itself is not tested.
    static platform::GameObject* GetChildGameObject(platform::GameObject* obj,
                                                    std::string_view name);
    static void SetLayer(platform::GameObject* parent, std::string_view layerName,
                         bool includeChildren);
    // The local date and time as six plain integers under prefix + "Year" ... "Second".
    static void SaveNewDateTime(const std::string& firstSave);
    // Those six integers; missing ones take the current date and time's.
    static platform::DateTime LoadOldDateTime(const std::string& firstSave);

    // Saved progress.
    static void LoadDataSave();
    static void SaveScore();
    static void SaveCoin();
    static void SaveKey();
    static void SaveSkis();
    static void SaveHeadStart();
    static void SaveScoreBooster();
    static void SaveBodyHero();
    static void SaveSkisHero();
    static void SaveLevelRocket();
    static void SaveLevelPower();
    static void SaveLevelMagnet();
    static void SaveLevelXPoint();
    static void SaveLevelCable();
    static void SaveLevelSkis();
    static void SaveListHeroUnlock();
    static void SaveListSkisUnlock();
    static void SaveGameGuide();
    static void SaveRateGame();
    static void SaveCheckLanguage();
    static void SaveCheckInviteFB();
    static void SaveBonusFacebook();
    static void SaveBonusWinFirst();
    static void SaveNetworkNamePlay();
    static void SaveNetworkNameRoom();
    // The race result banner: typeMessage 0 a win, 1 a loss; a milestone title and its coins
    // (shown only: they were paid with the win, by SaveWinMilestone).
    static void ShowMessageWinLose(int typeMessage, const std::string& textTitle, int valueBonus);
    // A win just counted: the win count, the milestone reached and its coins land together,
    // at the decision, so a game closed during the result's animation loses none of them.
    static void SaveWinMilestone(int coins);
    static void SaveIndexTypeTerrain();
    static void SaveIndexRunTerrain();
    static void SavePointRunTerrain();
    static void SavePointHeroTerrain();
    static void SaveCodeRunTerrain();
    static void SaveDataMissions();
    static void SaveDataChallenge();
    static void SaveDataMissionsOld();
    static void SaveDataChallengeOld();
    // Missions, the challenge and their rewards. The record in use is parsed at every
    // menu and run; pickups advance it and a completion pays at once.
    static void ResetMissions();
    static void ResetChallenge();
    static void UpdateValueMissions();
    static void UpdateValueChallenge();
    // A mission item picked up; true when it completed the mission.
    static bool EatItemMissions();
    // A letter picked up at that position of the word (out of order is ignored); true when
    // it completed the word.
    static bool EatItemChallenge(int indexText);
    // Pays a reward of a kind (0 coins, 1 keys, 2 hoverboards, 3 headstarts, 4 boosters)
    // and shows it on the banner; an empty title hides the banner's title.
    static void BonusMissionsChallenge(int indexBonus, const std::string& title, int valueBonus,
                                       platform::Vec3 pointShow);
    // Adds to the count of a reward kind with its coin rounding or cap, saved; returns the
    // amount shown to the player (after the coin rounding, before the cap).
    static int AddBonus(int indexBonus, int valueBonus);
    // Coins paid as a reward: at least 100, then the nearest hundred (halves to even).
    static int RoundCoinBonus(int value);
    // The free reward a watched video pays (itemBonusViewAds "Key" or "Skis").
    static void RewardKeysSkis();
    // The one-time bonus of the first game over; the game over follows its dialog.
    static void ShowBonusFirst();
    // A run whose revive was declined or could not be paid ends here: the very first one
    // through its one-time bonus, every later one through the game over.
    static void EndRunWithoutRevive();

    // Sharing the game on the social network, which unlocks the reward character whatever
    // the share's outcome; CheckReceivedFB: that character is unlocked already.
    static void ClickShareFB();
    static void RewardShareFB(bool shared);
    static bool CheckReceivedFB();

    // The eight settings keys, in their fixed order.
    static void SaveSettingValue();

    // Back to the run-start values before every menu and run.
    static void ResetGame();
    // Saves where the track row stands, for the menu and the next run.
    static void UpdateIndexRunTerrain();
    // A paid revive: false (and nothing changed) when the keys do not cover 2^timeSaveMe.
    static bool HandleReborn();
    // The registry side of a revive.
    static void RebornGame();
    // The end of a run: coins banked, best score and track position saved, next page.
    static void HandleGameOver();
    // Whether the head-start booster may be used now; locks its button when not.
    static void SetAllowHoverbike(bool valueSet);
    // The race session in use: the published one, else the single-player one.
    static RaceSession& Race();
    // A one-shot sound (coins climb in pitch when they come quickly), and looping music on
    // an object.
    static void PlayAudioClipFree(const AudioClipRef& audio, bool typeCoin);
    static void PlayAudioClipLoop(const AudioClipRef& audio, platform::Transform* tran);

    // Worn models. A copy of itemAdd named nameItem on the bone its ItemAddHero entry for
    // codeBody names, posed by that entry and, with autoScale, scaled by it; null when the
    // body has no entry or the character lacks the bone.
    static platform::GameObject* SetModelUseItem(platform::Transform* tran,
                                                 std::string_view codeBody,
                                                 platform::GameObject* itemAdd,
                                                 std::string_view nameItem, bool autoScale);
    // Destroys the first model of that name below tran.
    static void RemoveModelUseItem(platform::Transform* tran, std::string_view nameItem);
    // Deactivates the first model of that name below tran and returns it, or null.
    static platform::GameObject* HideModelUseItem(platform::Transform* tran,
                                                  std::string_view nameItem);
    // Switches the renderers of tran's subtree, not entering children named in nameStop.
    static void SetAllRenderer(platform::Transform* tran, const StringList& nameStop, bool status);

    // The interstitial pace: every timeShowInterstitial-th call shows one if it has loaded.
    static void CheckShowAds();
    // The share-video button is pressable only while a recording waits to be shared.
    static void SetStatusButShareVideo(platform::GameObject* objButton);

    // Stored forms shared by the save and load operations.
    // Nearest integer, halves to the even neighbour, clamped to the int range.
    static long long RoundHalfEven(double value);
    // A decimal read back from the store: IntParseFast with a leading "-" honoured.
    static int ParseStoredInt(std::string_view value);
    // A terrain point: the value times 1000, rounded, "-" first when negative.
    static std::string TerrainPointToText(float value);
    static float TerrainPointFromText(std::string_view text);
};

}  // namespace zarvel
