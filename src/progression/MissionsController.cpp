/*
 * Adapts the shared offer panel to missions. The base class fetches, takes and drops the records;
 * the code here tells it which registry fields to use, whether a fetched body parses as a mission,
 * and how to draw one. Checking and drawing go through the same parser with the same item list.
 */
#include "progression/MissionsController.h"

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/LocalText.h"
#include "state/MissionRecords.h"
#include "state/Modules.h"

namespace zarvel {

namespace {
// "x" and a count; built by appending, which GCC 12 does not misread as an overlap.
std::string Times(int n) {
    std::string s = "x";
    s += std::to_string(n);
    return s;
}
}  // namespace

const OfferController::Kind& MissionsController::kind() const {
    // Holds addresses and not values, so the base class reads and writes the live registry fields.
    // Being static, the record outlives the call that returns it.
    static const Kind k{&Modules::dataMissionsUse,
                        &Modules::dataMissionsNew,
                        &Modules::dataMissionsOld,
                        &Modules::newMissions,
                        &Modules::autoGetMissions,
                        &Modules::linkGetMissions,
                        "MissionsQuvix",
                        &Modules::SaveDataMissions,
                        &Modules::ResetMissions,
                        &AllLanguages::menuMissions,
                        &AllLanguages::menuTitleMissions,
                        &AllLanguages::menuNoteMissions,
                        &AllLanguages::menuNoMissions};
    return k;
}

bool MissionsController::Valid(const std::string& body) const {
    return MissionRecords::ParseMission(body, Modules::listMissions.size()).has_value();
}

void MissionsController::SetValueContent(const std::string& record) {
    auto m = MissionRecords::ParseMission(record, Modules::listMissions.size());
    // A record that does not parse leaves the icons and numbers as they were.
    if (!m) return;
    // The cast turns a negative index into a huge one, so a single comparison rejects both ends.
    // Without an icon the old picture stays.
    if (iconRequire && size_t(m->item) < Modules::listMissions.size() &&
        Modules::listMissions[size_t(m->item)].icon)
        iconRequire->sprite = *Modules::listMissions[size_t(m->item)].icon;
    if (iconResult && size_t(m->bonusKind) < Modules::listIconBonus.size() &&
        Modules::listIconBonus[size_t(m->bonusKind)])
        iconResult->sprite = *Modules::listIconBonus[size_t(m->bonusKind)];
    LocalText::SetValueA(numRequire, Times(m->total));
    LocalText::SetValueA(numResult, Times(m->bonusValue));
}

}  // namespace zarvel
