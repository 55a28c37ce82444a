/*
 * Parses glTF bytes with tinygltf, then converts the parsed document into ModelData. Load reads a
 * file and hands its bytes to LoadFromMemory, which installs callbacks limiting file access and
 * picture size before it parses, then passes the result to Convert. Convert orders the nodes
 * first, then builds materials, meshes, nodes and clips, because nodes refer to meshes by their
 * place in the finished list. Vertex, index and key data are read through AccessorSpan, which
 * checks ranges before it forms a pointer. Failures travel up in the err string, gaining context
 * on the way, and end as a null model.
 */
#include "platform/assets/GltfLoader.h"

#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtx/matrix_decompose.hpp>
#include <unordered_map>

namespace zarvel::platform {
namespace {

namespace fs = std::filesystem;
using Err = std::string;

// External files must stay inside the model's own folder.
bool InsideBase(const std::string& path, const std::string& base) {
    // An empty base means no folder was given, so external files are refused outright.
    if (base.empty()) return false;
    std::error_code ec;
    // Resolves symlinks and ".." before comparing, so a link is judged by its target. With base
    // /m, the path /m/a/../../x becomes /x, whose relative form begins with ".." and is refused.
    fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    fs::path b = fs::weakly_canonical(base, ec);
    if (ec) return false;
    auto rel = p.lexically_relative(b);
    return !rel.empty() && *rel.begin() != "..";
}
bool FsExists(const std::string& path, void* user) {
    const auto& base = *static_cast<const std::string*>(user);
    std::error_code ec;
    return InsideBase(path, base) && fs::is_regular_file(path, ec);
}
// Returns the path as written, so no home folder or variable is substituted.
std::string FsExpand(const std::string& path, void*) {
    return path;
}
bool FsRead(std::vector<unsigned char>* out, std::string* err, const std::string& path,
            void* user) {
    const auto& base = *static_cast<const std::string*>(user);
    if (!InsideBase(path, base)) {
        if (err) *err += "refusing file outside the model folder: " + path + "\n";
        return false;
    }
    // Opening at the end lets tellg give the size, so the limit is tested before memory is
    // allocated. A failed open becomes -1 and takes the same error path.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size < 0 || uint64_t(size) > GltfLoader::kMaxFileBytes) {
        if (err) *err += "cannot read or too large: " + path + "\n";
        return false;
    }
    out->resize(size_t(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(out->data()), size);
    // A short read sets the stream's fail state and is reported as failure.
    return bool(in);
}
bool FsWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed while loading\n";
    return false;
}

// Width and height from a PNG or JPEG header, so huge pictures are refused before decoding.
bool PictureSize(const unsigned char* b, int n, int& w, int& h) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // The 8 signature bytes, then 4 of length and 4 of type for the first chunk, put the width at
    // byte 16 and the height at byte 20, both big-endian. A side with its top bit set turns
    // negative, and LoadPicture refuses it.
    if (n >= 24 && std::memcmp(b, png, 8) == 0) {
        w = int(uint32_t(b[16]) << 24 | uint32_t(b[17]) << 16 | uint32_t(b[18]) << 8 | b[19]);
        h = int(uint32_t(b[20]) << 24 | uint32_t(b[21]) << 16 | uint32_t(b[22]) << 8 | b[23]);
        return true;
    }
    if (n >= 4 && b[0] == 0xff && b[1] == 0xd8) {
        int i = 2;
        // Steps from segment to segment until a frame header turns up. The bound keeps the
        // furthest read, b[i + 8], inside the data.
        while (i + 9 < n) {
            if (b[i] != 0xff) return false;
            int marker = b[i + 1];
            int len = b[i + 2] << 8 | b[i + 3];
            // Markers C0 to CF begin a frame, except C4, C8 and CC. The frame stores its height
            // before its width, after the length and one precision byte.
            if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                marker != 0xcc) {
                h = b[i + 5] << 8 | b[i + 6];
                w = b[i + 7] << 8 | b[i + 8];
                return true;
            }
            // The length counts its own two bytes but not the marker's two, so a length of 16 at i
            // = 2 leads to the next marker at 20. Less than 2 cannot be valid.
            if (len < 2) return false;
            i += 2 + len;
        }
    }
    return false;
}

