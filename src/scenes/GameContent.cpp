#include "scenes/GameContent.h"

#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"

namespace zarvel {

using namespace platform;

void GameContent::Load() {
    if (loaded_) return;
    loaded_ = true;
    std::string file = AssetPaths::FindSource(std::string("track/") + TrackLibrary::kSegmentsFile);
    std::string dir = file.empty() ? std::string() : file.substr(0, file.rfind('/'));
    if (dir.empty())
        Log::Get().error("track content not found");
    else if (auto err = track_.Load(dir); !err.empty())
        Log::Get().error("track content: {}", err);
    // Segments get their meshes and colliders as the pool builds them.
    decorator_ = std::make_unique<TrackDecorator>(track_.themes());
    decorator_->Bind();
    std::string err;
    if (!characters_.Load(err)) Log::Get().error("characters: {}", err);
}

}  // namespace zarvel
