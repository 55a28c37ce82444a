/*
 * Checks the glTF writer and loader against each other, the building of game objects from a model,
 * and the loader's handling of broken input. SmallModel supplies known data, which is written to a
 * temporary folder and loaded again in both file forms, or handed straight to ModelInstantiate.
 * The failure tests use hand-written JSON, files cut short and randomly changed bytes. Where the
 * loader returns no model for a hand-written or randomly changed file, it must also leave a reason
 * in err.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/anim/Animation.h"
#include "platform/assets/GltfLoader.h"
#include "platform/assets/GltfModel.h"
#include "platform/assets/GltfWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

using namespace zarvel::platform;
namespace fs = std::filesystem;

namespace {

// A small rigged model: a root, an arm and a hand, one textured mesh, two clips.
ModelData SmallModel() {
    ModelData m;
    m.name = "Tiny";
    // The fields are name, base colour, emission, texture, and the transparent and unlit flags.
    // The two materials differ in each of them, so a mesh tied to the wrong one is noticed.
    m.materials.push_back(
        {"paint", Color{0.9f, 0.2f, 0.1f, 1}, Color{0.1f, 0.1f, 0, 1}, nullptr, false, false});
    auto tex = std::make_shared<CpuImage>(2, 2);
    // Gives the four opaque pixels the reds 0, 60, 120 and 180, so that each can be told apart.
    for (int i = 0; i < 4; ++i)
        tex->rgba[size_t(i) * 4] = uint8_t(60 * i), tex->rgba[size_t(i) * 4 + 3] = 255;
    m.materials.push_back({"glass", Color{1, 1, 1, 0.5f}, Color{0, 0, 0, 1}, tex, true, true});
    MeshData tri;
    tri.name = "tri";
    tri.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    tri.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    tri.uvs = {{0, 0}, {1, 0}, {0, 1}};
    tri.indices = {0, 1, 2};
    // Mesh 0 uses material 1 and mesh 1 uses material 0, so mixing up the two kinds of index
    // cannot go unnoticed.
    tri.material = 1;
    m.meshes.push_back(tri);
    MeshData box = tri;
    box.name = "second";
    box.material = 0;
    // Covers a mesh without texture coordinates, which the format allows.
    box.uvs.clear();
    m.meshes.push_back(box);
    // The fields are name, parent index, translation, rotation, scale and mesh indices. A parent
    // of -1 marks the root, and parents stand before their children. The rotation is written w
    // first, so {1, 0, 0, 0} is no turn.
    m.nodes.push_back({"Root", -1, {0, 0, 0}, {1, 0, 0, 0}, {1, 1, 1}, {}});
    m.nodes.push_back(
        {"arm", 0, {0.5f, 1, 0}, glm::angleAxis(0.5f, Vec3(0, 0, 1)), {1, 2, 1}, {0, 1}});
    m.nodes.push_back({"hand", 1, {0, -0.4f, 0}, {1, 0, 0, 0}, {1, 1, 1}, {}});
    AnimationClipData wave{"wave", 1.5f, true, {}};
    AnimationChannel rot{"arm", AnimationChannel::Path::Rotation, false, {0, 0.75f, 1.5f}, {}};
    // Swings from 0 to 1 radian and back; the last key equals the first, so the looping clip joins
    // without a jump.
    for (float a : {0.f, 1.f, 0.f}) {
        Quat q = glm::angleAxis(a, Vec3(1, 0, 0));
        // Channel values hold a rotation as x, y, z, w, unlike the w-first order of the node
        // rotations above.
        rot.values.emplace_back(q.x, q.y, q.z, q.w);
    }
    wave.channels.push_back(rot);
    wave.channels.push_back({"hand",
                             AnimationChannel::Path::Translation,
                             false,
                             {0, 1.5f},
                             {{0, -0.4f, 0, 0}, {0, -0.6f, 0, 0}}});
    m.clips.push_back(wave);
    // A stepped scale channel. Together with the two channels of "wave" it brings rotation,
    // translation and scale, and both smooth and stepped keys, into the file.
    m.clips.push_back(
        {"hop",
         0.5f,
         false,
         {{"Root", AnimationChannel::Path::Scale, true, {0, 0.5f}, {{1, 1, 1, 0}, {1, 2, 1, 0}}}}});
    return m;
}

// The folder is shared by the tests here, so each file needs a name of its own. Creating a folder
// that already exists is not an error.
std::string TempPath(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / "zarvel_gltf";
    fs::create_directories(dir);
    return (dir / name).string();
}

// The parameter is the file extension. Write is told nothing else about the form wanted, so the
// path alone chooses between binary and text.
class GltfRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(GltfRoundTrip, WriterAndLoaderAgreeOnTreeMeshesAndClips) {
    ModelData src = SmallModel();
    std::string path = TempPath(std::string("tiny") + GetParam());
    std::string err;
    ASSERT_TRUE(GltfWriter::Write(src, path, err)) << err;
    ModelDataPtr m = GltfLoader::Load(path, err);
    ASSERT_TRUE(m) << err;

    ASSERT_EQ(m->nodes.size(), 3u);
    EXPECT_EQ(m->nodes[0].name, "Root");
    EXPECT_EQ(m->nodes[1].name, "arm");
    EXPECT_EQ(m->nodes[2].name, "hand");
    EXPECT_EQ(m->nodes[0].parent, -1);
    EXPECT_EQ(m->nodes[1].parent, 0);
    EXPECT_EQ(m->nodes[2].parent, 1);
    EXPECT_NEAR(glm::distance(m->nodes[1].translation, Vec3(0.5f, 1, 0)), 0, 1e-6);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(m->nodes[1].rotation, src.nodes[1].rotation)), 1, 1e-6);
    EXPECT_NEAR(m->nodes[1].scale.y, 2, 1e-6);

    ASSERT_EQ(m->nodes[1].meshes.size(), 2u);
    // Goes through the node's own index list, so the check does not depend on how the loader
    // numbers its meshes.
    const MeshData& tri = m->meshes[size_t(m->nodes[1].meshes[0])];
    EXPECT_EQ(tri.positions.size(), 3u);
    EXPECT_EQ(tri.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(tri.uvs.size(), 3u);
    // Has to hold before the value is used as an index below, where a negative one would wrap to a
    // huge size_t.
    ASSERT_GE(tri.material, 0);
    const MaterialData& glass = m->materials[size_t(tri.material)];
    EXPECT_TRUE(glass.transparent);
    EXPECT_TRUE(glass.unlit);
    EXPECT_NEAR(glass.baseColor.a, 0.5f, 1e-6);
    ASSERT_TRUE(glass.texture);
    EXPECT_EQ(glass.texture->width, 2);
    // Pixel 3 starts at byte 3 * 4 = 12 and holds red 60 * 3 = 180. The comparison is exact, so
    // the texture has to survive without loss.
    EXPECT_EQ(glass.texture->rgba[3 * 4], 180);
    const MaterialData& paint =
        m->materials[size_t(m->meshes[size_t(m->nodes[1].meshes[1])].material)];
    EXPECT_NEAR(paint.baseColor.g, 0.2f, 1e-6);
    EXPECT_NEAR(paint.emission.r, 0.1f, 1e-6);

    ASSERT_EQ(m->clips.size(), 2u);
    EXPECT_EQ(m->clips[0].name, "wave");
    EXPECT_FLOAT_EQ(m->clips[0].length, 1.5f);
    // glTF animations have no loop flag of their own, so writer and loader must agree on a way to
    // carry it.
    EXPECT_TRUE(m->clips[0].loop);
    EXPECT_EQ(m->clips[1].name, "hop");
    EXPECT_FLOAT_EQ(m->clips[1].length, 0.5f);
    EXPECT_FALSE(m->clips[1].loop);
    ASSERT_EQ(m->clips[0].channels.size(), 2u);
    EXPECT_EQ(m->clips[0].channels[0].node, "arm");
    EXPECT_EQ(m->clips[0].channels[0].path, AnimationChannel::Path::Rotation);
    // The middle key is the telling one: a turn of 1 radian about x has x = sin(0.5), about 0.479,
    // while the outer keys have 0.
    EXPECT_NEAR(m->clips[0].channels[0].values[1].x, src.clips[0].channels[0].values[1].x, 1e-6);
    EXPECT_EQ(m->clips[1].channels[0].path, AnimationChannel::Path::Scale);
    EXPECT_TRUE(m->clips[1].channels[0].step);
}

// The name generator skips the leading dot, since gtest allows only letters, digits and
// underscores in test names.
INSTANTIATE_TEST_SUITE_P(Formats, GltfRoundTrip, ::testing::Values(".glb", ".gltf"),
                         [](const auto& i) { return std::string(i.param + 1); });

TEST(ModelInstantiate, BuildsTheNodeTreeAndCallsTheHookForEveryNode) {
    Engine::Shutdown();
    auto model = std::make_shared<const ModelData>(SmallModel());
    std::vector<std::string> seen;
    ModelInstantiateOptions opt;
    // Comparing addresses shows that the hook gets the caller's model and not a copy. The list it
    // builds also fixes the order: a parent is reported before its child.
    opt.onNodeCreated = [&](GameObject* go, const ModelData& m, const ModelNode& n) {
        EXPECT_EQ(&m, model.get());
        EXPECT_EQ(go->name(), n.name);
        seen.push_back(n.name);
    };
    GameObject* root = ModelInstantiate(model, nullptr, opt);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Root");
    EXPECT_EQ(seen, (std::vector<std::string>{"Root", "arm", "hand"}));
    // The path starts below the root, so "Root" is not part of it.
    Transform* hand = root->transform().Find("arm/hand");
    ASSERT_TRUE(hand);
    EXPECT_NEAR(hand->localPosition().y, -0.4f, 1e-6);
    auto* anim = root->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->clipNames(), (std::vector<std::string>{"wave", "hop"}));
    EXPECT_EQ(anim->GetState("wave")->wrapMode, WrapMode::Loop);
    Engine::Shutdown();
}

// Hand-written files with one fault each.
std::string Gltf(const std::string& body) {
    // Supplies the required asset entry, so a case built with it fails for its own fault and not
    // for a missing version.
    return R"({"asset":{"version":"2.0"},)" + body + "}";
}
// Three positions of three 4-byte floats make 36 bytes. The text ends in a comma so that further
// members can follow it.
const char* kTriangleBuffer =  // three vec3 positions, base64
    R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)";

// The name also serves as file name and gtest test name, so it holds letters only.
struct BadCase {
    const char* name;
    std::string text;
};

// gtest calls this to show the parameter; otherwise it would print the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class GltfRejects : public ::testing::TestWithParam<BadCase> {};

TEST_P(GltfRejects, MalformedFilesGiveAnErrorNotACrash) {
    const auto& c = GetParam();
    std::string path = TempPath(std::string(c.name) + ".gltf");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before Load opens it.
    std::ofstream(path, std::ios::binary) << c.text;
    std::string err;
    EXPECT_FALSE(GltfLoader::Load(path, err)) << c.name;
    EXPECT_FALSE(err.empty()) << c.name;
}

// Each case breaks one rule. "cycle" leaves no root, and "twoParents" lists node 2 under both 0
// and 1. "accessorPastBuffer" asks for 30 * 12 = 360 bytes out of 36. "indexPastVertices" reads
// bytes 12 to 24, which lie inside the buffer, so the fault is in the index values and not in the
// range. "animationOfMissingNode" targets node 5 where there is one node, and
// "bufferOutsideFolder" has a path that climbs out of the model's folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, GltfRejects,
    ::testing::Values(
        BadCase{"empty", ""}, BadCase{"garbage", "this is not json {"},
        BadCase{"noAsset", R"({"nodes":[{"name":"a"}]})"},
        BadCase{"cycle",
                Gltf(R"("nodes":[{"name":"a","children":[1]},{"name":"b","children":[0]}])")},
        BadCase{"twoParents", Gltf(R"("nodes":[{"children":[2]},{"children":[2]},{"name":"c"}])")},
        BadCase{"accessorPastBuffer", Gltf(std::string(kTriangleBuffer) +
                                           R"("bufferViews":[{"buffer":0,"byteLength":36}],
                        "accessors":[{"bufferView":0,"componentType":5126,"count":30,"type":"VEC3"}],
                        "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
                        "nodes":[{"mesh":0}])")},
        BadCase{"indexPastVertices", Gltf(std::string(kTriangleBuffer) +
                                          R"("bufferViews":[{"buffer":0,"byteLength":36}],
                        "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},
                                     {"bufferView":0,"byteOffset":12,"componentType":5125,"count":3,"type":"SCALAR"}],
                        "meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],
                        "nodes":[{"mesh":0}])")},
        BadCase{"animationOfMissingNode", Gltf(std::string(kTriangleBuffer) +
                                               R"("bufferViews":[{"buffer":0,"byteLength":36}],
                        "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"SCALAR"},
                                     {"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],
                        "nodes":[{"name":"a"}],
                        "animations":[{"channels":[{"sampler":0,"target":{"node":5,"path":"translation"}}],
                                       "samplers":[{"input":0,"output":1}]}])")},
        BadCase{
            "bufferOutsideFolder",
            Gltf(
                R"("buffers":[{"byteLength":12,"uri":"../../../../etc/hostname"}],"nodes":[{"name":"a"}])")}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(GltfLoader, RefusesATruncatedBinaryFile) {
    std::string path = TempPath("whole.glb");
    std::string err;
    ASSERT_TRUE(GltfWriter::Write(SmallModel(), path, err)) << err;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Makes sure the lengths below are real cuts and differ from one another.
    ASSERT_GT(bytes.size(), 100u);
    // The cuts fall inside the 12-byte file header, early in the JSON chunk, at the middle, and 4
    // bytes before the end, where only the last data is lacking.
    for (size_t keep : {size_t(10), size_t(30), bytes.size() / 2, bytes.size() - 4}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(keep));
        EXPECT_FALSE(GltfLoader::LoadFromMemory(cut, true, "", "cut", err)) << "kept " << keep;
    }
}

}  // namespace

namespace {

TEST(GltfLoader, DamagedFilesEitherLoadOrExplainWhy) {
    std::string path = TempPath("mutate.glb");
    std::string err;
    ASSERT_TRUE(GltfWriter::Write(SmallModel(), path, err)) << err;
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // A fixed seed gives the same damage on each run, so a reported case number can be repeated.
    std::mt19937 rng(20261223);
    for (int i = 0; i < 300; ++i) {
        auto bytes = good;
        // Makes one to six changes. About one in four cuts the file after the chosen byte, the
        // others overwrite that byte. A cut keeps at least one byte, so the remainder by
        // bytes.size() does not divide by zero.
        for (int k = 0, n = 1 + int(rng() % 6); k < n; ++k) {
            size_t at = rng() % bytes.size();
            if (rng() % 4 == 0)
                bytes.resize(at + 1);
            else
                bytes[at] = uint8_t(rng());
        }
        // Without this, a message from an earlier case would pass for the reason of this one.
        err.clear();
        auto model = GltfLoader::LoadFromMemory(bytes, true, "", "damaged", err);
        // A model that still loads is accepted, because a changed byte may hit a value, such as a
        // colour, that remains valid.
        if (!model) {
            EXPECT_FALSE(err.empty()) << "case " << i;
        }
    }
}

}  // namespace
