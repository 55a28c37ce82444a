#include "scenes/UiArt.h"

#include <map>

#include "lang/AllLanguages.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/ImageCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "scenes/UiBuilder.h"

namespace zarvel {

using namespace platform;

namespace {

std::vector<std::string>& MissingList() {
    static std::vector<std::string> missing;
    return missing;
}

// The picture at a path of the generated assets, or null with a warning that names it.
std::shared_ptr<Sprite> LoadPicture(const std::string& file) {
    std::string path = AssetPaths::FindGenerated(file);
    auto image = std::make_shared<CpuImage>();
    std::string err;
    // Only the renderer reads these pixels: they are decoded when it uploads them, not kept.
    if (!path.empty() && ImageCodec::LoadPngOnDemand(path, image.get(), &err))
        return std::make_shared<Sprite>(image);
    Log::Get().warn("interface picture {} unavailable: {}", file, path.empty() ? "not found" : err);
    MissingList().push_back(file);
    return nullptr;
}

}  // namespace

std::shared_ptr<Sprite> UiArt::Get(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    return cache[name] = LoadPicture("ui/" + name + ".png");
}

void UiArt::LanguageFlags(std::vector<std::shared_ptr<Sprite>>& out) {
    out.clear();
    for (int i = 0; i < AllLanguages::kLanguageCount; ++i)
        out.push_back(LoadPicture(AllLanguages::IconFile(i)));
}

std::string UiArt::LanguageFlagArt(int index) {
    std::string file = AllLanguages::IconFile(index);  // "ui/lang_00_EN.png"
    if (file.size() < 7) return {};
    return file.substr(3, file.size() - 7);
}

const std::vector<std::string>& UiArt::Missing() {
    return MissingList();
}

platform::Image* UiArt::Picture(platform::GameObject* parent, const std::string& name,
                                const std::string& art, platform::Vec2 offset,
                                platform::Vec2 size) {
    auto* image = UiBuilder::Rect(name, parent, offset, size)->AddComponent<platform::Image>();
    // Without a sprite there is nothing to dereference; the image object is still built and
    // returned.
    if (auto sprite = Get(art)) image->sprite = *sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

}  // namespace zarvel
