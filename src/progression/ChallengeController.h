#pragma once
#include "progression/OfferController.h"

namespace zarvel {

// The challenge panel of the main menu: a word whose letters are picked up in order
// within one run, for a reward.
class ChallengeController : public OfferController {
public:
    platform::Text* textValueText = nullptr;  // the word

    void GetNewChallenge() { TakeOffer(); }
    void SetValueContent(const std::string& record) override;

protected:
    const Kind& kind() const override;
    bool Valid(const std::string& body) const override;
};

}  // namespace zarvel
