/*
 * Builds meshes and materials from loaded model data on first request and hands out the same
 * shared objects afterwards. AddRenderers goes through MeshOf and MaterialOf, which both find
 * their slots by way of EntryOf in one cache keyed by the model's address.
 */
#include "platform/render/ModelMeshes.h"

#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace zarvel::platform {
namespace {

struct Entry {
    // Checked on every use: a model freed and another loaded at its address must not get
    // the old meshes.
    std::string name;
    size_t meshCount = 0, materialCount = 0;
    std::vector<MeshPtr> meshes;
    std::vector<MaterialPtr> materials;
};

std::unordered_map<const ModelData*, Entry>& Cache() {
    static std::unordered_map<const ModelData*, Entry> cache;
    return cache;
}

// A new key starts as an empty Entry. A mismatch in name or counts replaces the whole entry with
// null slots, one per mesh and material, which are then filled one by one on demand.
Entry& EntryOf(const ModelData& model) {
    Entry& e = Cache()[&model];
    if (e.name != model.name || e.meshCount != model.meshes.size() ||
        e.materialCount != model.materials.size() || e.meshes.size() != model.meshes.size()) {
        e = Entry{model.name, model.meshes.size(), model.materials.size(),
                  std::vector<MeshPtr>(model.meshes.size()),
                  std::vector<MaterialPtr>(model.materials.size())};
    }
    return e;
}

}  // namespace

MeshPtr ModelMeshes::MeshOf(const ModelData& model, int meshIndex) {
    if (meshIndex < 0 || size_t(meshIndex) >= model.meshes.size()) return nullptr;
    Entry& e = EntryOf(model);
    auto& m = e.meshes[size_t(meshIndex)];
    if (!m) m = std::make_shared<Mesh>(model.meshes[size_t(meshIndex)]);
    return m;
}

MaterialPtr ModelMeshes::MaterialOf(const ModelData& model, int materialIndex) {
    // An index such as -1 gets this one light grey material, so a mesh without a material of its
    // own is still drawn.
    static const MaterialPtr fallback = Material::Create({0.8f, 0.8f, 0.8f, 1});
    if (materialIndex < 0 || size_t(materialIndex) >= model.materials.size()) return fallback;
    Entry& e = EntryOf(model);
    auto& m = e.materials[size_t(materialIndex)];
    if (!m) m = Material::FromData(model.materials[size_t(materialIndex)]);
    return m;
}

void ModelMeshes::AddRenderers(GameObject* node, const ModelData& model, const ModelNode& info) {
    if (!node) return;
    for (int index : info.meshes) {
        MeshPtr mesh = MeshOf(model, index);
        // Passing this test also means that index is in range for model.meshes below.
        if (!mesh) continue;
        node->AddComponent<MeshRenderer>(mesh,
                                         MaterialOf(model, model.meshes[size_t(index)].material));
    }
}

void ModelMeshes::Clear() {
    // Meshes still held by a renderer live on, since the pointers are shared; later requests build
    // new ones.
    Cache().clear();
}

}  // namespace zarvel::platform
