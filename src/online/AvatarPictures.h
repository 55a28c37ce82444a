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
// corner, never scaled, within the download's size caps, and only from the allowed hosts
// (an address on a board is another player's text: the game knocks on no other host or
// port for it). The downloads belong to the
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

    // Hosts (or host:port) whose pictures are fetched, as the score service's
    // --avatar-host; empty: the score service's and the friends service's own addresses
    // and graph.facebook.com.
    static void SetAllowedHosts(std::vector<std::string> hosts, std::string graphBase = {});
    static bool Allowed(const std::string& url);

private:
    std::vector<platform::PictureDownload> downloads_;
};

}  // namespace zarvel
