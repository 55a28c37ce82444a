#pragma once
#include <functional>
#include <memory>
#include <string_view>

namespace zarvel::platform {
class AudioClip;
class GameObject;
}  // namespace zarvel::platform

namespace zarvel {

class HeroController;

// Operations the runner calls that belong to other parts of the game (sound, power-ups,
// the crash flow, the interface, the race). Those parts bind them at start-up; an unbound
// operation is skipped with a debug line, so the runner works on its own in tests and
// before the rest is built.
struct HeroControllerHooks {
    // Modules.PlayAudioClipFree: a one-shot sound.
    static inline std::function<void(const std::shared_ptr<platform::AudioClip>&, bool typeCoin)>
        playAudioClipFree;
    // Modules.SetAllowHoverbike. Unbound, only the registry flag changes.
    static inline std::function<void(bool)> setAllowHoverbike;
    // Modules.HandleGameOver, after leaving the world.
    static inline std::function<void()> handleGameOver;
    // NetworkMagnager.ResetRoom, after leaving the world.
    static inline std::function<void()> resetRoom;
    // Puts the localised text of key ("playSwipeRight", ...) on the guide's "TextGuide".
    static inline std::function<void(platform::GameObject* textGuide, std::string_view key)>
        setGuideText;
    // PageMainGame.ShowMissionsChallenge, when the tutorial ends.
    static inline std::function<void()> showMissionsChallenge;
    // Whether a jetpack or hoverbike timer is shown: the runner then stays at flight height.
    static inline std::function<bool()> flightTimerShown;
    // The power-up side of the hoverboard (timer, stock, model), after the runner's checks.
    static inline std::function<void(HeroController&)> useSkis;
    // Ends of the flying power-ups at the start of their fall (RemoveJumperItem(true), ...).
    static inline std::function<void(HeroController&)> removeJumperItem;
    static inline std::function<void(HeroController&)> removeRocketItem;
    static inline std::function<void(HeroController&)> removeCableItem;
    // SetDownBonusRoad(typeAni): the bonus road ends.
    static inline std::function<void(HeroController&, int typeAni)> setDownBonusRoad;
    // The bonus lift at the top of its jump; returns true while it holds the runner.
    static inline std::function<bool(HeroController&)> holdBonusLift;
    // RunFlyBalloon, every frame, and FlyBalloon when the rising clip ends.
    static inline std::function<void(HeroController&)> runFlyBalloon;
    static inline std::function<void(HeroController&)> flyBalloon;

    static void Reset() {
        playAudioClipFree = {};
        setAllowHoverbike = {};
        handleGameOver = {};
        resetRoom = {};
        setGuideText = {};
        showMissionsChallenge = {};
        flightTimerShown = {};
        useSkis = {};
        removeJumperItem = {};
        removeRocketItem = {};
        removeCableItem = {};
        setDownBonusRoad = {};
        holdBonusLift = {};
        runFlyBalloon = {};
        flyBalloon = {};
    }
};

}  // namespace zarvel
