#pragma once
#include <utility>

#include "platform/ads/AdProvider.h"
#include "platform/ads/HouseAdvert.h"

namespace zarvel::platform {

// The game's own house adverts: no network, drawn by the game. Loads take a moment, as
// a real network's would.
class LocalAdProvider : public AdProvider {
public:
    explicit LocalAdProvider(HouseAdvertLook look, float loadSeconds = 0.5f)
        : look_(std::move(look)), loadSeconds_(loadSeconds) {}

    std::unique_ptr<AdObject> Create(AdKind kind, const std::string& unitId) override;
    AdObject& RewardedVideo(const std::string& unitId) override;
    std::string name() const override { return "local"; }

private:
    HouseAdvertLook look_;
    float loadSeconds_;
    std::unique_ptr<HouseAdvert> rewarded_;
};

// "local" (the house adverts) or "none" (every load fails); null for any other name.
std::unique_ptr<AdProvider> MakeAdProvider(const std::string& name, HouseAdvertLook look);

}  // namespace zarvel::platform
