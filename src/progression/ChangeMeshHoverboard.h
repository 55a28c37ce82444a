#pragma once
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace zarvel {

// One hoverboard design: its code and the look it gives a board model.
struct SetupMeshHoverboard {
    std::string id;
    platform::MeshPtr mesh;
    platform::MaterialPtr material;
};

// On a board model: whenever it becomes active it takes the look of the design in use
// (Modules::codeSkisUse), so every board shows the player's choice.
class ChangeMeshHoverboard : public platform::Behaviour {
public:
    std::vector<SetupMeshHoverboard> listHoverboard;

    void OnEnable() override;
    // The looks of the catalogue's boards, by code.
    static std::vector<SetupMeshHoverboard> FromTemplates(
        const std::vector<platform::GameObject*>& boards);
};

}  // namespace zarvel
