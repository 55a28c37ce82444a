#include "run/TerrainInformation.h"

#include "platform/core/GameObject.h"
#include "run/BarrierController.h"
#include "run/ItemInformation.h"
#include "run/TerrainController.h"
#include "run/TrackRandom.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;

namespace {
void AppendChildren(GameObject* holder, std::vector<GameObject*>& out) {
    if (!holder) return;
    for (auto* child : holder->transform().children()) out.push_back(child->gameObject());
}
void AppendGrandChildren(GameObject* holder, std::vector<GameObject*>& out) {
    if (!holder) return;
    for (auto* row : holder->transform().children()) AppendChildren(row->gameObject(), out);
}
}  // namespace

void TerrainInformation::GetStart() {
    AppendChildren(containDisplays, listDisplays);
    AppendChildren(containInsteads, listInsteads);
    AppendGrandChildren(coinDisplays, listDisplays);
    AppendGrandChildren(coinInsteads, listInsteads);
    for (GameObject* obj : listObjectChilds) {
        if (!obj) continue;
        // A barrier or an item is taken itself; any other object counts as a holder and gives its
        // children.
        if (obj->GetComponent<BarrierController>() || obj->GetComponent<ItemInformation>())
            listDisplays.push_back(obj);
        else
            AppendChildren(obj, listDisplays);
    }
    // Positions are recorded after both lists are complete, so index i means the same object in
    // both.
    listOriginPointDisplays.clear();
    listOriginPointInsteads.clear();
    for (GameObject* obj : listDisplays)
        listOriginPointDisplays.push_back(obj->transform().localPosition());
    for (GameObject* obj : listInsteads)
        listOriginPointInsteads.push_back(obj->transform().localPosition());
}

void TerrainInformation::StartObject(GameObject* obj) {
    obj->SetActive(true);
    if (auto* barrier = obj->GetComponent<BarrierController>())
        barrier->CallStart();
    else if (auto* item = obj->GetComponent<ItemInformation>())
        item->CallStart();
}

void TerrainInformation::Restart(bool handleSafe) {
    if (objectTwoSide) objectTwoSide->SetActive(Modules::reducedEffect != 2);
    if (handleSafe) {
        runReset = 0;
        typeReset = 0;
        startReset = true;
        return;
    }
    startReset = false;
    for (size_t i = 0; i < listInsteads.size(); ++i) {
        listInsteads[i]->transform().SetLocalPosition(listOriginPointInsteads[i]);
        listInsteads[i]->SetActive(false);
    }
    for (size_t i = 0; i < listDisplays.size(); ++i) {
        listDisplays[i]->transform().SetLocalPosition(listOriginPointDisplays[i]);
        StartDisplay(i);
    }
    Laid();
}

void TerrainInformation::StartDisplay(size_t i) {
    TrackRandom::Scope draws(place, int(i));
    StartObject(listDisplays[i]);
}

void TerrainInformation::Laid() {
    if (auto* track = TerrainController::Main()) track->NoteLaid(*this);
}

void TerrainInformation::Update() {
    if (!startReset) return;
    // Switching lists and finishing each cost a step: 3 insteads and 5 displays need 3 + 1 + 5 + 1
    // = 10, one frame at the default.
    for (int step = 0; step < handelPerTime && startReset; ++step) StepSpreadReset();
}

void TerrainInformation::StepSpreadReset() {
    if (typeReset == 0) {
        if (runReset < int(listInsteads.size())) {
            GameObject* obj = listInsteads[size_t(runReset)];
            obj->SetActive(false);
            obj->transform().SetLocalPosition(listOriginPointInsteads[size_t(runReset)]);
            ++runReset;
        } else {
            runReset = 0;
            typeReset = 1;
        }
        return;
    }
    if (runReset >= int(listDisplays.size())) {
        runReset = 0;
        typeReset = 0;
        startReset = false;
        Laid();
        return;
    }
    listDisplays[size_t(runReset)]->transform().SetLocalPosition(
        listOriginPointDisplays[size_t(runReset)]);
    StartDisplay(size_t(runReset));
    ++runReset;
}

}  // namespace zarvel
