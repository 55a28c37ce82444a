#pragma once
#include <functional>
#include <memory>
#include <string>

namespace zarvel::platform {

enum class AdKind { Banner, Interstitial, Native, RewardedVideo };

// What an advert tells its owner, in the order a shown advert goes through them.
enum class AdEvent { Loaded, FailedToLoad, Opened, Closed, LeftApplication, Started, Rewarded };

// One advert of one unit: load it, ask whether it has loaded, show, hide, destroy. Events
// arrive on the main loop, never inside the call that caused them.
class AdObject {
public:
    virtual ~AdObject() = default;
    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;
    std::function<void(AdEvent)> onEvent;
};

// The advertising service: creates adverts per unit; the rewarded video is one shared
// instance. Chosen at start-up (the game's house adverts, or none at all).
class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual std::unique_ptr<AdObject> Create(AdKind kind, const std::string& unitId) = 0;
    virtual AdObject& RewardedVideo(const std::string& unitId) = 0;
    virtual std::string name() const = 0;
};

}  // namespace zarvel::platform