bool LoadPicture(tinygltf::Image* image, const int index, std::string* err, std::string* warn,
                 int reqW, int reqH, const unsigned char* bytes, int size, void* user) {
    int w = 0, h = 0;
    // The order of tests matters: size is checked before PictureSize reads the bytes, and w and h
    // mean something only once it has returned true.
    if (size <= 0 || size > int(16u << 20) || !PictureSize(bytes, size, w, h) || w <= 0 || h <= 0 ||
        w > GltfLoader::kMaxImageSide || h > GltfLoader::kMaxImageSide) {
        if (err) *err += "image " + std::to_string(index) + " is not a PNG/JPEG of allowed size\n";
        return false;
    }
    return tinygltf::LoadImageData(image, index, err, warn, reqW, reqH, bytes, size, user);
}

// Zero marks a type the loader does not take, matrices among them; AccessorSpan turns it into an
// error.
int ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}
int ComponentBytes(int ct) {
    switch (ct) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Pointer to the first element and the stride of an accessor, after checking that every
// element lies inside its buffer.
bool AccessorSpan(const tinygltf::Model& m, int index, size_t maxCount, const uint8_t*& first,
                  size_t& stride, size_t& elemBytes, Err& err) {
    // The comma operator stores the message and then yields false; the functions below report
    // errors in the same form.
    if (index < 0 || size_t(index) >= m.accessors.size()) return err = "bad accessor index", false;
    const auto& a = m.accessors[size_t(index)];
    if (a.sparse.isSparse) return err = "sparse accessors are not supported", false;
    int comps = ComponentCount(a.type), cb = ComponentBytes(a.componentType);
    if (!comps || !cb) return err = "unsupported accessor type", false;
    if (a.count == 0 || a.count > maxCount) return err = "accessor count out of range", false;
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
        return err = "accessor without buffer view", false;
    const auto& bv = m.bufferViews[size_t(a.bufferView)];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size()) return err = "bad buffer", false;
    const auto& buf = m.buffers[size_t(bv.buffer)].data;
    // Subtracting after the offset test avoids adding offset and length, a sum that could wrap
    // round.
    if (bv.byteOffset > buf.size() || bv.byteLength > buf.size() - bv.byteOffset)
        return err = "buffer view outside its buffer", false;
    elemBytes = size_t(comps) * size_t(cb);
    // A stride of zero in the file means the elements are tightly packed.
    stride = bv.byteStride ? bv.byteStride : elemBytes;
    // A stride below the element size would make elements overlap; 252 is the largest stride glTF
    // permits.
    if (stride < elemBytes || stride > 252) return err = "bad byte stride", false;
    // The last element needs only its own bytes, not a whole stride: three vec3 floats at stride
    // 16 need 16 * 2 + 12 = 44 bytes, not 48. The subtraction relies on a count of zero having
    // been refused above.
    uint64_t need = uint64_t(a.byteOffset) + uint64_t(stride) * (a.count - 1) + elemBytes;
    if (need > bv.byteLength) return err = "accessor outside its buffer view", false;
    first = buf.data() + bv.byteOffset + a.byteOffset;
    return true;
}

