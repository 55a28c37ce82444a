/*
 * Builds house adverts and picks a provider by name: Create hands its caller a new advert, while
 * RewardedVideo keeps one for the life of the provider.
 */
#include "platform/ads/LocalAdProvider.h"

#include "platform/ads/NoAdProvider.h"

namespace zarvel::platform {

std::unique_ptr<AdObject> LocalAdProvider::Create(AdKind kind, const std::string&) {
    return std::make_unique<HouseAdvert>(kind, look_, loadSeconds_);
}

AdObject& LocalAdProvider::RewardedVideo(const std::string&) {
    // Made on the first call and shared after that; the unit id plays no part.
    if (!rewarded_)
        rewarded_ = std::make_unique<HouseAdvert>(AdKind::RewardedVideo, look_, loadSeconds_);
    return *rewarded_;
}

std::unique_ptr<AdProvider> MakeAdProvider(const std::string& name, HouseAdvertLook look) {
    if (name == "local") return std::make_unique<LocalAdProvider>(std::move(look));
    if (name == "none") return std::make_unique<NoAdProvider>();
    return nullptr;
}

}  // namespace zarvel::platform
