/*
 * Turns JSON recipes into models made of nodes, meshes, materials and clips. A Builder collects
 * the model: its scale must be set before nodes and parts are added, because both bake it into
 * their numbers, and a node must exist before a part is placed on it. AddPart finds the mesh for a
 * node and material and lets Shapes append triangles to it. For characters, Resolve follows a
 * clip's derivation down to its keys, then Finish fills the gaps and checks the times. Boards and
 * letters write their parts as JSON in code and take the same AddPart path.
 */
#include "ModelGen.h"

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "Shapes.h"

namespace zarvel::assetgen {
namespace {

using platform::AnimationChannel;
using platform::AnimationClipData;
using platform::Color;
using platform::MaterialData;
using platform::ModelNode;
using platform::Vec4;

// A single number fills the three components, so "size": 2 is a 2 x 2 x 2 box. Null, or an array
// without exactly three entries, gives def with no error, which is how a missing "at" or "rot"
// becomes zero.
Vec3 V3(const json& j, Vec3 def = Vec3(0)) {
    if (j.is_number()) return Vec3(j.get<float>());
    if (!j.is_array() || j.size() != 3) return def;
    return Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
}

// The six characters after "#" are read as base 16, so "#ffd54f" becomes 0xffd54f. Another length
// or first character throws before parsing.
Color Hex(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') throw std::runtime_error("bad colour " + s);
    return Color::FromHex(unsigned(std::stoul(s.substr(1), nullptr, 16)));
}

// A trailing capital L or R marks a side: "armL" gives "armR", while "hips" and a bare "L" come
// back unchanged. A centre node must therefore not end in either letter if it is to be left alone.
std::string SwapSide(const std::string& name) {
    if (name.size() > 1 && name.back() == 'L') return name.substr(0, name.size() - 1) + "R";
    if (name.size() > 1 && name.back() == 'R') return name.substr(0, name.size() - 1) + "L";
    return name;
}

// Nodes, meshes and materials refer to one another by index, not by pointer, since the vectors
// move their elements as they grow.
class Builder {
public:
    ModelData model;
    float scale = 1;

    // The root node carries the model's name and is what nodes without "parent" and parts without
    // "node" attach to. It sits at zero, so it does not matter that scale is still 1 here.
    Builder(const std::string& name, const json& materials) : materials_(materials) {
        model.name = name;
        AddNode(name, "", Vec3(0), Vec3(0));
    }

    // The parent must have been added already, so its index is lower than its child's. Scale goes
    // into the offset: at scale 0.5, (0, 2, 0) is stored as (0, 1, 0).
    int AddNode(const std::string& name, const std::string& parent, Vec3 at, Vec3 rot) {
        if (nodes_.count(name)) throw std::runtime_error("node twice: " + name);
        ModelNode n;
        n.name = name;
        if (!parent.empty()) {
            auto it = nodes_.find(parent);
            if (it == nodes_.end()) throw std::runtime_error("unknown parent " + parent);
            n.parent = it->second;
        }
        n.translation = at * scale;
        n.rotation = platform::EulerDegrees(rot);
        model.nodes.push_back(n);
        return nodes_[name] = int(model.nodes.size() - 1);
    }
    // A mirrored twin follows its node at once, so "armR" is ready when a later mirrored "handL"
    // needs it as parent. Reflection across x = 0 negates the x offset and the y and z angles,
    // while the angle about x stays. The name must end in L or R, or the twin has the same name
    // and AddNode throws.
    void AddNodes(const json& list) {
        for (const auto& n : list) {
            std::string parent = n.value("parent", model.name);
            AddNode(n.at("name"), parent, V3(n.value("at", json())), V3(n.value("rot", json())));
            if (n.value("mirror", false))
                AddNode(SwapSide(n.at("name")), SwapSide(parent),
                        V3(n.value("at", json())) * Vec3(-1, 1, 1),
                        V3(n.value("rot", json())) * Vec3(1, -1, -1));
        }
    }
    bool HasNode(const std::string& n) const { return nodes_.count(n) > 0; }

