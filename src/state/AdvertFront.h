#pragma once
#include <functional>

namespace zarvel {

// The game's advertising front as the registry and lower rooms see it; the advertising
// controller implements it and publishes itself while it lives.
class AdvertFront {
public:
    virtual ~AdvertFront() = default;
    virtual void RequestInterstitial(bool autoShow) = 0;
    virtual void ShowInterstitial() = 0;
    // callBack receives true only when the viewer earned the reward.
    virtual void RequestRewardBasedVideo(bool autoShow, std::function<void(bool)> callBack) = 0;

    static AdvertFront* current() { return current_; }

protected:
    static inline AdvertFront* current_ = nullptr;
};

}  // namespace zarvel