// Reads an accessor as floats (normalised integers become 0..1 or -1..1), comps per element.
bool ReadFloats(const tinygltf::Model& m, int index, size_t maxCount, int wantComps,
                std::vector<float>& out, Err& err) {
    const uint8_t* p;
    size_t stride, eb;
    if (!AccessorSpan(m, index, maxCount, p, stride, eb, err)) return false;
    const auto& a = m.accessors[size_t(index)];
    int comps = ComponentCount(a.type);
    if (comps != wantComps) return err = "accessor has the wrong element type", false;
    out.resize(a.count * size_t(comps));
    for (size_t i = 0; i < a.count; ++i) {
        const uint8_t* e = p + i * stride;
        for (int c = 0; c < comps; ++c) {
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    // Copied rather than cast, because nothing here checks that the element is
                    // aligned for a float.
                    std::memcpy(&v, e + c * 4, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = e[c] / 255.f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    // The signed range reaches one step further below zero: -128 / 127 is about
                    // -1.008, so it is clamped to -1.
                    v = std::max(float(int8_t(e[c])) / 127.f, -1.f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, e + c * 2, 2);
                    v = s / 65535.f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, e + c * 2, 2);
                    v = std::max(float(s) / 32767.f, -1.f);
                    break;
                }
                // 32-bit unsigned integers pass AccessorSpan but are refused here; ReadIndices is
                // the reader that takes them.
                default:
                    return err = "unsupported component type for floats", false;
            }
            // Stops NaN and infinity before they reach positions or key times, where ordinary
            // range and order comparisons would let a NaN through.
            if (!std::isfinite(v)) return err = "non-finite value", false;
            out[i * size_t(comps) + size_t(c)] = v;
        }
    }
    return true;
}

// Widens 8, 16 and 32 bit indices to 32 bits. Whether an index names a real vertex is left to
// ConvertPrimitive, which knows the vertex count.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out, Err& err) {
    const uint8_t* p;
    size_t stride, eb;
    if (!AccessorSpan(m, index, GltfLoader::kMaxIndices, p, stride, eb, err)) return false;
    const auto& a = m.accessors[size_t(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR) return err = "indices must be scalars", false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const uint8_t* e = p + i * stride;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[i] = e[0];
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, e, 2);
                out[i] = s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                std::memcpy(&out[i], e, 4);
                break;
            default:
                return err = "indices must be unsigned integers", false;
        }
    }
    return true;
}

CpuImagePtr ConvertImage(const tinygltf::Image& im) {
    if (im.width <= 0 || im.height <= 0 || im.component < 1 || im.component > 4) return nullptr;
    if (im.bits != 8 && im.bits != 16) return nullptr;
    size_t bytesPer = size_t(im.bits / 8);
    size_t px = size_t(im.width) * size_t(im.height);
    // The copy loop below trusts width, height and component count, so the buffer must be at least
    // as long as they imply.
    if (im.image.size() < px * size_t(im.component) * bytesPer) return nullptr;
    auto out = std::make_shared<CpuImage>(im.width, im.height);
    for (size_t i = 0; i < px; ++i) {
        // Starting from opaque black leaves alpha at 255 for pictures without an alpha channel.
        uint8_t c[4] = {0, 0, 0, 255};
        for (int k = 0; k < im.component; ++k) {
            size_t at = (i * size_t(im.component) + size_t(k)) * bytesPer;
            c[k] = bytesPer == 2 ? im.image[at + 1] : im.image[at];  // high byte of 16 bits
        }
        // With two channels the alpha arrives in c[1], so it is saved before the grey value
        // overwrites it: {90, 40} becomes {90, 90, 90, 40}.
        if (im.component == 1 || im.component == 2) {  // grey (+ alpha)
            uint8_t a = im.component == 2 ? c[1] : 255;
            c[1] = c[2] = c[0];
            c[3] = a;
        }
        std::memcpy(&out->rgba[i * 4], c, 4);
    }
    return out;
}

// Stands in when a primitive has no normals. Vertices are not split, so one shared by several
// triangles keeps the normal of the last in index order, and one touched only by zero-area
// triangles keeps the upward default. The indices must already be range-checked.
void FlatNormals(MeshData& mesh) {
    mesh.normals.assign(mesh.positions.size(), Vec3(0, 1, 0));
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
             c = mesh.positions[mesh.indices[t + 2]];
        // Counter-clockwise triangles face the viewer: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
        Vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (len > 0)
            for (int k = 0; k < 3; ++k) mesh.normals[mesh.indices[t + size_t(k)]] = n / len;
    }
}

