#pragma once
#include "platform/ads/AdProvider.h"

namespace zarvel::platform {

// No advertising: every load fails on the next frame, so the game's fallbacks run.
class NoAdProvider : public AdProvider {
public:
    std::unique_ptr<AdObject> Create(AdKind kind, const std::string& unitId) override;
    AdObject& RewardedVideo(const std::string& unitId) override;
    std::string name() const override { return "none"; }

private:
    std::unique_ptr<AdObject> rewarded_;
};

}  // namespace zarvel::platform
