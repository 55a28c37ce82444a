/*
 * Gives a displayed board the mesh and material of the hoverboard in use. FromTemplates builds the
 * records from board objects, and OnEnable picks the one whose id equals Modules::codeSkisUse, so
 * a changed choice shows the next time the object is enabled.
 */
#include "progression/ChangeMeshHoverboard.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "run/SkisController.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

void ChangeMeshHoverboard::OnEnable() {
    Transform* parent = transform().parent();
    // The parent is dressed when there is one, otherwise this object itself.
    GameObject* target = parent ? parent->gameObject() : gameObject();
    for (const auto& record : listHoverboard) {
        if (record.id != Modules::codeSkisUse) continue;
        auto* renderer = target->GetComponent<MeshRenderer>();
        if (!renderer) renderer = target->GetComponentInChildren<MeshRenderer>(true);
        if (!renderer) return;
        renderer->mesh = record.mesh;
        renderer->material = record.material;
        // The first matching record wins; with no match the current look stays.
        return;
    }
}

std::vector<SetupMeshHoverboard> ChangeMeshHoverboard::FromTemplates(
    const std::vector<GameObject*>& boards) {
    std::vector<SetupMeshHoverboard> out;
    for (GameObject* board : boards) {
        auto* skis = board ? board->GetComponent<SkisController>() : nullptr;
        auto* renderer = board ? board->GetComponentInChildren<MeshRenderer>(true) : nullptr;
        // Null boards and those lacking either component are skipped, so the result may be shorter
        // than the input.
        if (skis && renderer) out.push_back({skis->idSkis, renderer->mesh, renderer->material});
    }
    return out;
}

}  // namespace zarvel
