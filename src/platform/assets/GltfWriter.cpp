/*
 * Builds a tinygltf model in memory from ModelData and then saves it. Materials and nodes are
 * appended in source order, so source indices stay valid in the output; the scene then lists the
 * root nodes, and the clips are resolved against nodes by name. Vertex, index and key data go
 * through Builder into the single buffer 0, and Add hands back the accessor index that a primitive
 * or sampler stores. Bad input ends the build with a reason in err before the output file is
 * touched.
 */
#include "platform/assets/GltfWriter.h"

#include <tiny_gltf.h>

#include <cstring>
#include <limits>

namespace zarvel::platform {
namespace {

// Collects the document and its binary data. buffers[0] must exist before the first Add, which
// appends straight to it.
struct Builder {
    tinygltf::Model m;

    // One buffer view per accessor, 4-byte aligned.
    int Add(const void* data, size_t bytes, int componentType, int type, size_t count, int target,
            std::vector<double> min = {}, std::vector<double> max = {}) {
        // Padding comes before the offset is taken: a buffer of 10 bytes grows to 12 and the new
        // view starts at 12. glTF wants data aligned to its component size, which is 4 bytes for
        // the floats and 32-bit indices stored here.
        auto& buf = m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView bv;
        bv.buffer = 0;
        bv.byteOffset = buf.size();
        bv.byteLength = bytes;
        bv.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + bytes);
        m.bufferViews.push_back(bv);
        tinygltf::Accessor a;
        a.bufferView = int(m.bufferViews.size() - 1);
        a.byteOffset = 0;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        m.accessors.push_back(a);
        return int(m.accessors.size() - 1);
    }

    // Copies the vectors as one float block, so V must be exactly n packed floats. With bounds
    // set, lo and hi start at opposite extremes and the first element replaces both; an empty v
    // would leave those extremes in the accessor, a case Write avoids by skipping meshes without
    // positions.
    template <class V>
    int AddVectors(const std::vector<V>& v, int type, bool bounds) {
        constexpr int n = V::length();
        std::vector<double> lo, hi;
        if (bounds) {
            lo.assign(n, std::numeric_limits<double>::max());
            hi.assign(n, std::numeric_limits<double>::lowest());
            for (const auto& e : v)
                for (int k = 0; k < n; ++k) {
                    lo[size_t(k)] = std::min(lo[size_t(k)], double(e[k]));
                    hi[size_t(k)] = std::max(hi[size_t(k)], double(e[k]));
                }
        }
        return Add(v.data(), v.size() * sizeof(V), TINYGLTF_COMPONENT_TYPE_FLOAT, type, v.size(),
                   TINYGLTF_TARGET_ARRAY_BUFFER, lo, hi);
    }
};

}  // namespace

