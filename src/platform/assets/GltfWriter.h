#pragma once
#include <string>

#include "platform/data/MeshData.h"

namespace zarvel::platform {

// Writes ModelData as glTF 2.0 with tinygltf: ".glb" gives one binary file, any other
// name a .gltf with its buffers and pictures embedded. Each node's meshes become the
// primitives of one glTF mesh; clips keep their wrap mode in the animation's extras.
class GltfWriter {
public:
    static bool Write(const ModelData& model, const std::string& path, std::string& err);
};

}  // namespace zarvel::platform
