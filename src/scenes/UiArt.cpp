#include "scenes/UiArt.h"

#include <map>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "scenes/UiBuilder.h"

namespace zarvel {

using namespace platform;

std::shared_ptr<Sprite> UiArt::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::shared_ptr<Sprite> sprite;
    std::string path = AssetPaths::FindGenerated("ui/" + name + ".png");
    auto image = std::make_shared<CpuImage>();
    std::string err;
    // Only the renderer reads these pixels: they are decoded when it uploads them, not kept.
    if (!path.empty() && ImageCodec::LoadPngOnDemand(path, image.get(), &err))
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

platform::Image* UiArt::Picture(platform::GameObject* parent, const std::string& name,
                                const std::string& art, platform::Vec2 offset,
                                platform::Vec2 size) {
    auto* image = UiBuilder::Rect(name, parent, offset, size)->AddComponent<platform::Image>();
    if (auto sprite = Get(art)) image->sprite = *sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

}  // namespace zarvel
