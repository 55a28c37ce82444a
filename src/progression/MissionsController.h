#pragma once
#include "progression/OfferController.h"

namespace zarvel {

// The missions panel of the main menu: a number of one kind of mission item to pick up
// over runs, for a reward.
class MissionsController : public OfferController {
public:
    platform::Image *iconRequire = nullptr, *iconResult = nullptr;
    platform::Text *numRequire = nullptr, *numResult = nullptr;

    void GetNewMissions() { TakeOffer(); }
    void SetValueContent(const std::string& record) override;

protected:
    const Kind& kind() const override;
    bool Valid(const std::string& body) const override;
};

}  // namespace zarvel
