#include "platform/ads/NoAdProvider.h"

#include "platform/ads/HouseAdvert.h"

namespace zarvel::platform {
namespace {

// Reports every load as failed, a frame later, like a network that never answers yes.
class FailingAdvert : public HouseAdvert {
public:
    FailingAdvert(AdKind kind) : HouseAdvert(kind, {}, 0) { failLoads = true; }
};

}  // namespace

std::unique_ptr<AdObject> NoAdProvider::Create(AdKind kind, const std::string&) {
    return std::make_unique<FailingAdvert>(kind);
}

AdObject& NoAdProvider::RewardedVideo(const std::string&) {
    if (!rewarded_) rewarded_ = std::make_unique<FailingAdvert>(AdKind::RewardedVideo);
    return *rewarded_;
}

}  // namespace zarvel::platform