bool ConvertPrimitive(const tinygltf::Model& m, const tinygltf::Primitive& prim,
                      const std::string& name, MeshData& mesh, Err& err) {
    mesh.name = name;
    // Gives the attribute's accessor index, or -1 when it is absent; only positions are required.
    auto attr = [&](const char* key) {
        auto it = prim.attributes.find(key);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    std::vector<float> f;
    int pos = attr("POSITION");
    if (pos < 0) return err = "primitive without positions", false;
    if (!ReadFloats(m, pos, GltfLoader::kMaxVertices, 3, f, err)) return false;
    // The position count fixes n. Normals, uvs and colours must match it when present, because one
    // index serves all the arrays.
    size_t n = f.size() / 3;
    for (size_t i = 0; i < n; ++i)
        mesh.positions.emplace_back(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
    if (int nor = attr("NORMAL"); nor >= 0) {
        if (!ReadFloats(m, nor, GltfLoader::kMaxVertices, 3, f, err)) return false;
        if (f.size() / 3 != n) return err = "normal count differs from positions", false;
        for (size_t i = 0; i < n; ++i)
            mesh.normals.emplace_back(f[i * 3], f[i * 3 + 1], f[i * 3 + 2]);
    }
    if (int uv = attr("TEXCOORD_0"); uv >= 0) {
        if (!ReadFloats(m, uv, GltfLoader::kMaxVertices, 2, f, err)) return false;
        if (f.size() / 2 != n) return err = "uv count differs from positions", false;
        for (size_t i = 0; i < n; ++i) mesh.uvs.emplace_back(f[i * 2], f[i * 2 + 1]);
    }
    if (int col = attr("COLOR_0"); col >= 0) {
        // ReadFloats must be told how many components to expect, so the type is looked up first.
        // An index past the end gives 0 and fails the next test.
        int comps =
            col < int(m.accessors.size()) ? ComponentCount(m.accessors[size_t(col)].type) : 0;
        if (comps != 3 && comps != 4) return err = "colours must be vec3 or vec4", false;
        if (!ReadFloats(m, col, GltfLoader::kMaxVertices, comps, f, err)) return false;
        if (f.size() / size_t(comps) != n)
            return err = "colour count differs from positions", false;
        for (size_t i = 0; i < n; ++i) {
            const float* c = &f[i * size_t(comps)];
            mesh.colors.emplace_back(c[0], c[1], c[2], comps == 4 ? c[3] : 1.f);
        }
    }
    if (prim.indices >= 0) {
        // Range-checked straight away, because FlatNormals below uses these indices without tests
        // of its own.
        if (!ReadIndices(m, prim.indices, mesh.indices, err)) return false;
        for (uint32_t i : mesh.indices)
            if (i >= n) return err = "index beyond the vertices", false;
    } else {
        // Without an index accessor the vertices are used in order, so six of them form triangles
        // 0,1,2 and 3,4,5.
        for (uint32_t i = 0; i < uint32_t(n); ++i) mesh.indices.push_back(i);
    }
    if (mesh.indices.size() % 3) return err = "triangle list with a partial triangle", false;
    if (mesh.normals.empty()) FlatNormals(mesh);
    // Only the upper end is tested: -1, tinygltf's value for no material, passes through to
    // mesh.material.
    if (prim.material >= int(m.materials.size())) return err = "bad material index", false;
    mesh.material = prim.material;
    return true;
}

// Fewer than three entries leave white with the given alpha; a fourth entry replaces that alpha.
Color ColorOf(const std::vector<double>& v, float alpha) {
    Color c{1, 1, 1, alpha};
    if (v.size() >= 3) c = {float(v[0]), float(v[1]), float(v[2]), alpha};
    if (v.size() >= 4) c.a = float(v[3]);
    return c;
}

bool ConvertAnimation(const tinygltf::Model& m, size_t index,
                      const std::vector<std::string>& nodeNames, AnimationClipData& clip,
                      Err& err) {
    const auto& an = m.animations[index];
    clip.name = an.name.empty() ? "clip" + std::to_string(index) : an.name;
    // Core glTF has no loop flag, so it is taken from the animation's extras; anything but a
    // boolean leaves the clip's default.
    if (an.extras.IsObject() && an.extras.Has("loop") && an.extras.Get("loop").IsBool())
        clip.loop = an.extras.Get("loop").Get<bool>();
    for (const auto& ch : an.channels) {
        if (ch.target_path == "weights") continue;  // morph targets are not used
        AnimationChannel out;
        if (ch.target_path == "translation")
            out.path = AnimationChannel::Path::Translation;
        else if (ch.target_path == "rotation")
            out.path = AnimationChannel::Path::Rotation;
        else if (ch.target_path == "scale")
            out.path = AnimationChannel::Path::Scale;
        else
            return err = "unknown animation path " + ch.target_path, false;
        if (ch.target_node < 0 || size_t(ch.target_node) >= nodeNames.size())
            return err = "animation targets a missing node", false;
        if (ch.sampler < 0 || size_t(ch.sampler) >= an.samplers.size())
            return err = "animation channel without sampler", false;
        // Channels name their node instead of indexing it, so nodeNames must be the list Convert
        // also uses for the model's nodes, fallback names included.
        out.node = nodeNames[size_t(ch.target_node)];
        const auto& s = an.samplers[size_t(ch.sampler)];
        // The channel records only whether it steps; a cubic channel is stored without its
        // tangents and looks like a linear one.
        bool cubic = s.interpolation == "CUBICSPLINE";
        out.step = s.interpolation == "STEP";
        if (!ReadFloats(m, s.input, GltfLoader::kMaxKeys, 1, out.times, err)) return false;
        // Equal neighbouring times are accepted; a negative or falling time is refused.
        for (size_t i = 0; i < out.times.size(); ++i)
            if (out.times[i] < 0 || (i && out.times[i] < out.times[i - 1]))
                return err = "animation times must rise from 0", false;
        int comps = out.path == AnimationChannel::Path::Rotation ? 4 : 3;
        std::vector<float> v;
        // The limit is three times that of the keys because cubic output holds three elements per
        // key.
        if (!ReadFloats(m, s.output, GltfLoader::kMaxKeys * 3, comps, v, err)) return false;
        size_t perKey = cubic ? 3 : 1;
        // Guards the indexing below: 5 cubic rotation keys need exactly 5 * 3 * 4 = 60 floats.
        if (v.size() != out.times.size() * perKey * size_t(comps))
            return err = "animation values do not match its times", false;
        // For a cubic translation, key 2 starts at float (2 * 3 + 1) * 3 = 21. Three-component
        // values get 0 as their fourth.
        for (size_t i = 0; i < out.times.size(); ++i) {
            // Cubic splines keep their key values (the middle of in-tangent, value, out-tangent).
            const float* e = &v[(i * perKey + (cubic ? 1 : 0)) * size_t(comps)];
            out.values.emplace_back(e[0], e[1], e[2], comps == 4 ? e[3] : 0.f);
        }
        // back() needs at least one key, which holds because AccessorSpan refuses an empty
        // accessor.
        clip.length = std::max(clip.length, out.times.back());
        clip.channels.push_back(std::move(out));
    }
    return true;
}

ModelDataPtr Convert(const tinygltf::Model& m, const std::string& name, Err& err) {
    auto model = std::make_shared<ModelData>();
    model->name = name;
    if (m.nodes.size() > GltfLoader::kMaxNodes) return err = "too many nodes", nullptr;
    if (m.animations.size() > GltfLoader::kMaxClips) return err = "too many animations", nullptr;

    // Parents before children: walk from the roots; a node with two parents or a cycle
    // is refused.
    std::vector<int> parent(m.nodes.size(), -1);
    // glTF lists only children, so the parent of each node is worked out here. Allowing one parent
    // at most means the walk below meets a node no more than once and must end.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || size_t(c) >= m.nodes.size() || size_t(c) == i)
                return err = "bad child index", nullptr;
            if (parent[size_t(c)] != -1) return err = "node with two parents", nullptr;
            parent[size_t(c)] = int(i);
        }
    std::vector<int> order, newIndex(m.nodes.size(), -1);
    std::vector<int> stack;
    // Pushed last to first so that the stack pops roots in file order; children are pushed the
    // same way. If node 0 has children 2 and 1, order is 0, 2, 1 and newIndex is 0, 2, 1.
    for (size_t i = m.nodes.size(); i-- > 0;)
        if (parent[i] == -1) stack.push_back(int(i));
    while (!stack.empty()) {
        int i = stack.back();
        stack.pop_back();
        newIndex[size_t(i)] = int(order.size());
        order.push_back(i);
        const auto& ch = m.nodes[size_t(i)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    // Every node on a cycle has a parent, so no root leads to it and it is missing from order.
    if (order.size() != m.nodes.size()) return err = "node hierarchy has a cycle", nullptr;

    std::vector<std::string> nodeNames(m.nodes.size());
    // Unnamed nodes are numbered by file position, not by their place in order.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        nodeNames[i] = m.nodes[i].name.empty() ? "node" + std::to_string(i) : m.nodes[i].name;

    // Materials and their pictures.
    std::unordered_map<int, CpuImagePtr> pictures;
    for (const auto& mat : m.materials) {
        MaterialData md;
        md.name = mat.name;
        md.baseColor = ColorOf(mat.pbrMetallicRoughness.baseColorFactor, 1);
        md.emission = ColorOf(mat.emissiveFactor, 1);
        // ColorOf would take a fourth emissive entry as alpha, so alpha is set back to 1.
        md.emission.a = 1;
        md.transparent = mat.alphaMode == "BLEND";
        md.unlit = mat.extensions.count("KHR_materials_unlit") > 0;
        int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
        if (tex >= 0) {
            if (size_t(tex) >= m.textures.size()) return err = "bad texture index", nullptr;
            int src = m.textures[size_t(tex)].source;
            if (src < 0 || size_t(src) >= m.images.size()) return err = "bad image index", nullptr;
            // Keyed by image, not texture, so materials whose textures share an image also share
            // one converted picture.
            auto& pic = pictures[src];
            if (!pic) pic = ConvertImage(m.images[size_t(src)]);
            if (!pic) return err = "unreadable texture image", nullptr;
            md.texture = pic;
        }
        model->materials.push_back(std::move(md));
    }

    // Each glTF mesh becomes one MeshData per primitive; nodes list them all.
    std::vector<std::vector<int>> meshParts(m.meshes.size());
    size_t primitives = 0;
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const auto& mesh = m.meshes[mi];
        for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
            const auto& prim = mesh.primitives[pi];
            // An unset mode means triangles in glTF. Points, lines, strips and fans are skipped
            // without an error.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
            // The limit counts triangle primitives across the whole model, not per mesh.
            if (++primitives > GltfLoader::kMaxPrimitives)
                return err = "too many primitives", nullptr;
            MeshData md;
            std::string base = mesh.name.empty() ? "mesh" + std::to_string(mi) : mesh.name;
            // The suffix is the primitive's place in the file, skipped ones included, so numbers
            // may have gaps.
            std::string pname = mesh.primitives.size() > 1 ? base + "_" + std::to_string(pi) : base;
            if (!ConvertPrimitive(m, prim, pname, md, err)) {
                err = "mesh " + base + ": " + err;
                return nullptr;
            }
            // Must come before push_back: the current size is the index the new mesh is about to
            // get.
            meshParts[mi].push_back(int(model->meshes.size()));
            model->meshes.push_back(std::move(md));
        }
    }

    // Following order makes a node's place in model->nodes equal its newIndex and puts parents
    // before children, which ModelInstantiate relies on.
    for (int i : order) {
        const auto& n = m.nodes[size_t(i)];
        ModelNode node;
        node.name = nodeNames[size_t(i)];
        node.parent = parent[size_t(i)] < 0 ? -1 : newIndex[size_t(parent[size_t(i)])];
        if (n.matrix.size() == 16) {
            Mat4 mat;
            // glTF writes matrices column by column, as glm stores them: element 13 goes to
            // mat[3][1], the y of the translation.
            for (int k = 0; k < 16; ++k) mat[k / 4][k % 4] = float(n.matrix[size_t(k)]);
            Vec3 skew;
            Vec4 persp;
            if (!glm::decompose(mat, node.scale, node.rotation, node.translation, skew, persp))
                return err = "node matrix cannot be decomposed", nullptr;
        } else {
            if (n.translation.size() == 3)
                node.translation = Vec3(n.translation[0], n.translation[1], n.translation[2]);
            // glTF stores x, y, z, w while the constructor takes w first, hence entry 3 leads.
            if (n.rotation.size() == 4)
                node.rotation = glm::normalize(Quat(float(n.rotation[3]), float(n.rotation[0]),
                                                    float(n.rotation[1]), float(n.rotation[2])));
            if (n.scale.size() == 3) node.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
        }
        // One sum covers all ten numbers, since a NaN or infinity in any of them leaves the total
        // non-finite.
        if (!std::isfinite(node.translation.x + node.translation.y + node.translation.z +
                           node.rotation.w + node.rotation.x + node.rotation.y + node.rotation.z +
                           node.scale.x + node.scale.y + node.scale.z))
            return err = "node transform is not finite", nullptr;
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m.meshes.size()) return err = "bad mesh index", nullptr;
            // Nodes using the same mesh get the same indices and so share its data. The list is
            // empty if all its primitives were skipped.
            node.meshes = meshParts[size_t(n.mesh)];
        }
        model->nodes.push_back(std::move(node));
    }

    for (size_t a = 0; a < m.animations.size(); ++a) {
        AnimationClipData clip;
        if (!ConvertAnimation(m, a, nodeNames, clip, err)) {
            err = "animation " + std::to_string(a) + ": " + err;
            return nullptr;
        }
        model->clips.push_back(std::move(clip));
    }
    return model;
}

}  // namespace

