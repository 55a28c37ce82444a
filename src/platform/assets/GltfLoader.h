#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/MeshData.h"

namespace zarvel::platform {

// Reads glTF 2.0 models (.gltf with embedded or neighbouring buffers, or .glb) into
// ModelData: the node tree with names and TRS, triangle meshes, materials and node
// animations. Malformed or oversized files give null and a reason, never a crash.
class GltfLoader {
public:
    static constexpr size_t kMaxFileBytes = 64u << 20;
    static constexpr size_t kMaxNodes = 4096;
    static constexpr size_t kMaxPrimitives = 4096;
    static constexpr size_t kMaxVertices = 1u << 20;  // per primitive
    static constexpr size_t kMaxIndices = 3u << 20;   // per primitive
    static constexpr size_t kMaxClips = 1024;
    static constexpr size_t kMaxKeys = 1u << 16;  // per channel
    static constexpr int kMaxImageSide = 4096;

    static ModelDataPtr Load(const std::string& path, std::string& err);
    // baseDir is where external buffers and images may be found; "" allows none.
    static ModelDataPtr LoadFromMemory(const std::vector<uint8_t>& bytes, bool binary,
                                       const std::string& baseDir, const std::string& name,
                                       std::string& err);
};

}  // namespace zarvel::platform
