#include "scenes/UiArt.h"

#include <map>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/Log.h"
#include "platform/ui/Sprite.h"

namespace zarvel {

using namespace platform;

std::shared_ptr<Sprite> UiArt::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Sprite> sprite;
    std::string path = AssetPaths::FindGenerated("ui/" + name + ".png");
    auto image = std::make_shared<CpuImage>();
    std::string err;
    if (!path.empty() && ImageCodec::LoadFile(path, image.get(), &err))
        sprite = std::make_shared<Sprite>(image);
    else
        Log::Get().warn("interface picture {} unavailable: {}", name,
                        path.empty() ? "not found" : err);
    cache[name] = sprite;
    return sprite;
}

void UiArt::LanguageFlags(std::vector<std::shared_ptr<Sprite>>& out) {
    out.clear();
    for (const char* code : {"en", "ru", "fr", "de", "es", "pt", "ar", "ja", "ko", "zh", "vi"})
        out.push_back(Get(std::string("flag_") + code));
}

}  // namespace zarvel