ModelDataPtr GltfLoader::LoadFromMemory(const std::vector<uint8_t>& bytes, bool binary,
                                        const std::string& baseDir, const std::string& name,
                                        std::string& err) {
    if (bytes.empty()) return err = "empty model file", nullptr;
    if (bytes.size() > kMaxFileBytes) return err = "model file too large", nullptr;
    tinygltf::TinyGLTF loader;
    // The file callbacks receive this string's address and cast it back, so it must live until
    // parsing ends.
    std::string base = baseDir;
    loader.SetFsCallbacks({&FsExists, &FsExpand, &FsRead, &FsWrite, &base});
    loader.SetImageLoader(&LoadPicture, nullptr);
    tinygltf::Model m;
    std::string e, warn;
    bool ok;
    if (binary)
        ok = loader.LoadBinaryFromMemory(&m, &e, &warn, bytes.data(), unsigned(bytes.size()), base);
    else
        ok = loader.LoadASCIIFromString(&m, &e, &warn, reinterpret_cast<const char*>(bytes.data()),
                                        unsigned(bytes.size()), base);
    // Trailing newlines are trimmed so that Load can add the path on the same line. Warnings are
    // collected but not passed on.
    if (!ok) {
        while (!e.empty() && e.back() == '\n') e.pop_back();
        err = "not a valid glTF model" + (e.empty() ? std::string() : ": " + e);
        return nullptr;
    }
    return Convert(m, name, err);
}

ModelDataPtr GltfLoader::Load(const std::string& path, std::string& err) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return err = "cannot open " + path, nullptr;
    std::streamoff size = in.tellg();
    // A failed tellg gives -1 and is caught here along with empty files.
    if (size <= 0 || uint64_t(size) > kMaxFileBytes)
        return err = "model file empty or too large: " + path, nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return err = "cannot read " + path, nullptr;
    // The leading bytes choose the parser, so a wrong file extension does no harm.
    bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    fs::path p(path);
    // For "models/Hero001.glb" the base folder is "models" and the model's name "Hero001".
    auto model = LoadFromMemory(bytes, binary, p.parent_path().string(), p.stem().string(), err);
    if (!model) err += " (" + path + ")";
    return model;
}

}  // namespace zarvel::platform