    // The key is a palette name or a literal "#rrggbb". Parts with the same key get the same
    // index, which MeshFor needs to merge them. Palette entries enter the model on first use, so
    // unused ones are left out.
    int Material(const std::string& key) {
        if (auto it = matIndex_.find(key); it != matIndex_.end()) return it->second;
        MaterialData m;
        m.name = key;
        if (key.size() == 7 && key[0] == '#') {
            m.baseColor = Hex(key);
        } else {
            if (!materials_.contains(key)) throw std::runtime_error("unknown material " + key);
            const json& d = materials_[key];
            if (d.is_string()) {
                m.baseColor = Hex(d);
            } else {
                m.baseColor = Hex(d.at("color"));
                if (d.contains("emission")) m.emission = Hex(d["emission"]);
                // Set after the colour, because assigning baseColor replaces its alpha too. A
                // value below 1 also marks the material transparent.
                m.baseColor.a = d.value("alpha", 1.f);
                m.transparent = m.baseColor.a < 1;
                m.unlit = d.value("unlit", false);
            }
        }
        model.materials.push_back(m);
        return matIndex_[key] = int(model.materials.size() - 1);
    }

    // With "mirror" the part is built a second time on the other side, and the flag stops that
    // second call from recursing again. Only the placement is reflected; the shape's own vertices
    // are generated the same way for both sides.
    void AddPart(const json& p, bool mirrored = false) {
        std::string node = p.value("node", model.name);
        if (mirrored) node = SwapSide(node);
        auto it = nodes_.find(node);
        if (it == nodes_.end()) throw std::runtime_error("part on unknown node " + node);
        int mat = Material(p.at("mat"));
        Vec3 at = V3(p.value("at", json()));
        Vec3 rot = V3(p.value("rot", json()));
        if (mirrored) {
            at.x = -at.x;
            rot.y = -rot.y;
            rot.z = -rot.z;
        }
        // The overall scale is outermost, so it affects offset and shape alike: at scale 2, a box
        // of size 1 at x = 3 is 2 wide and centred at x = 6. The part's own "scale" is innermost
        // and acts along the shape's axes before it is turned.
        platform::Mat4 m = glm::scale(platform::Mat4(1), Vec3(scale));
        m = glm::translate(m, at) * glm::mat4_cast(platform::EulerDegrees(rot));
        if (p.contains("scale")) m = glm::scale(m, V3(p["scale"], Vec3(1)));
        // This reference is good until another mesh is added. The mirrored call may add one, so it
        // has to stay after the drawing.
        MeshData& mesh = MeshFor(it->second, mat);
        Shapes s(mesh, m);
        std::string shape = p.at("shape");
        int seg = p.value("seg", 12);
        // Sizes are passed unscaled, since m carries the scale. A "cyl" without "rt" is straight,
        // and "rt": 0 makes it a cone.
        if (shape == "box")
            s.Box(V3(p.at("size")));
        else if (shape == "cyl")
            s.Cylinder(p.at("r"), p.value("rt", p.at("r").get<float>()), p.at("h"), seg);
        else if (shape == "sphere")
            s.Sphere(V3(p.at("r")), seg, p.value("rings", 8), p.value("hemi", false));
        else if (shape == "wedge")
            s.Wedge(V3(p.at("size")));
        else if (shape == "star")
            s.Star(p.value("points", 5), p.at("outer"), p.at("inner"), p.at("t"));
        else if (shape == "torus")
            s.Torus(p.at("R"), p.at("tube"), p.value("arc", 360.f), seg, p.value("sides", 6));
        else
            throw std::runtime_error("unknown shape " + shape);
        if (p.value("mirror", false) && !mirrored) AddPart(p, true);
    }
    void AddParts(const json& list) {
        for (const auto& p : list) AddPart(p);
    }

private:
    // There is one mesh per pair of node and material: a board's deck box and its two round ends
    // share both, so they end up in a single mesh. A new mesh must also be listed in its node,
    // which is what places it in the model.
    MeshData& MeshFor(int node, int mat) {
        auto key = std::make_pair(node, mat);
        if (auto it = meshIndex_.find(key); it != meshIndex_.end())
            return model.meshes[size_t(it->second)];
        MeshData md;
        md.name = model.nodes[size_t(node)].name + "_" + model.materials[size_t(mat)].name;
        md.material = mat;
        model.meshes.push_back(md);
        int index = int(model.meshes.size() - 1);
        model.nodes[size_t(node)].meshes.push_back(index);
        meshIndex_[key] = index;
        return model.meshes.back();
    }