bool GltfWriter::Write(const ModelData& model, const std::string& path, std::string& err) {
    Builder b;
    auto& m = b.m;
    m.asset.version = "2.0";
    m.asset.generator = "zarvel";
    m.buffers.emplace_back();
    bool anyUnlit = false;

    for (const auto& mat : model.materials) {
        tinygltf::Material g;
        g.name = mat.name;
        g.pbrMetallicRoughness.baseColorFactor = {mat.baseColor.r, mat.baseColor.g, mat.baseColor.b,
                                                  mat.baseColor.a};
        g.pbrMetallicRoughness.metallicFactor = 0;
        g.pbrMetallicRoughness.roughnessFactor = 0.8;
        g.emissiveFactor = {mat.emission.r, mat.emission.g, mat.emission.b};
        if (mat.transparent) g.alphaMode = "BLEND";
        if (mat.unlit) {
            // The extension is a bare marker, so an empty object is enough. glTF also wants its
            // name in extensionsUsed, added once after the loop however many materials are unlit.
            g.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
            anyUnlit = true;
        }
        if (mat.texture && mat.texture->width > 0 && mat.texture->height > 0) {
            tinygltf::Image im;
            im.name = mat.name + "_tex";
            im.width = mat.texture->width;
            im.height = mat.texture->height;
            // These fields describe the raw RGBA pixels; tinygltf encodes them as PNG when it
            // saves.
            im.component = 4;
            im.bits = 8;
            im.pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
            im.image = mat.texture->rgba;
            im.mimeType = "image/png";
            m.images.push_back(std::move(im));
            tinygltf::Texture t;
            t.source = int(m.images.size() - 1);
            m.textures.push_back(t);
            g.pbrMetallicRoughness.baseColorTexture.index = int(m.textures.size() - 1);
        }
        m.materials.push_back(std::move(g));
    }
    if (anyUnlit) m.extensionsUsed.push_back("KHR_materials_unlit");

    std::vector<int> primitiveOf(model.meshes.size(), -1);
    auto primitive = [&](size_t mi) {
        const auto& md = model.meshes[mi];
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        p.attributes["POSITION"] = b.AddVectors(md.positions, TINYGLTF_TYPE_VEC3, true);
        // Attributes of one primitive must have equal counts in glTF, so an optional array whose
        // length differs from the positions is left out rather than reported.
        if (md.normals.size() == md.positions.size())
            p.attributes["NORMAL"] = b.AddVectors(md.normals, TINYGLTF_TYPE_VEC3, false);
        if (md.uvs.size() == md.positions.size())
            p.attributes["TEXCOORD_0"] = b.AddVectors(md.uvs, TINYGLTF_TYPE_VEC2, false);
        if (md.colors.size() == md.positions.size())
            p.attributes["COLOR_0"] = b.AddVectors(md.colors, TINYGLTF_TYPE_VEC4, false);
        p.indices =
            b.Add(md.indices.data(), md.indices.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                  TINYGLTF_TYPE_SCALAR, md.indices.size(), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        // Copied unchanged, which works because the loop above makes exactly one glTF material per
        // source material, in the same order.
        p.material = md.material;
        return p;
    };

    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const auto& n = model.nodes[i];
        // Parents must come first, since the child is linked below through m.nodes[n.parent],
        // which has to exist by then. Node 2 may have parent 1 but not 2 or 5; a negative parent
        // marks a root. The comma expression sets err, then returns false.
        if (n.parent >= int(i)) return err = "node " + n.name + " comes before its parent", false;
        tinygltf::Node g;
        g.name = n.name;
        g.translation = {n.translation.x, n.translation.y, n.translation.z};
        g.rotation = {n.rotation.x, n.rotation.y, n.rotation.z, n.rotation.w};
        g.scale = {n.scale.x, n.scale.y, n.scale.z};
        if (!n.meshes.empty()) {
            tinygltf::Mesh mesh;
            mesh.name = n.name;
            for (int mi : n.meshes) {
                if (mi < 0 || size_t(mi) >= model.meshes.size())
                    return err = "node " + n.name + " has a bad mesh index", false;
                if (model.meshes[size_t(mi)].positions.empty()) continue;
                mesh.primitives.push_back(primitive(size_t(mi)));
            }
            // glTF does not allow a mesh without primitives, so a node whose meshes are all empty
            // becomes a plain transform node. Mesh numbers therefore need not match node numbers.
            if (!mesh.primitives.empty()) {
                m.meshes.push_back(std::move(mesh));
                g.mesh = int(m.meshes.size() - 1);
            }
        }
        m.nodes.push_back(std::move(g));
        if (n.parent >= 0) m.nodes[size_t(n.parent)].children.push_back(int(i));
    }
    tinygltf::Scene scene;
    scene.name = model.name;
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].parent < 0) scene.nodes.push_back(int(i));
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    for (const auto& clip : model.clips) {
        tinygltf::Animation an;
        an.name = clip.name;
        tinygltf::Value::Object extras;
        extras["loop"] = tinygltf::Value(clip.loop);
        an.extras = tinygltf::Value(extras);
        for (const auto& ch : clip.channels) {
            int target = -1;
            // Channels name their node while glTF wants an index; with duplicate names the first
            // node wins.
            for (size_t i = 0; i < model.nodes.size(); ++i)
                if (model.nodes[i].name == ch.node) {
                    target = int(i);
                    break;
                }
            if (target < 0)
                return err = "clip " + clip.name + " drives a missing node " + ch.node, false;
            // Also guards the front() and back() calls below, which need at least one key.
            if (ch.times.empty() || ch.times.size() != ch.values.size())
                return err = "clip " + clip.name + " has mismatched keys", false;
            tinygltf::AnimationSampler s;
            s.interpolation = ch.step ? "STEP" : "LINEAR";
            // glTF requires min and max on key times. Taking the first and last key relies on the
            // times being in ascending order.
            double lo = ch.times.front(), hi = ch.times.back();
            s.input = b.Add(ch.times.data(), ch.times.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                            TINYGLTF_TYPE_SCALAR, ch.times.size(), 0, {lo}, {hi});
            bool rot = ch.path == AnimationChannel::Path::Rotation;
            // Key values are repacked without gaps: x, y, z for translation and scale, plus w for
            // rotation. Ten rotation keys give 40 floats, or 160 bytes, while the accessor count
            // stays 10.
            std::vector<float> v;
            for (const auto& e : ch.values) {
                v.insert(v.end(), {e.x, e.y, e.z});
                if (rot) v.push_back(e.w);
            }
            s.output = b.Add(v.data(), v.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT,
                             rot ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, ch.values.size(), 0);
            an.samplers.push_back(s);
            tinygltf::AnimationChannel c;
            c.sampler = int(an.samplers.size() - 1);
            c.target_node = target;
            c.target_path =
                rot ? "rotation"
                    : (ch.path == AnimationChannel::Path::Scale ? "scale" : "translation");
            an.channels.push_back(c);
        }
        m.animations.push_back(std::move(an));
    }
    // glTF buffers cannot be empty, so a model with no geometry or keys is written without one.
    if (m.buffers[0].data.empty()) m.buffers.clear();

    // The test is case-sensitive and needs a name before the extension: "a.glb" is binary, "a.GLB"
    // and a bare ".glb" are not.
    bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    tinygltf::TinyGLTF writer;
    // The flags after the path are embed images, embed buffers, pretty-print and write binary;
    // only text output is pretty-printed.
    if (!writer.WriteGltfSceneToFile(&m, path, true, true, !binary, binary))
        return err = "cannot write " + path, false;
    return true;
}

}  // namespace zarvel::platform
