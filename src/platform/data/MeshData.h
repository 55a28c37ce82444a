#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"

namespace zarvel::platform {

// Plain data of models as loaded from files or built in code; the renderer turns it into
// GPU meshes, the animation player drives its node tree.
struct MaterialData {
    std::string name;
    Color baseColor{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    CpuImagePtr texture;  // may be null
    bool transparent = false;
    bool unlit = false;
};

struct MeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;     // empty or one per position
    std::vector<Vec4> colors;  // empty or one per position
    std::vector<uint32_t> indices;
    int material = -1;  // index into ModelData::materials
};

struct ModelNode {
    std::string name;
    int parent = -1;
    Vec3 translation{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    std::vector<int> meshes;  // indices into ModelData::meshes
};

struct AnimationChannel {
    enum class Path { Translation, Rotation, Scale };
    std::string node;  // target node name
    Path path = Path::Translation;
    bool step = false;  // step interpolation instead of linear
    std::vector<float> times;
    std::vector<Vec4> values;  // xyz for translation and scale, xyzw for rotation
};

struct AnimationClipData {
    std::string name;
    float length = 0;
    bool loop = false;  // the clip's own wrap mode (glTF extras "loop"); players may override
    std::vector<AnimationChannel> channels;
};

struct ModelData {
    std::string name;
    std::vector<ModelNode> nodes;  // parents before children
    std::vector<MeshData> meshes;
    std::vector<MaterialData> materials;
    std::vector<AnimationClipData> clips;
};
using ModelDataPtr = std::shared_ptr<const ModelData>;

}  // namespace zarvel::platform