    json materials_;
    std::map<std::string, int> nodes_;
    std::map<std::string, int> matIndex_;
    std::map<std::pair<int, int>, int> meshIndex_;
};

// An own entry replaces the shared one whole, not field by field: an own "glass": "#ffffff" drops
// the alpha of a shared "glass". Null on either side counts as empty.
json MergeMaterials(const json& shared, const json& own) {
    json m = shared.is_object() ? shared : json::object();
    if (own.is_object())
        for (auto& [k, v] : own.items()) m[k] = v;
    return m;
}

// ---- clips -------------------------------------------------------------------------

Vec4 QuatValue(const Quat& q) {
    // The mirroring in Resolve and the identity (0, 0, 0, 1) in Finish depend on w being last.
    return Vec4(q.x, q.y, q.z, q.w);
}

// The library and the bone list are held by reference and must outlive this. hipsRest is already
// multiplied by scale, whereas keyed positions are scaled in Resolve.
struct ClipContext {
    const json& lib;       // the section being built
    const json& fallback;  // the runner section
    const std::vector<std::string>& bones;
    Vec3 hipsRest;
    float scale;
    std::map<std::string, AnimationClipData> done;
};

// The section being built comes first, so it can override a runner clip or pose by name, even
// where a runner clip derives from that name. A clip that gives its own name as base finds itself
// again and ends in Resolve's depth error.
const json& FindDef(ClipContext& c, const std::string& name) {
    if (c.lib.contains(name)) return c.lib[name];
    if (c.fallback.contains(name)) return c.fallback[name];
    throw std::runtime_error("unknown clip " + name);
}

// The pointer leads into clip.channels, so adding a channel can invalidate it.
AnimationChannel* Channel(AnimationClipData& clip, const std::string& node,
                          AnimationChannel::Path p) {
    for (auto& ch : clip.channels)
        if (ch.node == node && ch.path == p) return &ch;
    return nullptr;
}

// Replaces the keys of an existing channel or adds a new one. The two equal keys span the clip's
// present length, so the length must be final by then.
void SetConstant(AnimationClipData& clip, const std::string& node, AnimationChannel::Path p,
                 Vec4 v) {
    AnimationChannel* ch = Channel(clip, node, p);
    if (!ch) {
        clip.channels.emplace_back();
        ch = &clip.channels.back();
        ch->node = node;
        ch->path = p;
    }
    ch->times = {0.f, std::max(clip.length, 1e-3f)};
    ch->values = {v, v};
}

// Follows "mirror" or "base" until a definition has "keys", then applies the changes of each level
// on the way back: loop, timeScale, hold. The depth limit ends circles such as two clips based on
// each other.
AnimationClipData Resolve(ClipContext& c, const std::string& name, int depth = 0) {
    if (depth > 8) throw std::runtime_error("clip derivation too deep: " + name);
    const json& d = FindDef(c, name);
    AnimationClipData clip;
    if (d.contains("keys")) {
        clip.length = d.at("length");
        // One channel per bone and path, keyed where the poses mention it.
        std::map<std::string, AnimationChannel> rot, pos;
        for (const auto& key : d["keys"]) {
            // A key may start from a named pose ("_runA") and change some bones.
            json k = key;
            // The merge is per bone: if the pose turns hips and legL and the key turns legL, hips
            // comes from the pose and legL from the key. The time is still the key's own.
            if (key.contains("pose")) {
                const json& pose = FindDef(c, key["pose"]);
                for (const char* part : {"r", "p"}) {
                    json merged = pose.value(part, json::object());
                    if (key.contains(part))
                        for (auto& [bone, e] : key[part].items()) merged[bone] = e;
                    k[part] = merged;
                }
            }
            float t = k.at("t");
            if (k.contains("r"))
                for (auto& [bone, e] : k["r"].items()) {
                    // A bone named at 0 and 0.5 but not at 0.25 gets two keys, not three. Times
                    // are appended in the order of "keys", which Finish checks later.
                    auto& ch = rot[bone];
                    ch.node = bone;
                    ch.path = AnimationChannel::Path::Rotation;
                    ch.times.push_back(t);
                    ch.values.push_back(QuatValue(platform::EulerDegrees(V3(e))));
                }
            if (k.contains("p"))
                for (auto& [bone, e] : k["p"].items()) {
                    auto& ch = pos[bone];
                    ch.node = bone;
                    ch.path = AnimationChannel::Path::Translation;
                    ch.times.push_back(t);
                    // Takes the same scale as the node offsets in AddNode, or a scaled character
                    // would move by the wrong distance. The fourth component is unused for
                    // translations.
                    ch.values.push_back(Vec4(V3(e) * c.scale, 0));
                }
        }
        for (auto& [n, ch] : rot) clip.channels.push_back(ch);
        for (auto& [n, ch] : pos) clip.channels.push_back(ch);
        clip.loop = d.value("loop", false);
    } else if (d.contains("mirror")) {
        // Both the names and the values have to change: the motion of legL goes to legR with its y
        // and z turns reversed. Negating y and z of the quaternion is the same reflection that
        // AddNodes applies to angles.
        clip = Resolve(c, d["mirror"], depth + 1);
        for (auto& ch : clip.channels) {
            ch.node = SwapSide(ch.node);
            for (auto& v : ch.values) {
                if (ch.path == AnimationChannel::Path::Rotation)
                    v = Vec4(v.x, -v.y, -v.z, v.w);
                else if (ch.path == AnimationChannel::Path::Translation)
                    v.x = -v.x;
            }
        }
    } else if (d.contains("base")) {
        // Without further entries this is the same motion under a new name.
        clip = Resolve(c, d["base"], depth + 1);
    } else {
        throw std::runtime_error("clip " + name + " has no keys, base or mirror");
    }
    // Comes after the derivation, so the clip's own flag wins over an inherited one.
    if (d.contains("loop")) clip.loop = d["loop"];
    // A factor above 1 slows the clip: with 2, a length of 0.6 becomes 1.2 and a key at 0.3 moves
    // to 0.6. Keys and length must change together, or stretched keys would fail the end check in
    // Finish. Factors multiply along a chain of clips.
    if (d.contains("timeScale")) {
        float s = d["timeScale"];
        clip.length *= s;
        for (auto& ch : clip.channels)
            for (auto& t : ch.times) t *= s;
    }
    // Runs after the scaling, so the constant keys span the final length, and after the mirroring,
    // so bone names are taken as written. It replaces whatever rotation the bone had.
    if (d.contains("hold"))
        for (auto& [bone, e] : d["hold"].items())
            SetConstant(clip, bone, AnimationChannel::Path::Rotation,
                        QuatValue(platform::EulerDegrees(V3(e))));
    clip.name = name;
    return clip;
}

// The time checks sit here, after derivation and scaling, so they see the final times and report
// the exported name. A bone without rotation keys gets the identity rotation.
AnimationClipData Finish(ClipContext& c, AnimationClipData clip, const std::string& outName) {
    clip.name = outName;
    // Every clip poses every bone, so no bone keeps a stale pose from the clip before.
    for (const auto& b : c.bones)
        if (!Channel(clip, b, AnimationChannel::Path::Rotation))
            SetConstant(clip, b, AnimationChannel::Path::Rotation, Vec4(0, 0, 0, 1));
    // The rest position keeps the hips at the rig's height in clips that do not move them.
    if (!Channel(clip, "hips", AnimationChannel::Path::Translation))
        SetConstant(clip, "hips", AnimationChannel::Path::Translation, Vec4(c.hipsRest, 0));
    for (auto& ch : clip.channels) {
        // Without keys there is no last time to read below.
        if (ch.times.empty()) continue;
        for (size_t i = 1; i < ch.times.size(); ++i)
            if (ch.times[i] < ch.times[i - 1])
                throw std::runtime_error("keys out of order in " + outName);
        // The slack absorbs float rounding: for a length of 0.6, a key at 0.60005 passes and one
        // at 0.601 throws.
        if (ch.times.back() > clip.length + 1e-4f)
            throw std::runtime_error("key after the end of " + outName);
    }
    return clip;
}

// ---- boards and letters -------------------------------------------------------------

json Part(const std::string& shape, json extra) {
    // Adds the field AddPart dispatches on, so parts made in code look like those from a recipe.
    extra["shape"] = shape;
    return extra;
}

}  // namespace

// "name" and "parts" are required. Without "nodes", the root is the one node a part can use.
ModelData ModelGen::Prop(const json& recipe, const json& sharedMaterials) {
    Builder b(recipe.at("name"),
              MergeMaterials(sharedMaterials, recipe.value("materials", json())));
    b.scale = recipe.value("scale", 1.f);
    if (recipe.contains("nodes")) b.AddNodes(recipe["nodes"]);
    b.AddParts(recipe.at("parts"));
    return b.model;
}

ModelData ModelGen::Character(const json& rig, const json& clipLib, const json& ch,
                              const json& sharedMaterials) {
    // The character's colours win over the rig's, and the rig's over the shared ones.
    json mats = MergeMaterials(MergeMaterials(sharedMaterials, rig.value("materials", json())),
                               ch.value("materials", json()));
    Builder b(ch.at("name"), mats);
    b.scale = ch.value("scale", 1.f);
    b.AddNodes(rig.at("nodes"));
    // Added after the rig, so they can hang from its bones. Reusing a rig node's name throws.
    if (ch.contains("nodes")) b.AddNodes(ch["nodes"]);
    // The rig's body parts, minus those a character replaces (a hood for the head, ...).
    std::vector<std::string> skip = ch.value("skipParts", std::vector<std::string>{});
    for (const auto& p : rig.at("parts")) {
        // A part without "id" cannot be skipped. Skipping a mirrored part drops both sides, since
        // its twin is made inside AddPart.
        std::string id = p.value("id", "");
        if (!id.empty() && std::find(skip.begin(), skip.end(), id) != skip.end()) continue;
        b.AddPart(p);
    }
    b.AddParts(ch.value("parts", json::array()));

    std::string set = ch.value("clipSet", "runner");
    std::vector<std::string> bones = rig.at("bones");
    // Stays zero if the rig has no "hips" node. It is read unscaled and multiplied when the
    // context is made, to match the offset AddNode stored.
    Vec3 hips(0);
    for (const auto& n : rig["nodes"])
        if (n.at("name") == "hips") hips = V3(n.at("at"));
    ClipContext ctx{clipLib.at(set), clipLib.at("runner"), bones, hips * b.scale, b.scale, {}};
    // Exports the clips listed in the chosen set. Runner clips that a different set does not list
    // serve just as sources for its poses and derivations.
    for (auto& [name, def] : clipLib.at(set).items()) {
        if (name.rfind("_", 0) == 0) continue;  // helper poses start with "_"
        b.model.clips.push_back(Finish(ctx, Resolve(ctx, name), name));
    }
    return b.model;
}

// The board lies around the origin with its length along z and its width along x. Its palette
// comes from the catalogue entry, plus a fixed dark colour.
ModelData ModelGen::Board(const json& d) {
    std::string name = "Hoverboard" + d.at("id").get<std::string>();
    json mats = {{"deck", d.at("deck")},
                 {"rim", d.at("rim")},
                 {"pattern", d.at("pattern").at("color")},
                 {"glow", {{"color", d.at("glow")}, {"emission", d.at("glow")}}},
                 {"dark", "#263238"}};
    // The guitar and wings patterns and the ears of the dots pattern use "pattern2", so without
    // "color2" they end in the unknown material error.
    if (d["pattern"].contains("color2")) mats["pattern2"] = d["pattern"]["color2"];
    Builder b(name, mats);
    // Sizes in the catalogue are centimetres; one unit is 50 cm at the runner's scale.
    float len = d.at("length").get<float>() / 50.f, wid = d.at("width").get<float>() / 50.f;
    // The deck reaches from y = -0.10 to -0.02, with its centre at -0.06.
    float t = 0.08f, top = -0.02f, y = top - t / 2;
    // The box and two round ends of radius wid / 2 add up to the length: 80 x 25 cm gives len 1.6,
    // wid 0.5 and core 1.1, with ends centred at -0.55 and 0.55 that reach 0.8 each way. The
    // minimum keeps the box from vanishing when the width reaches the length.
    float core = std::max(0.01f, len - wid);
    b.AddPart(Part("box", {{"size", {wid, t, core}}, {"at", {0, y, 0}}, {"mat", "deck"}}));
    for (float z : {-core / 2, core / 2})
        b.AddPart(Part(
            "cyl", {{"r", wid / 2}, {"h", t}, {"seg", 14}, {"at", {0, y, z}}, {"mat", "deck"}}));
    // Rim under the deck and a glowing hover pad.
    b.AddPart(Part("box", {{"size", {wid * 1.04f, 0.03f, core + 0.02f}},
                           {"at", {0, y - t / 2 - 0.015f, 0}},
                           {"mat", "rim"}}));
    b.AddPart(Part("box", {{"size", {wid * 0.6f, 0.03f, core * 0.8f}},
                           {"at", {0, y - t / 2 - 0.05f, 0}},
                           {"mat", "glow"}}));
    // Turning by 180 degrees about x puts the narrower "rt" end at the bottom.
    for (float z : {-core * 0.35f, core * 0.35f})
        b.AddPart(Part("cyl", {{"r", wid * 0.22f},
                               {"rt", wid * 0.16f},
                               {"h", 0.08f},
                               {"seg", 10},
                               {"at", {0, y - t / 2 - 0.08f, z}},
                               {"rot", {180, 0, 0}},
                               {"mat", "dark"}}));
    const json& pat = d["pattern"];
    std::string kind = pat.at("kind");
    // Pieces 0.016 thick then reach from -0.02, the deck's surface, to -0.004. Their upper faces
    // stay clear of the deck and do not flicker against it.
    float py = top + 0.008f;
    int n = pat.value("count", 3);
    if (kind == "stripes") {
        // Spreads the stripes over 0.6 of the length: len 1.6 and count 3 give z = -0.48, 0 and
        // 0.48. The max avoids dividing by zero; a single stripe lands at -0.48.
        for (int i = 0; i < n; ++i) {
            float z = -len * 0.3f + len * 0.6f * float(i) / float(std::max(1, n - 1));
            b.AddPart(Part(
                "box",
                {{"size", {wid * 0.9f, 0.016f, 0.07f}}, {"at", {0, py, z}}, {"mat", "pattern"}}));
        }
    } else if (kind == "stars") {
        for (int i = 0; i < n; ++i) {
            float z = -len * 0.32f + len * 0.64f * float(i) / float(std::max(1, n - 1));
            // Stars alternate between the two sides. They are built facing z, so the turn about x
            // lays them flat.
            float x = (i % 2 ? 0.25f : -0.25f) * wid;
            b.AddPart(Part("star", {{"outer", wid * 0.16f},
                                    {"inner", wid * 0.07f},
                                    {"t", 0.016f},
                                    {"at", {x, py, z}},
                                    {"rot", {-90, 0, 0}},
                                    {"mat", "pattern"}}));
        }
    } else if (kind == "split") {
        // Fills x from 0 to half the width along the straight part; the round ends keep the deck
        // colour.
        b.AddPart(Part("box", {{"size", {wid * 0.5f, 0.016f, core}},
                               {"at", {wid * 0.25f, py, 0}},
                               {"mat", "pattern"}}));
        b.AddPart(Part(
            "cyl", {{"r", 0.04f}, {"h", 0.018f}, {"at", {0, py, core / 2}}, {"mat", "pattern"}}));
    } else if (kind == "chevrons") {
        for (int i = 0; i < n; ++i) {
            // The two bars turn 35 degrees in opposite directions. Half a bar covers 0.25 * cos
            // 35, about 0.205 of the width, and its centre is 0.18 out, so both cross the middle
            // slightly and join.
            float z = -len * 0.25f + len * 0.5f * float(i) / float(std::max(1, n - 1));
            for (int s : {-1, 1})
                b.AddPart(Part("box", {{"size", {wid * 0.5f, 0.016f, 0.06f}},
                                       {"at", {s * wid * 0.18f, py, z}},
                                       {"rot", {0, s * 35, 0}},
                                       {"mat", "pattern"}}));
        }
    } else if (kind == "checker") {
        // Here "count" means rows. Cells with an even r + c are drawn and the deck shows between
        // them: count 3 draws 6 of 12. At wid 0.5 a cell is 0.1 wide and the first is centred at x
        // = -0.15.
        int cols = 4, rows = std::max(2, n);
        float cw = wid * 0.8f / float(cols), cl = core / float(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if ((r + c) % 2 == 0)
                    b.AddPart(Part("box", {{"size", {cw, 0.016f, cl}},
                                           {"at",
                                            {-wid * 0.4f + cw * (float(c) + 0.5f), py,
                                             -core / 2 + cl * (float(r) + 0.5f)}},
                                           {"mat", "pattern"}}));
    } else if (kind == "dots") {
        // The dots of a pair are shifted 0.05 in opposite directions along z, so the pair sits at
        // a slant.
        for (int i = 0; i < n; ++i) {
            float z = -len * 0.3f + len * 0.6f * float(i) / float(std::max(1, n - 1));
            for (int s : {-1, 1})
                b.AddPart(Part("cyl", {{"r", wid * 0.1f},
                                       {"h", 0.016f},
                                       {"seg", 10},
                                       {"at", {s * wid * 0.22f, py, z + s * 0.05f}},
                                       {"mat", "pattern"}}));
        }
        if (pat.value("ears", false))
            for (int s : {-1, 1})
                b.AddPart(Part("sphere", {{"r", {0.06f, 0.2f, 0.04f}},
                                          {"seg", 8},
                                          {"rings", 6},
                                          {"at", {s * wid * 0.22f, top + 0.18f, -len / 2 + 0.12f}},
                                          {"rot", {-20, 0, s * 12}},
                                          {"mat", "pattern2"}}));
    } else if (kind == "guitar") {
        // A neck with frets running forward, strings along it.
        b.AddPart(Part("box", {{"size", {wid * 0.3f, 0.016f, len * 0.55f}},
                               {"at", {0, py, len * 0.12f}},
                               {"mat", "pattern2"}}));
        // Frets share the neck's centre height but are 0.022 thick against 0.016, so they rise
        // 0.003 above it. They run from -0.10 to 0.34 of the length, inside the neck's -0.155 to
        // 0.395.
        for (int i = 0; i < n; ++i)
            b.AddPart(Part("box", {{"size", {wid * 0.3f, 0.022f, 0.015f}},
                                   {"at",
                                    {0, py,
                                     len * 0.12f - len * 0.22f +
                                         len * 0.44f * float(i) / float(std::max(1, n - 1))}},
                                   {"mat", "pattern"}}));
        b.AddPart(Part("cyl", {{"r", wid * 0.18f},
                               {"h", 0.018f},
                               {"seg", 14},
                               {"at", {0, py, -len * 0.25f}},
                               {"mat", "dark"}}));
    } else if (kind == "wings") {
        // The bars fan out, at 20, 28 and 36 degrees for count 3. Their 0.09 spacing does not
        // depend on the board's length.
        for (int s : {-1, 1})
            for (int i = 0; i < n; ++i)
                b.AddPart(
                    Part("box", {{"size", {wid * 0.45f, 0.016f, 0.05f}},
                                 {"at", {s * wid * 0.2f, py, -len * 0.15f + 0.09f * float(i)}},
                                 {"rot", {0, s * (20 + 8 * i), 0}},
                                 {"mat", "pattern"}}));
        b.AddPart(Part("sphere", {{"r", {wid * 0.12f, 0.03f, wid * 0.12f}},
                                  {"seg", 10},
                                  {"rings", 4},
                                  {"hemi", true},
                                  {"at", {0, py, len * 0.22f}},
                                  {"mat", "pattern2"}}));
    } else if (kind == "hexagons") {
        for (int i = 0; i < n; ++i) {
            // The integer division i / 2 puts two hexagons in a row: count 6 gives rows 0, 0, 1,
            // 1, 2, 2, at -0.25, 0 and 0.25 of the length.
            float z = -len * 0.25f + len * 0.5f * float(i / 2) / float(std::max(1, (n - 1) / 2));
            float x = (i % 2 ? 0.2f : -0.2f) * wid;
            b.AddPart(Part("cyl", {{"r", wid * 0.14f},
                                   {"h", 0.016f},
                                   {"seg", 6},
                                   {"at", {x, py, z}},
                                   {"mat", "pattern"}}));
        }
    } else if (kind == "racing") {
        for (int s : {-1, 1})
            b.AddPart(Part("box", {{"size", {wid * 0.1f, 0.016f, len * 0.9f}},
                                   {"at", {s * wid * 0.12f, py, 0}},
                                   {"mat", "pattern"}}));
        // The turn about x lays the cylinders along z. The dark one reaches 0.1 past the tail, and
        // the glowing disc sits at that outer end.
        for (int s : {-1, 1}) {
            b.AddPart(Part("cyl", {{"r", 0.07f},
                                   {"h", 0.3f},
                                   {"seg", 10},
                                   {"at", {s * wid * 0.32f, y, -len / 2 + 0.05f}},
                                   {"rot", {90, 0, 0}},
                                   {"mat", "dark"}}));
            b.AddPart(Part("cyl", {{"r", 0.05f},
                                   {"h", 0.02f},
                                   {"seg", 10},
                                   {"at", {s * wid * 0.32f, y, -len / 2 - 0.1f}},
                                   {"rot", {90, 0, 0}},
                                   {"mat", "glow"}}));
        }
    } else {
        throw std::runtime_error("unknown board pattern " + kind);
    }
    return b.model;
}

ModelData ModelGen::Letter(char c) {
    // A 5 x 7 block font; one string per row, top first.
    static const std::map<char, const char*> font = {
        {'A', "01110100011000111111100011000110001"}, {'B', "11110100011000111110100011000111110"},
        {'C', "01110100011000010000100001000101110"}, {'D', "11110100011000110001100011000111110"},
        {'E', "11111100001000011110100001000011111"}, {'F', "11111100001000011110100001000010000"},
        {'G', "01110100011000010111100011000101111"}, {'H', "10001100011000111111100011000110001"},
        {'I', "01110001000010000100001000010001110"}, {'J', "00111000100001000010000101001001100"},
        {'K', "10001100101010011000101001001010001"}, {'L', "10000100001000010000100001000011111"},
        {'M', "10001110111010110101100011000110001"}, {'N', "10001110011010110011100011000110001"},
        {'O', "01110100011000110001100011000101110"}, {'P', "11110100011000111110100001000010000"},
        {'Q', "01110100011000110001101011001001101"}, {'R', "11110100011000111110101001001010001"},
        {'S', "01111100001000001110000010000111110"}, {'T', "11111001000010000100001000010000100"},
        {'U', "10001100011000110001100011000101110"}, {'V', "10001100011000110001100010101000100"},
        {'W', "10001100011000110101101011010101010"}, {'X', "10001100010101000100010101000110001"},
        {'Y', "10001100010101000100001000010000100"}, {'Z', "11111000010001000100010001000011111"}};
    // The keys are the capitals A to Z, so a lower-case letter throws.
    auto it = font.find(c);
    if (it == font.end()) throw std::runtime_error(std::string("no letter ") + c);
    json mats = {{"token", {{"color", "#7c4dff"}, {"emission", "#2a1466"}}},
                 {"rim", "#ffd54f"},
                 {"glyph", {{"color", "#ffffff"}, {"emission", "#666666"}}}};
    Builder b(std::string("Letter") + c, mats);
    b.AddPart(Part("cyl", {{"r", 0.75f},
                           {"h", 0.16f},
                           {"seg", 20},
                           {"rot", {90, 0, 0}},
                           {"at", {0, 1, 0}},
                           {"mat", "token"}}));
    // Needs no turn, because Torus builds in the xy plane. Its radius equals the disc's, so the
    // tube wraps the disc's edge.
    b.AddPart(Part("torus", {{"R", 0.75f},
                             {"tube", 0.09f},
                             {"seg", 24},
                             {"sides", 6},
                             {"at", {0, 1, 0}},
                             {"mat", "rim"}}));
    // Five by seven cells measure 0.85 x 1.19, which puts the corners about 0.73 from the centre,
    // inside the disc's radius of 0.75.
    const float cell = 0.17f;
    // Row 0 is centred at y = 1.51 and row 6 at 0.49. Blocks reach from 0.06 to 0.14 off the
    // middle plane and the disc's face is at 0.08, so they are sunk by 0.02 and raised by 0.06.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (it->second[row * 5 + col] == '1')
                for (float side : {-1.f, 1.f})  // readable from both faces
                    b.AddPart(Part("box", {{"size", {cell, cell, 0.08f}},
                                           {"at",
                                            {-side * (float(col) - 2) * cell,
                                             1 + (3 - float(row)) * cell, side * 0.1f}},
                                           {"mat", "glyph"}}));
    return b.model;
}

}  // namespace zarvel::assetgen
