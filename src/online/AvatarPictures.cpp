/*
 * Fetches player pictures and hands them to callers as sprites. Each transfer's handle stays in
 * downloads_ while it runs, which also gives the pending count.
 */
#include "online/AvatarPictures.h"

#include <algorithm>

#include "platform/ui/Sprite.h"

namespace zarvel {

using namespace platform;

PictureOptions AvatarPictures::Options() {
    PictureOptions options;
    options.fit = PictureFit::LowerLeftCrop;
    options.size = 128;
    return options;
}

AvatarPictures::SpriteRef AvatarPictures::ToSprite(const PictureResult& result) {
    if (!result.ok()) return nullptr;
    return std::make_shared<Sprite>(std::const_pointer_cast<const CpuImage>(result.image));
}

void AvatarPictures::Download(const std::string& url, std::function<void(SpriteRef)> done) {
    // A player without a picture keeps the default one; nothing to fetch.
    if (url.empty() || url == "Null") {
        // This calls done before Download returns, so callers must be ready for an immediate
        // answer.
        done(nullptr);
        return;
    }
    // Finished handles are dropped on each new request, which keeps the list from growing with
    // every picture.
    std::erase_if(downloads_, [](const PictureDownload& d) { return d.isDone(); });
    downloads_.push_back(PictureDownload::Start(url, Options()));
    // ToSprite turns a failed result into null, so callers test for one value only.
    downloads_.back().OnComplete(
        [done = std::move(done)](const PictureResult& result) { done(ToSprite(result)); });
}

size_t AvatarPictures::pending() const {
    return size_t(std::count_if(downloads_.begin(), downloads_.end(),
                                [](const PictureDownload& d) { return !d.isDone(); }));
}

}  // namespace zarvel
