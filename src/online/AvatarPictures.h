#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/http/PictureDownload.h"
#include "run/TerrainController.h"

namespace zarvel::platform {
struct Sprite;
}

namespace zarvel {

// Players' pictures from the web: at most 128 by 128 pixels cut from the lower-left
// corner, never scaled, within the download's size caps. The downloads belong to the
// object this sits on, so a picture never arrives after its rows or panel are gone.
class AvatarPictures : public platform::Component, public AvatarDownloader {
public:
    using SpriteRef = std::shared_ptr<platform::Sprite>;

    // done(sprite) on the main loop; null for "Null", a failed transfer, a damaged picture
    // or one over the caps.
    void Download(const std::string& url, std::function<void(SpriteRef)> done) override;
    // Downloads not finished yet.
    size_t pending() const;

    static platform::PictureOptions Options();
    static SpriteRef ToSprite(const platform::PictureResult& result);

private:
    std::vector<platform::PictureDownload> downloads_;
};

}  // namespace zarvel
