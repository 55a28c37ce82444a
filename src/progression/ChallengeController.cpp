/*
 * Fits the shared offer panel to challenges by supplying its data table, its check of a received
 * body and the way a record is displayed.
 */
#include "progression/ChallengeController.h"

#include "platform/ui/Text.h"
#include "state/MissionRecords.h"
#include "state/Modules.h"

namespace zarvel {

const OfferController::Kind& ChallengeController::kind() const {
    // Built once and filled by position, so the entries must stay in the order of Kind's fields.
    static const Kind k{&Modules::dataChallengeUse,
                        &Modules::dataChallengeNew,
                        &Modules::dataChallengeOld,
                        &Modules::newChallenge,
                        &Modules::autoGetChallenge,
                        &Modules::linkGetChallenge,
                        "ChallengeQuvix",
                        &Modules::SaveDataChallenge,
                        &Modules::ResetChallenge,
                        &AllLanguages::menuChallenge,
                        &AllLanguages::menuTitleChallenge,
                        &AllLanguages::menuNoteChallenge,
                        &AllLanguages::menuNoChallenge};
    return k;
}

bool ChallengeController::Valid(const std::string& body) const {
    // A body counts as valid when it parses; the parsed result itself is dropped.
    return MissionRecords::ParseChallenge(body).has_value();
}

void ChallengeController::SetValueContent(const std::string& record) {
    // The word is the third field: "a;b;WORD" shows WORD. A record with fewer than three fields
    // leaves the label unchanged.
    const auto fields = MissionRecords::Split(record, ';');
    // The word comes from the service: shown as it is, never read as mark-up.
    if (textValueText && fields.size() > 2) textValueText->SetPlainText(fields[2]);
}

}  // namespace zarvel
