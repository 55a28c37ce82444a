// Draws models into one picture so they can be looked at without the game's renderer:
// flat-shaded triangles, painter's order, a three-quarter view from the front.
// Usage: zarvel_modelsheet OUT.png CELL COLUMNS MODEL.glb[:clip[@seconds]][+Item...] ...
// Items are attached as manifest.json (next to the models folder) says.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../PngFile.h"
#include "platform/anim/Animation.h"
#include "platform/assets/GltfLoader.h"
#include "platform/assets/GltfModel.h"
#include "platform/assets/SvgRasterizer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace zarvel::platform;

namespace {

// A triangle ready to paint: corners in view space, where larger z is nearer the viewer, and a
// colour with the light already applied.
struct Tri {
    Vec3 p[3];
    Color c;
    float depth;
};

// Walks the object tree and finds each object's meshes by name in one model's nodes. An object
// with no match draws nothing itself, but its children are still visited.
void Collect(Transform* t, const ModelData& m, const std::map<std::string, const ModelNode*>& nodes,
             const Mat4& view, std::vector<Tri>& out) {
    auto it = nodes.find(t->gameObject()->name());
    if (it != nodes.end()) {
        Mat4 world = view * t->localToWorldMatrix();
        for (int mi : it->second->meshes) {
            const MeshData& mesh = m.meshes[size_t(mi)];
            // A negative material index means none: the default colour and no glow.
            Color base =
                mesh.material >= 0 ? m.materials[size_t(mesh.material)].baseColor : Color{};
            Color glow = mesh.material >= 0 ? m.materials[size_t(mesh.material)].emission
                                            : Color{0, 0, 0, 1};
            for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                Tri tri;
                for (int k = 0; k < 3; ++k)
                    tri.p[k] = Vec3(world * Vec4(mesh.positions[mesh.indices[i + size_t(k)]], 1));
                // The normal comes from the transformed corners, so it follows the pose and any
                // scaling. Counter-clockwise triangles face the viewer.
                Vec3 n = glm::normalize(glm::cross(tri.p[1] - tri.p[0], tri.p[2] - tri.p[0]));
                if (n.z <= 0) continue;  // facing away
                // The light is fixed relative to the view, from the upper left front. Brightness
                // runs from 0.45 to 1; a face turned straight to the viewer gets about 0.76.
                float light =
                    0.45f +
                    0.55f * std::max(0.f, glm::dot(n, glm::normalize(Vec3(-0.4f, 0.8f, 0.6f))));
                // Glow is added after shading, so it shows on dark faces too. The cap at 1 keeps
                // each channel within two hex digits when main writes the colour.
                tri.c = {std::min(1.f, base.r * light + glow.r),
                         std::min(1.f, base.g * light + glow.g),
                         std::min(1.f, base.b * light + glow.b), 1};
                tri.depth = (tri.p[0].z + tri.p[1].z + tri.p[2].z) / 3;
                out.push_back(tri);
            }
        }
    }
    // The view matrix passes down unchanged because each object supplies its complete world
    // matrix.
    for (auto* c : t->children()) Collect(c, m, nodes, view, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr
            << "usage: zarvel_modelsheet OUT.png CELL COLUMNS MODEL.glb[:clip[@seconds]] ...\n";
        return 2;
    }
    int cell = std::stoi(argv[2]), cols = std::stoi(argv[3]);
    // Rounds up, so five models in three columns take two rows.
    int count = argc - 4, rows = (count + cols - 1) / cols;
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << cols * cell << " "
        << rows * cell << "\"><rect width=\"100%\" height=\"100%\" fill=\"#9cc3ea\"/>";
    // The right-hand rotation applies first: the model turns about y, then the result tilts about
    // x. Swapping them would lean the model sideways.
    Mat4 view = glm::rotate(Mat4(1), glm::radians(18.f), Vec3(1, 0, 0)) *
                glm::rotate(Mat4(1), glm::radians(-35.f), Vec3(0, 1, 0));
    for (int i = 0; i < count; ++i) {
        std::string entry = argv[4 + i], clip;
        std::vector<std::string> items;
        while (entry.rfind('+') != std::string::npos) {
            items.push_back(entry.substr(entry.rfind('+') + 1));
            entry = entry.substr(0, entry.rfind('+'));
        }
        std::string file = entry;
        float at = 0;
        if (auto c = entry.find(':'); c != std::string::npos) {
            file = entry.substr(0, c);
            clip = entry.substr(c + 1);
            if (auto a = clip.find('@'); a != std::string::npos) {
                at = std::stof(clip.substr(a + 1));
                clip = clip.substr(0, a);
            }
        }
        std::string err;
        auto model = GltfLoader::Load(file, err);
        if (!model) {
            std::cerr << err << "\n";
            return 1;
        }
        // Each cell starts with a new engine state; only the SVG text carries over from earlier
        // cells, so no object pointer may be kept across this call.
        Engine::Shutdown();
        GameObject* root = ModelInstantiate(model);
        if (auto* anim = root->GetComponent<Animation>(); anim && !clip.empty()) {
            if (!anim->Play(clip)) std::cerr << "no clip " << clip << " in " << file << "\n";
            anim->GetState(clip)->time = at;
            anim->Sample();
        }
        // Each root is paired with its own model because Collect looks up node names, mesh numbers
        // and materials in a single model.
        std::vector<std::pair<Transform*, ModelDataPtr>> parts{{&root->transform(), model}};
        if (!items.empty()) {
            namespace fs = std::filesystem;
            // For out/models/x.glb the manifest is out/manifest.json. It is read only when items
            // were asked for, so plain models can be drawn without one.
            fs::path dir = fs::path(file).parent_path();
            auto manifest =
                nlohmann::json::parse(std::ifstream(dir.parent_path() / "manifest.json"));
            // The character's body code picks each item's entry (the first when none fits).
            std::string body;
            // The body code stays empty for a model that is not listed or has none.
            for (const auto& m : manifest["models"])
                if (m["file"] == "models/" + fs::path(file).filename().string())
                    body = m.value("codeBody", "");
            for (const auto& item : items) {
                for (const auto& m : manifest["models"]) {
                    // A name with no wearable entry in the manifest is passed over without a
                    // message.
                    if (m["name"] != item || !m.contains("attach")) continue;
                    auto itemModel = GltfLoader::Load((dir / (item + ".glb")).string(), err);
                    if (!itemModel) continue;
                    // When several worn items share this model, one copy is attached for each.
                    for (const auto& [worn, setups] : m["attach"].items()) {
                        if (setups.empty()) continue;
                        // The first setup is the fallback; an exact match on the body code
                        // replaces it.
                        const nlohmann::json* a = &setups[0];
                        for (const auto& s : setups)
                            if (s["codeBody"] == body) {
                                a = &s;
                                break;
                            }
                        const std::string bone = (*a)["nameBoneAdd"];
                        Transform* b = nullptr;
                        std::vector<Transform*> stack{&root->transform()};
                        while (!b && !stack.empty()) {  // depth first, as the game finds bones
                            Transform* t = stack.back();
                            stack.pop_back();
                            if (t->gameObject()->name() == bone) b = t;
                            // Children go onto the stack in reverse so that the first child is
                            // taken first. The order matters when two bones share a name, since
                            // the first one found wins.
                            for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
                                stack.push_back(*it);
                        }
                        if (!b) continue;
                        GameObject* copy = ModelInstantiate(itemModel, b);
                        auto v = [](const nlohmann::json& j) { return Vec3(j[0], j[1], j[2]); };
                        // Position, angles and scale are relative to the bone, so the item follows
                        // whatever pose the clip gave it.
                        copy->transform().SetLocalPosition(v((*a)["localPoint"]));
                        copy->transform().SetLocalEulerAngles(v((*a)["localAngle"]));
                        copy->transform().SetLocalScale(v((*a)["localScale"]));
                        parts.push_back({&copy->transform(), itemModel});
                    }
                }
            }
        }
        std::vector<Tri> tris;
        for (auto& [t, m] : parts) {
            std::map<std::string, const ModelNode*> nodes;
            // The map holds pointers into the model's node list. With repeated names the last node
            // wins.
            for (const auto& n : m->nodes) nodes[n.name] = &n;
            Collect(t, *m, nodes, view, tris);
        }
        // Farthest first, because later SVG shapes cover earlier ones. Sorting by average depth is
        // approximate: long or crossing triangles can overlap in the wrong order.
        std::sort(tris.begin(), tris.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
        // The bounds start inside out, so the first corner sets both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (auto& t : tris)
            for (auto& p : t.p) lo = glm::min(lo, p), hi = glm::max(hi, p);
        // The larger extent plus a tenth fills the cell: a model 2 units high in a 200 pixel cell
        // gets about 91 pixels per unit. The small constant avoids dividing by zero. Each cell has
        // its own scale, so sizes cannot be compared between models.
        float span = std::max(hi.x - lo.x, hi.y - lo.y) * 1.1f + 1e-3f, s = float(cell) / span;
        // The cell's centre: entry 4 in three columns of 200 pixels lands at 300, 300.
        float ox = float(i % cols) * float(cell) + float(cell) / 2,
              oy = float(i / cols) * float(cell) + float(cell) / 2;
        Vec3 mid = (lo + hi) * 0.5f;
        for (auto& t : tris) {
            svg << "<path d=\"";
            // y is subtracted because SVG counts downward while the model's y points up.
            for (int k = 0; k < 3; ++k)
                svg << (k ? "L" : "M") << ox + (t.p[k].x - mid.x) * s << " "
                    << oy - (t.p[k].y - mid.y) * s;
            // Seven characters of "#rrggbb" and the terminator fill this buffer exactly.
            char col[8];
            std::snprintf(col, sizeof col, "#%02x%02x%02x", int(t.c.r * 255), int(t.c.g * 255),
                          int(t.c.b * 255));
            // The thin outline in the fill colour covers the hairline gaps that smoothed edges
            // leave between neighbouring triangles.
            svg << "Z\" fill=\"" << col << "\" stroke=\"" << col << "\" stroke-width=\"0.6\"/>";
        }
        // Without a slash, rfind gives npos, and adding 1 wraps it to 0, so the whole name is
        // shown.
        svg << "<text x=\"" << ox - float(cell) / 2 + 4 << "\" y=\"" << oy + float(cell) / 2 - 6
            << "\" font-size=\"12\" font-family=\"sans-serif\">" << file.substr(file.rfind('/') + 1)
            << " " << clip << "</text>";
    }
    svg << "</svg>";
    std::string err;
    // The sheet is rasterised once, after the last cell, so a model that fails to load earlier
    // means no picture at all.
    auto img = SvgRasterizer::RasterizeData(svg.str(), cols * cell, rows * cell, &err);
    if (!img || !zarvel::assetgen::WritePng(*img, argv[1], err)) {
        std::cerr << err << "\n";
        return 1;
    }
    Engine::Shutdown();
    return 0;
}
