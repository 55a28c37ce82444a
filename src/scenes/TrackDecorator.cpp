#include "scenes/TrackDecorator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/GltfLoader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelMeshes.h"
#include "run/BarrierController.h"
#include "run/ChangeLightFence.h"
#include "run/ItemInformation.h"
#include "run/PowerUp.h"

namespace zarvel {

using platform::Color;
using platform::GameObject;
using platform::MaterialPtr;
using platform::MeshData;
using platform::MeshPtr;
using platform::Quat;
using platform::Vec3;
using platform::Vec4;

namespace {

// Packs a colour into 32 bits so it can serve as a cache key. Channels are clamped to 0..1 and
// rounded, so 0.5 becomes 128. Colours that round alike count as the same, and brightness above 1
// is not told apart from 1.
uint32_t Key(Color c) {
    auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

Color Mix(Color a, Color b, float t) {
    return Color::Lerp(a, b, t);
}
// Alpha is left as it is, so darkening a colour does not make it more transparent. Nothing is
// clamped here.
Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// The same small variety for an object every run: from its name and place.
float Hash01(const TrackObjectDesc& d, int salt) {
    // The salt changes the starting value, so one object can draw several unrelated numbers: a
    // building uses salts 1 to 4 for roof and awning and 10 upward for its window rows.
    uint32_t h = 2166136261u ^ uint32_t(salt);
    for (char ch : d.name) h = (h ^ uint8_t(ch)) * 16777619u;
    // Values are rounded to sixteenths before hashing, so tiny float differences don't change the
    // look: 10.03 * 16 rounds to 160, the same as 10.0.
    for (float v : {d.position.x, d.position.z, d.size.y})
        h = (h ^ uint32_t(int32_t(std::lround(v * 16)))) * 16777619u;
    // The last steps mix high bits into the low ones, since only the low 24 bits are kept below.
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return float(h & 0xffffff) / float(0x1000000);
}

// Appends a box with centre c and full size s. Each face gets four vertices of its own, 24 in
// total, because a corner shared between faces could hold just one normal and the edges would be
// shaded round.
void AddBox(MeshData& m, Vec3 c, Vec3 s, Color col) {
    const Vec3 h = s * 0.5f;
    const Vec4 v(col.r, col.g, col.b, col.a);
    auto quad = [&](Vec3 a, Vec3 b, Vec3 cc, Vec3 d, Vec3 n) {
        auto base = uint32_t(m.positions.size());
        for (Vec3 p : {a, b, cc, d}) {
            m.positions.push_back(c + p);
            m.normals.push_back(n);
            m.colors.push_back(v);
        }
        // Splits the quad into triangles 0-1-2 and 0-2-3. The offset by base is what lets many
        // boxes live in one mesh.
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
    };
    const float x = h.x, y = h.y, z = h.z;
    quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
    quad({x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {0, 0, -1});
    quad({x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, {1, 0, 0});
    quad({-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-1, 0, 0});
    quad({-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});
    quad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, {0, -1, 0});
}

// src moved into m: stretched to size, turned by euler degrees, placed at pos, one colour.
void AddShape(MeshData& m, const MeshData& src, Vec3 pos, Vec3 size, Color col,
              Vec3 euler = Vec3(0)) {
    // src is read while m grows, so the two must not be the same mesh.
    const Quat q = platform::EulerDegrees(euler);
    const Vec4 v(col.r, col.g, col.b, col.a);
    const auto base = uint32_t(m.positions.size());
    for (size_t i = 0; i < src.positions.size(); ++i) {
        // The order matters: stretch along the shape's own axes, then turn, then move. Turning
        // first would skew a stretched shape.
        m.positions.push_back(pos + q * (src.positions[i] * size));
        const Vec3 n = i < src.normals.size() ? src.normals[i] : Vec3(0, 1, 0);
        // Normals are divided by the size, not multiplied, so they stay perpendicular to a
        // stretched surface: on a flattened sphere they lean further toward the flat axis. The
        // lower limit keeps a zero size from dividing by zero.
        m.normals.push_back(glm::normalize(q * (n / glm::max(size, Vec3(1e-4f)))));
        m.colors.push_back(v);
    }
    for (uint32_t i : src.indices) m.indices.push_back(base + i);
}

// Unit wedge centred on the origin: floor at y = -0.5, rising toward +z to y = 0.5.
MeshData WedgeData() {
    MeshData m;
    m.name = "Wedge";
    const Vec3 a(-0.5f, -0.5f, -0.5f), b(0.5f, -0.5f, -0.5f), c(0.5f, -0.5f, 0.5f),
        d(-0.5f, -0.5f, 0.5f), e(-0.5f, 0.5f, 0.5f), f(0.5f, 0.5f, 0.5f);
    // Adds one flat face as a fan from its first point: four points give triangles 0-1-2 and
    // 0-2-3, three points give one. The normal comes from the first three points, so a face's
    // points must lie in one plane.
    auto face = [&](std::initializer_list<Vec3> pts) {
        std::vector<Vec3> p(pts);
        const Vec3 n = glm::normalize(glm::cross(p[1] - p[0], p[2] - p[0]));
        auto base = uint32_t(m.positions.size());
        for (const Vec3& q : p) {
            m.positions.push_back(q);
            m.normals.push_back(n);
        }
        for (uint32_t i = 1; i + 1 < p.size(); ++i)
            for (uint32_t k : {0u, i, i + 1}) m.indices.push_back(base + k);
    };
    face({a, d, c, b});  // bottom
    face({d, e, f, c});  // back (the high end)
    face({a, b, f, e});  // slope
    face({a, e, d});     // left
    face({b, c, f});     // right
    return m;
}

// A low-poly coin facing -z (toward the runner), unit diameter and 0.2 thick: a gold rim
// and a paler raised face on both sides, one mesh so a coin is one renderer.
MeshData CoinData() {
    MeshData m;
    m.name = "Coin";
    const int n = 8;
    const Vec4 gold(0.86f, 0.55f, 0.05f, 1), pale(1.0f, 0.84f, 0.25f, 1);
    auto push = [&](Vec3 p, Vec3 nrm, const Vec4& c) {
        m.positions.push_back(p);
        m.normals.push_back(nrm);
        m.colors.push_back(c);
        return uint32_t(m.positions.size() - 1);
    };
    auto ring = [](int i, float r) {
        // The added angle is half of one 45 degree step. It puts the corners at 22.5, 67.5 and so
        // on, so the octagon has flat sides at top, bottom, left and right.
        const float a = float(i) * 6.2831853f / float(n) + 0.3926991f;
        return Vec3(std::cos(a) * r, std::sin(a) * r, 0);
    };
    for (int i = 0; i < n; ++i) {  // rim
        Vec3 a = ring(i, 0.5f), b = ring(i + 1, 0.5f);
        // The sum of the two corner directions points through the middle of the side, which gives
        // that side one flat normal.
        Vec3 nrm = glm::normalize(ring(i, 1) + ring(i + 1, 1));
        uint32_t q[4] = {
            push(a + Vec3(0, 0, -0.08f), nrm, gold), push(b + Vec3(0, 0, -0.08f), nrm, gold),
            push(b + Vec3(0, 0, 0.08f), nrm, gold), push(a + Vec3(0, 0, 0.08f), nrm, gold)};
        for (int k : {0, 3, 2, 0, 2, 1}) m.indices.push_back(q[k]);
    }
    // The face toward the runner: a gold ring and a paler raised centre.
    {
        const Vec3 nrm(0, 0, -1);
        const uint32_t c = push(Vec3(0, 0, -0.1f), nrm, pale);
        // Corners at radius 0.34 are pushed twice, once gold and once pale. Colour is stored per
        // vertex, so sharing them would blend the two colours across the ring instead of leaving a
        // sharp edge.
        for (int i = 0; i < n; ++i) {
            uint32_t a = push(ring(i, 0.5f) + Vec3(0, 0, -0.08f), nrm, gold);
            uint32_t b = push(ring(i + 1, 0.5f) + Vec3(0, 0, -0.08f), nrm, gold);
            uint32_t ga = push(ring(i, 0.34f) + Vec3(0, 0, -0.08f), nrm, gold);
            uint32_t gb = push(ring(i + 1, 0.34f) + Vec3(0, 0, -0.08f), nrm, gold);
            uint32_t ia = push(ring(i, 0.34f) + Vec3(0, 0, -0.1f), nrm, pale);
            uint32_t ib = push(ring(i + 1, 0.34f) + Vec3(0, 0, -0.1f), nrm, pale);
            for (uint32_t k : {a, gb, b, a, ga, gb, c, ib, ia}) m.indices.push_back(k);
        }
    }
    // The back, seen only when a coin turns: plain gold.
    {
        const Vec3 nrm(0, 0, 1);
        const uint32_t c = push(Vec3(0, 0, 0.08f), nrm, gold);
        std::vector<uint32_t> rim;
        for (int i = 0; i < n; ++i)
            rim.push_back(push(ring(i, 0.5f) + Vec3(0, 0, 0.08f), nrm, gold));
        // rim holds just n entries, so the modulo joins the last corner back to the first.
        for (int i = 0; i < n; ++i)
            for (uint32_t k : {c, rim[size_t(i)], rim[size_t((i + 1) % n)]}) m.indices.push_back(k);
    }
    return m;
}

const char* PowerUpModel(TypeItems t) {
    return PowerUp::Of(t).pickupModel;
}

}  // namespace

TrackDecorator::TrackDecorator(std::map<std::string, TrackThemeDesc> themes)
    : themes_(std::move(themes)),
      cube_(platform::Mesh::Cube()),
      cylinder_(platform::Mesh::Cylinder(10)),
      sphere_(platform::Mesh::Sphere(10, 7)) {
    // The wedge is kept both as raw data and as a mesh: the mesh is drawn, while Obstacle copies
    // the data and stretches it into a ramp's collider.
    wedgeData_ = std::make_shared<const MeshData>(WedgeData());
    wedge_ = std::make_shared<platform::Mesh>(*wedgeData_);
    coin_ = std::make_shared<platform::Mesh>(CoinData());
}

TrackDecorator::~TrackDecorator() {
    // Withdraws only its own registration, so destroying an older decorator after a newer one was
    // bound leaves the newer one published.
    if (TrackDecoration::current() == this) TrackDecoration::Publish(nullptr);
}

void TrackDecorator::Bind() {
    TrackDecoration::Publish(this);
}

size_t TrackDecorator::meshCount() const {
    // The 5 are the cube, cylinder, sphere, wedge and coin made in the constructor. Models whose
    // loading failed stay in the map without data and add nothing.
    size_t n = 5 + railBeds_.size() + merged_.size();
    for (const auto& [name, m] : models_)
        if (m->data) n += m->data->meshes.size();
    return n;
}

// Returns one shared material per colour, emission and unlit flag. Changing a returned material
// changes the look of whatever else uses it. Since the key is rounded, later callers with a nearly
// equal colour get the first caller's exact one.
MaterialPtr TrackDecorator::Mat(Color color, Color emission, bool unlit) {
    auto key = std::make_tuple(Key(color), Key(emission), unlit);
    auto it = materials_.find(key);
    if (it != materials_.end()) return it->second;
    auto m = platform::Material::Create(color);
    m->emission = emission;
    m->unlit = unlit;
    materials_.emplace(key, m);
    return m;
}

// An unknown theme and a theme that lacks this key both give the fallback. Calls can therefore be
// nested, as Segment does for the far ground.
Color TrackDecorator::ThemeColor(const std::string& theme, const std::string& key,
                                 Color fallback) const {
    auto t = themes_.find(theme);
    if (t == themes_.end()) return fallback;
    auto c = t->second.colors.find(key);
    return c == t->second.colors.end() ? fallback : c->second;
}

// build runs only the first time a key is seen; later calls get the stored mesh. A value that
// shapes the mesh but is absent from the key would thus have no effect after the first build.
MeshPtr TrackDecorator::Merged(const std::string& key,
                               const std::function<void(MeshData&)>& build) {
    if (auto it = merged_.find(key); it != merged_.end()) return it->second;
    MeshData m;
    // The mesh is named after the part of the key before the first bar, so "Wall|0.500|..." gives
    // "Wall". A key without a bar is used whole.
    m.name = key.substr(0, key.find('|'));
    build(m);
    auto mesh = std::make_shared<platform::Mesh>(std::move(m));
    merged_.emplace(key, mesh);
    return mesh;
}

// Builds text such as "Portal|10.000|6.000|ff0000ff", the last part being opaque red. Numbers keep
// three decimals, so sizes that agree to a thousandth share a mesh.
std::string TrackDecorator::MergeKey(const char* what, std::initializer_list<float> numbers,
                                     std::initializer_list<Color> colors) {
    std::string k = what;
    char buf[32];
    for (float f : numbers) {
        std::snprintf(buf, sizeof buf, "|%.3f", double(f));
        k += buf;
    }
    for (Color c : colors) {
        std::snprintf(buf, sizeof buf, "|%08x", unsigned(Key(c)));
        k += buf;
    }
    return k;
}

MeshPtr TrackDecorator::RailBed(float length, Color sleeper, Color floor) {
    // Length is keyed in sixteenths, so 10.0 and 10.02 both give 160 and share the bed built for
    // whichever came first.
    auto key = std::make_tuple(int(std::lround(length * 16)), Key(sleeper), Key(floor));
    if (auto it = railBeds_.find(key); it != railBeds_.end()) return it->second;
    // One mesh per length and colour: ballast, sleepers and two steel rails, so a lane of
    // track is one renderer.
    MeshData m;
    m.name = "RailBed";
    // A darker bed than the street, so the lanes and the gold coins over them stand out.
    const Color ballast = Scale(Mix(floor, sleeper, 0.45f), 0.6f);
    const Color steel = Color::FromHex(0xd5d9de);
    AddBox(m, {0, -0.03f, 0}, {3.0f, 0.06f, length}, ballast);
    // One sleeper per full 1.5 units, then spread evenly: length 10 gives 6 sleepers about 1.67
    // apart, the first at -4.17. The half step at each end keeps the spacing even where two beds
    // of equal length meet. A very short bed still gets one.
    const int n = std::max(1, int(std::floor(length / 1.5f)));
    for (int i = 0; i < n; ++i) {
        float z = -length * 0.5f + (float(i) + 0.5f) * length / float(n);
        AddBox(m, {0, 0.02f, z}, {2.5f, 0.12f, 0.5f}, sleeper);
    }
    for (float x : {-0.75f, 0.75f}) AddBox(m, {x, 0.12f, 0}, {0.16f, 0.18f, length}, steel);
    auto mesh = std::make_shared<platform::Mesh>(std::move(m));
    railBeds_.emplace(key, mesh);
    return mesh;
}

// Loads a model on first request and remembers the outcome, failures included, so a missing file
// is looked for once and adds one line to modelErrors_. Returns null for a failed model. The
// models are held through pointers, so a returned address stays good while the map grows.
const TrackDecorator::Model* TrackDecorator::ModelNamed(const std::string& name) {
    auto it = models_.find(name);
    if (it == models_.end()) {
        auto model = std::make_unique<Model>();
        std::string err;
        const std::string path = platform::AssetPaths::FindGenerated("models/" + name + ".glb");
        if (path.empty())
            err = "not found";
        else
            model->data = platform::GltfLoader::Load(path, err);
        if (model->data) {
            // Bounds in model space over every node's meshes.
            std::vector<platform::Mat4> world(model->data->nodes.size());
            bool any = false;
            Vec3 lo(1e9f), hi(-1e9f);
            for (size_t i = 0; i < model->data->nodes.size(); ++i) {
                const auto& n = model->data->nodes[i];
                platform::Mat4 local = glm::translate(platform::Mat4(1), n.translation) *
                                       glm::mat4_cast(n.rotation) *
                                       glm::scale(platform::Mat4(1), n.scale);
                // A parent's matrix is used only if the parent comes earlier in the list, since
                // later ones aren't computed yet; otherwise the node counts as a root. FitModel
                // follows the same rule, so bounds and placement agree.
                world[i] =
                    n.parent >= 0 && size_t(n.parent) < i ? world[size_t(n.parent)] * local : local;
                for (int mi : n.meshes) {
                    if (mi < 0 || size_t(mi) >= model->data->meshes.size()) continue;
                    for (const Vec3& p : model->data->meshes[size_t(mi)].positions) {
                        // Each point is transformed rather than the corners of a mesh's box, which
                        // would give too large a bound for turned nodes.
                        Vec3 w = Vec3(world[i] * Vec4(p, 1));
                        lo = glm::min(lo, w);
                        hi = glm::max(hi, w);
                        any = true;
                    }
                }
            }
            // Without a single point the bounds would still be the huge starting values, inside
            // out. Dropping the data makes the model count as failed, so callers draw their
            // fallback.
            if (any) {
                model->min = lo;
                model->max = hi;
            } else {
                model->data.reset();
                err = "no meshes";
            }
        }
        if (!model->data) modelErrors_ += name + ": " + err + "\n";
        it = models_.emplace(name, std::move(model)).first;
    }
    return it->second->data ? it->second.get() : nullptr;
}

// Adds one visible child to parent, with a position, size and turn local to it. Unit shapes get
// their real size here; meshes already merged at full size are passed a size of 1.
GameObject* TrackDecorator::Part(GameObject* parent, const MeshPtr& mesh, const MaterialPtr& mat,
                                 Vec3 pos, Vec3 size, Vec3 euler) {
    auto* go = GameObject::Create("Look", &parent->transform());
    go->transform().SetLocalPosition(pos);
    if (euler != Vec3(0)) go->transform().SetLocalEulerAngles(euler);
    go->transform().SetLocalScale(size);
    go->AddComponent<platform::MeshRenderer>(mesh, mat);
    return go;
}

// Stretches a model so that its bounds fill the box lo..hi in the parent's space. If the model is
// unavailable it returns false before creating anything, so the caller can draw a fallback without
// cleaning up.
bool TrackDecorator::FitModel(GameObject* parent, const std::string& name, Vec3 lo, Vec3 hi,
                              bool castShadow) {
    const Model* m = ModelNamed(name);
    if (!m) return false;
    // A model that is flat along an axis has no extent there; the small minimum avoids a division
    // by zero.
    const Vec3 ext = glm::max(m->max - m->min, Vec3(1e-4f));
    const Vec3 k = (hi - lo) / ext;
    // The model's box maps onto [lo, hi]: one holder carries the stretch, the nodes keep
    // their own placement under it, flattened (no node objects in between).
    auto* fit = GameObject::Create("Look", &parent->transform());
    fit->transform().SetLocalScale(k);
    // Each axis is scaled by itself and the model's lower corner is moved onto lo. For a model
    // from -1 to 3 put into -1..1, k is 0.5 and the offset -0.5, so 3 lands on 1.5 - 0.5 = 1.
    fit->transform().SetLocalPosition(lo - m->min * k);
    const auto& data = *m->data;
    std::vector<Vec3> pos(data.nodes.size()), scl(data.nodes.size());
    std::vector<Quat> rot(data.nodes.size());
    for (size_t i = 0; i < data.nodes.size(); ++i) {
        const auto& n = data.nodes[i];
        if (n.parent >= 0 && size_t(n.parent) < i) {
            const size_t p = size_t(n.parent);
            // Collapses the node tree into one position, rotation and scale per node, working from
            // the parent's finished values. Kept apart like this, the three match the matrices in
            // ModelNamed as long as parents scale evenly on all axes.
            pos[i] = pos[p] + rot[p] * (scl[p] * n.translation);
            rot[i] = rot[p] * n.rotation;
            scl[i] = scl[p] * n.scale;
        } else {
            pos[i] = n.translation;
            rot[i] = n.rotation;
            scl[i] = n.scale;
        }
        for (int mi : n.meshes) {
            auto mesh = platform::ModelMeshes::MeshOf(data, mi);
            if (!mesh) continue;
            auto mat = platform::ModelMeshes::MaterialOf(data, data.meshes[size_t(mi)].material);
            // A mesh without a material becomes light grey. Plain materials are swapped for the
            // cached one; textured, transparent or double-sided ones are kept, because Mat carries
            // only colour, emission and the unlit flag and would lose the rest.
            if (!mat)
                mat = Mat(Color::FromHex(0xcccccc));
            else if (!mat->texture && !mat->transparent && !mat->doubleSided)
                mat = Mat(mat->color, mat->emission, mat->unlit);  // one per colour, all models
            auto* go = GameObject::Create(n.name, &fit->transform());
            go->transform().SetLocalPosition(pos[i]);
            go->transform().SetLocalRotation(rot[i]);
            go->transform().SetLocalScale(scl[i]);
            auto* r = go->AddComponent<platform::MeshRenderer>(mesh, mat);
            r->castShadow = castShadow;
        }
    }
    return true;
}

void TrackDecorator::Decorate(GameObject* go, const TrackObjectDesc& d) {
    if (!go) return;
    if (d.kind == TrackKind::segment)
        Segment(go, d);
    else if (d.kind == TrackKind::letter)
        Letter(go, d);
    else if (d.kind.role() == TrackRole::ground)
        Ground(go, d);
    else if (d.kind.role() == TrackRole::obstacle)
        Obstacle(go, d);
    else if (d.kind.role() == TrackRole::pickup)
        Pickup(go, d);
    else if (d.kind.role() == TrackRole::decoration)
        Scenery(go, d);
}

void TrackDecorator::Segment(GameObject* go, const TrackObjectDesc& d) {
    // Beyond the side walls: pavements, then the theme's ground out to the skyline.
    const float L = d.size.z;
    const float wallX = d.size.x * 0.5f;
    const Color floor = ThemeColor(d.theme, "floor", Color::FromHex(0xb8a58a));
    const Color pave = ThemeColor(d.theme, "pavement", Mix(floor, Color::FromHex(0xffffff), 0.3f));
    // Without a "ground" colour the far ground is the floor colour moved 35% toward the horizon;
    // if the theme has no horizon either, it is simply the floor colour.
    const Color far =
        ThemeColor(d.theme, "ground", Mix(floor, ThemeColor(d.theme, "horizon", floor), 0.35f));
    const auto& cube = cube_->data();
    auto mesh = Merged(MergeKey("Street", {L, wallX}, {pave, far}), [&](MeshData& m) {
        for (float side : {-1.0f, 1.0f}) {
            // The strips meet without a gap: the pavement runs from 0.5 to 6.5 beyond the wall
            // line and the ground from 6.5 to 86.5. Their tops lie at 0.1 and -0.1, so the
            // pavement stands 0.2 higher.
            AddShape(m, cube, {side * (wallX + 3.5f), -0.05f, 0}, {6.0f, 0.3f, L}, pave);
            AddShape(m, cube, {side * (wallX + 46.5f), -0.3f, 0}, {80.0f, 0.4f, L}, far);
        }
    });
    // White, because the two colours are already stored in the mesh's vertices. This lets one
    // renderer show both.
    Part(go, mesh, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
}

void TrackDecorator::Ground(GameObject* go, const TrackObjectDesc& d) {
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->SetSize(d.size);
    if (d.kind == TrackKind::rail) {
        // The bed sits on the collider's top, which is where the runner's feet are.
        auto* r = GameObject::Create("Look", &go->transform());
        r->transform().SetLocalPosition({0, d.size.y * 0.5f - 0.04f, 0});
        r->AddComponent<platform::MeshRenderer>(
            RailBed(d.size.z, d.color, ThemeColor(d.theme, "floor", d.color)),
            Mat(Color::FromHex(0xffffff)));
        return;
    }
    if (d.kind == TrackKind::floor) {
        // The street and a pale line between the lanes, so the three lanes read at a glance.
        const Color line = Mix(d.color, Color::FromHex(0xfff8e8), 0.3f);
        const Vec3 sz = d.size;
        auto mesh =
            Merged(MergeKey("Floor", {sz.x, sz.y, sz.z}, {d.color, line}), [&](MeshData& m) {
                AddShape(m, cube_->data(), Vec3(0), sz, d.color);
                for (float x : {-2.5f, 2.5f})
                    AddShape(m, cube_->data(), {x, sz.y * 0.5f + 0.005f, 0}, {0.14f, 0.02f, sz.z},
                             line);
            });
        Part(go, mesh, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
        return;
    }
    // Roof: the slab and a paler underside band.
    Part(go, cube_, Mat(d.color), Vec3(0), d.size);
    // The underside only sees the ground's light: a little glow keeps the tunnel readable.
    const Color under = Mix(d.color, Color::FromHex(0xe8e0d8), 0.3f);
    Part(go, cube_, Mat(under, Scale(under, 0.45f)), {0, -d.size.y * 0.5f - 0.15f, 0},
         {d.size.x - 2, 0.3f, d.size.z});
}

void TrackDecorator::Obstacle(GameObject* go, const TrackObjectDesc& d) {
    const Vec3 s = d.size, h = s * 0.5f;
    const TrackKind k = d.kind;
    if (k == TrackKind::trainRamp) {
        auto* mc = go->AddComponent<platform::MeshCollider>();
        // The collider mesh is the unit wedge stretched to the ramp's size.
        MeshData scaled = *wedgeData_;
        for (auto& p : scaled.positions) p *= s;
        mc->SetMesh(std::make_shared<const MeshData>(std::move(scaled)));
        if (!FitModel(go, "Ramp", -h, h)) Part(go, wedge_, Mat(d.color), Vec3(0), s);
        return;
    }
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->SetSize(s);
    if (k == TrackKind::wallLeft || k == TrackKind::wallRight) {
        // Reads as a low kerb with a railing; it still stops a runner at its full height.
        const float side = k == TrackKind::wallLeft ? 1.0f : -1.0f;  // toward the track
        const Color rail = Mix(d.color, Color::FromHex(0xffffff), 0.6f);
        const Color cap = Mix(d.color, Color::FromHex(0xffffff), 0.35f);
        auto mesh =
            Merged(MergeKey("Wall", {s.x, s.y, s.z, side}, {d.color, rail}), [&](MeshData& m) {
                const auto& cube = cube_->data();
                AddShape(m, cube, {0, -h.y + 0.45f, 0}, {s.x, 0.9f, s.z}, d.color);
                AddShape(m, cube, {side * 0.05f, -h.y + 0.93f, 0}, {s.x * 1.1f, 0.08f, s.z}, cap);
                AddShape(m, cube, {0, h.y - 0.08f, 0}, {0.16f, 0.16f, s.z}, rail);
                AddShape(m, cube, {0, -h.y + 1.6f, 0}, {0.08f, 0.08f, s.z}, rail);
                const int posts = std::max(1, int(s.z / 3.0f));
                for (int i = 0; i < posts; ++i)
                    AddShape(m, cube,
                             {0, -h.y + 1.7f, -h.z + (float(i) + 0.5f) * s.z / float(posts)},
                             {0.12f, 1.6f, 0.12f}, rail);
            });
        Part(go, mesh, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
        return;
    }
    if (k == TrackKind::barrierHigh) {
        // The bar is what collides; its posts stand on the floor below it.
        const float ground = -go->transform().localPosition().y;
        if (!FitModel(go, "BarrierHigh", {-h.x, ground, -h.z}, h)) {
            Part(go, cube_, Mat(d.color), Vec3(0), s);
            for (float x : {-h.x + 0.15f, h.x - 0.15f})
                Part(go, cube_, Mat(Color::FromHex(0x5a5f66)), {x, (ground - h.y) * 0.5f, 0},
                     {0.22f, -ground - h.y, 0.22f});
        }
        return;
    }
    const char* model = k == TrackKind::barrierLow     ? "BarrierLow"
                        : k == TrackKind::barrierBlock ? "BarrierTall"
                                                       : "Train";
    if (!FitModel(go, model, -h, h)) Part(go, cube_, Mat(d.color), Vec3(0), s);
    if (auto* ctrl = go->GetComponent<BarrierController>(); ctrl && k == TrackKind::train) {
        // Headlamps on the face toward the runner, lit with the horn.
        auto* lights = GameObject::Create("Lights", &go->transform());
        const Color lamp = Color::FromHex(0xfff3c4);
        for (float x : {-h.x + 0.7f, h.x - 0.7f})
            Part(lights, sphere_, Mat(lamp, lamp, true), {x, -h.y + 1.1f, -h.z - 0.08f},
                 {0.7f, 0.7f, 0.12f});
        Part(lights, cube_, Mat(Color::FromHex(0xff4d4d), Color::FromHex(0xff3030), true),
             {0, h.y - 0.5f, -h.z - 0.08f}, {1.2f, 0.3f, 0.1f});
        lights->SetActive(false);
        ctrl->listLights = lights;
    }
}

void TrackDecorator::Pickup(GameObject* go, const TrackObjectDesc& d) {
    const Vec3 s = d.size, h = s * 0.5f;
    if (d.kind == TrackKind::tunnelStart || d.kind == TrackKind::tunnelEnd) {
        auto* box = go->AddComponent<platform::BoxCollider>();
        box->SetSize(s);
        box->SetTrigger(true);
        // The tunnel mouth: a lintel over the opening and a jamb each side, in the roof's
        // colour, so a tunnel reads from afar and not as a bridge.
        const Color wall = ThemeColor(d.theme, "roof", Color::FromHex(0x7a4b3a));
        const Color trim = Mix(wall, Color::FromHex(0xffffff), 0.3f);
        auto mesh = Merged(MergeKey("Portal", {s.x, s.y}, {wall, trim}), [&](MeshData& m) {
            const auto& cube = cube_->data();
            AddShape(m, cube, {0, h.y + 1.75f, 0}, {s.x + 8, 3.5f, 1.0f}, wall);
            AddShape(m, cube, {0, h.y + 0.15f, -0.05f}, {s.x + 0.4f, 0.3f, 1.1f}, trim);
            for (float x : {-1.0f, 1.0f})
                AddShape(m, cube, {x * (h.x + 2), 0, 0}, {4, s.y, 1.0f}, wall);
        });
        Part(go, mesh, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
        if (d.kind == TrackKind::tunnelStart) {
            // A signal beside the mouth that changes by itself.
            auto lit = [&](std::uint32_t hex) {
                return Mat(Color::FromHex(hex), Color::FromHex(hex), true);
            };
            GameObject* lamp =
                Part(go, sphere_, lit(0xff3b30), {h.x + 2.6f, h.y + 0.9f, -0.6f}, Vec3(0.9f));
            auto* signal = lamp->AddComponent<ChangeLightFence>();
            signal->lightRed = lit(0xff3b30);
            signal->lightGreen = lit(0x34c759);
            signal->lightYellow = lit(0xffcc00);
        }
        return;
    }
    if (d.kind == TrackKind::coin) {
        auto* sphere = go->AddComponent<platform::SphereCollider>();
        sphere->SetRadius(0.5f * std::max(s.x, s.y));
        sphere->SetTrigger(true);
        // Our own low-poly coin: a row shows hundreds of them, so each is one small mesh.
        // It is the part the pickup spins, about its own centre.
        GameObject* show = Part(go, coin_, Mat(Color::FromHex(0xffffff), Color::FromHex(0x261800)),
                                Vec3(0), {s.x, s.y, s.z / 0.2f});
        if (auto* info = go->GetComponent<ItemInformation>(); info && !info->meshShow)
            info->meshShow = show;
        return;
    }
    auto* box = go->AddComponent<platform::BoxCollider>();
    box->SetSize(s);
    box->SetTrigger(true);
    const TypeItems type =
        d.item ? d.item->typeItem : (d.kind == TrackKind::key ? TypeItems::key : TypeItems::magnet);
    // A soft glowing halo behind the pickup so it shows against any wall colour.
    Part(go, sphere_, Mat(d.color, Scale(d.color, 0.9f), true), {0, 0, 0.1f},
         Vec3(std::max(s.x, s.y) * 1.15f, std::max(s.x, s.y) * 1.15f, 0.05f));
    // The model spins inside a holder at the pickup's centre; the halo stays put.
    auto* show = GameObject::Create("MeshShow", &go->transform());
    if (!FitModel(show, PowerUpModel(type), -h, h, true))
        Part(show, sphere_, Mat(d.color, Scale(d.color, 0.5f)), Vec3(0), s)
            ->GetComponent<platform::MeshRenderer>()
            ->castShadow = true;
    if (auto* info = go->GetComponent<ItemInformation>(); info && !info->meshShow)
        info->meshShow = show;
}

void TrackDecorator::Letter(GameObject* go, const TrackObjectDesc& d) {
    const Vec3 h = d.size * 0.5f;
    if (!FitModel(go, d.name, -h, h, true))
        Part(go, sphere_, Mat(Color::FromHex(0xffd60a)), Vec3(0), d.size);
}

void TrackDecorator::Scenery(GameObject* go, const TrackObjectDesc& d) {
    const Vec3 s = d.size, h = s * 0.5f;
    const TrackKind k = d.kind;
    const float toTrack = go->transform().localPosition().x > 0 ? -1.0f : 1.0f;
    if (k == TrackKind::building) {
        const Color roof = ThemeColor(d.theme, "roof", Scale(d.color, 0.72f));
        const Color win = ThemeColor(d.theme, "window", Color::FromHex(0x6f9cc4));
        const bool lit = themes_.count(d.theme) && themes_.at(d.theme).colors.count("window");
        Part(go, cube_, Mat(d.color), Vec3(0), s);
        Part(go, cube_, Mat(roof), {0, h.y + 0.25f, 0}, {s.x * 1.05f, 0.5f, s.z * 1.05f});
        if (Hash01(d, 1) < 0.6f)
            Part(go, cube_, Mat(roof), {(Hash01(d, 2) - 0.5f) * h.x, h.y + 1.1f, 0},
                 {s.x * 0.3f, 1.6f, s.z * 0.35f});
        // Window bands on the face toward the track, lit ones glow in the evening.
        const float face = toTrack * (h.x + 0.03f);
        const int rows = std::max(0, int((s.y - 3.5f) / 3.2f));
        for (int r = 0; r < rows; ++r) {
            const bool on = lit && Hash01(d, 10 + r) < 0.7f;
            const Color c = on ? win : (lit ? Scale(roof, 0.8f) : win);
            Part(go, cube_, on ? Mat(c, Scale(c, 0.85f)) : Mat(c),
                 {face, -h.y + 3.2f + float(r) * 3.2f, 0}, {0.08f, 1.5f, s.z * 0.82f});
        }
        // A shop awning at street level.
        if (!lit && Hash01(d, 3) < 0.5f)
            Part(go, cube_, Mat(Color::FromHex(Hash01(d, 4) < 0.5f ? 0x2fa39a : 0xe8553b)),
                 {face + toTrack * 0.7f, -h.y + 2.6f, 0}, {1.4f, 0.15f, s.z * 0.7f},
                 {0, 0, -toTrack * 12});
    } else if (k == TrackKind::container) {
        Part(go, cube_, Mat(d.color), Vec3(0), s);
        const Color rib = Color::FromHex(0x3a4448);
        for (int i = 0; i < 3; ++i)
            Part(go, cube_, Mat(rib),
                 {toTrack * (h.x + 0.02f), 0, -h.z + (float(i) + 0.5f) * s.z / 3},
                 {0.06f, s.y * 0.92f, 0.25f});
    } else if (k == TrackKind::crane) {
        const Color white = Color::FromHex(0xf2f2ee);
        Part(go, cube_, Mat(d.color), Vec3(0), s);
        const float reach = 20;
        Part(go, cube_, Mat(d.color), {toTrack * (reach * 0.5f - 2), h.y - 0.6f, 0},
             {reach, 1.0f, 1.2f});
        Part(go, cube_, Mat(d.color), {-toTrack * 4, h.y - 0.6f, 0}, {7, 0.9f, 1.0f});
        Part(go, cube_, Mat(Color::FromHex(0x4a4f58)), {-toTrack * 6.5f, h.y - 1.6f, 0},
             {2.2f, 2.0f, 2.0f});
        Part(go, cube_, Mat(white), {toTrack * 1.8f, h.y - 2.2f, 0}, {2.2f, 2.0f, 2.0f});
        Part(go, cube_, Mat(Color::FromHex(0x3a3f46)), {toTrack * (reach - 5), h.y - 5.6f, 0},
             {0.1f, 10, 0.1f});
    } else if (k == TrackKind::lamp) {
        const Color bulb = ThemeColor(d.theme, "window", Color::FromHex(0xfff2c0));
        auto pole = Merged(MergeKey("Lamp", {s.x, s.y, toTrack}, {d.color}), [&](MeshData& m) {
            AddShape(m, cylinder_->data(), Vec3(0), s, d.color);
            AddShape(m, cube_->data(), {toTrack * 0.6f, h.y - 0.1f, 0}, {1.3f, 0.14f, 0.14f},
                     d.color);
        });
        Part(go, pole, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
        Part(go, cube_, Mat(bulb, Scale(bulb, 0.9f)), {toTrack * 1.2f, h.y - 0.25f, 0},
             {0.7f, 0.2f, 0.4f});
    } else if (k == TrackKind::tree) {
        // One mesh per colour at unit size, stretched to each tree.
        const Color leaf2 = Mix(d.color, Color::FromHex(0xd8f0a0), 0.25f);
        auto tree = Merged(MergeKey("Tree", {}, {d.color}), [&](MeshData& m) {
            AddShape(m, cylinder_->data(), {0, -0.5f + 0.22f, 0}, {0.14f, 0.44f, 0.14f},
                     Color::FromHex(0x7a5236));
            AddShape(m, sphere_->data(), {0, 0.5f - 0.32f, 0}, {1, 0.62f, 1}, d.color);
            AddShape(m, sphere_->data(), {0.18f, 0.5f - 0.12f, -0.1f}, {0.6f, 0.36f, 0.6f}, leaf2);
        });
        Part(go, tree, Mat(Color::FromHex(0xffffff)), Vec3(0), s);
    } else if (k == TrackKind::sign) {
        Part(go, cube_, Mat(d.color, Scale(d.color, 0.85f)), Vec3(0), s);
        Part(go, cube_, Mat(Color::FromHex(0x2b2438)), {0, 0, 0.05f},
             {s.x + 0.2f, s.y + 0.2f, s.z * 0.8f});
    } else if (k == TrackKind::pillar) {
        Part(go, cube_, Mat(d.color), Vec3(0), s);
        Part(go, cube_, Mat(Scale(d.color, 0.8f)), {0, h.y - 0.3f, 0},
             {s.x * 1.3f, 0.6f, s.z * 1.3f});
    } else if (k == TrackKind::bunting) {
        // A cord along the street's side with diamond pennants hanging from it.
        const Color light = Mix(d.color, Color::FromHex(0xffffff), 0.55f);
        auto mesh = Merged(MergeKey("Bunting", {s.y, s.z}, {d.color}), [&](MeshData& m) {
            AddShape(m, cube_->data(), {0, h.y, 0}, {0.05f, 0.05f, s.z}, Color::FromHex(0x5a4a3a));
            const int n = std::max(2, int(s.z / 1.1f));
            for (int i = 0; i < n; ++i)
                AddShape(m, cube_->data(),
                         {0, h.y - 0.3f, -h.z + (float(i) + 0.5f) * s.z / float(n)},
                         {0.04f, 0.4f, 0.4f}, i % 2 ? light : d.color, {45, 0, 0});
        });
        Part(go, mesh, Mat(Color::FromHex(0xffffff)), Vec3(0), Vec3(1));
    } else {
        Part(go, cube_, Mat(d.color), Vec3(0), s);
    }
}

}  // namespace zarvel
