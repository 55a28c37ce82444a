#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/data/MeshData.h"

namespace zarvel::assetgen {

using nlohmann::json;
using platform::ModelData;

// Turns the readable model recipes of assets/models into ModelData. A recipe names its
// nodes, places parts (boxes, cylinders, spheres, wedges, stars, torus arcs) on them with
// materials, and for characters lists pose clips built from key poses.
class ModelGen {
public:
    // A prop: "nodes" (optional), "parts", "materials" (merged over the shared ones).
    static ModelData Prop(const json& recipe, const json& sharedMaterials);
    // A rigged character from the rig, a clip library section and the character's
    // palette and own parts.
    static ModelData Character(const json& rig, const json& clipLib, const json& character,
                               const json& sharedMaterials);
    // A hoverboard from its catalogue entry (size in centimetres, colours, pattern).
    static ModelData Board(const json& board);
    // A challenge letter: a glowing token with the letter in raised blocks.
    static ModelData Letter(char c);
};

}  // namespace zarvel::assetgen
