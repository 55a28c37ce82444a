#include "online/AvatarPictures.h"

#include <algorithm>
#include <optional>

#include "common/scorepost/AvatarPolicy.h"
#include "platform/core/Log.h"
#include "platform/ui/Sprite.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;

namespace {

struct AllowedHosts {
    std::vector<std::string> hosts;
    std::string graphBase;
};

AllowedHosts& Hosts() {
    static AllowedHosts hosts;
    return hosts;
}

// "host" or "host:port" of an address, as an allowed-host entry.
std::optional<std::string> Entry(const std::string& url) {
    const auto a = score::AvatarPolicy::AuthorityOf(url);
    if (!a) return std::nullopt;
    return a->port.empty() ? a->host : a->host + ":" + a->port;
}

}  // namespace

void AvatarPictures::SetAllowedHosts(std::vector<std::string> hosts, std::string graphBase) {
    Hosts() = {std::move(hosts), std::move(graphBase)};
}

bool AvatarPictures::Allowed(const std::string& url) {
    std::vector<std::string> hosts = Hosts().hosts;
    if (hosts.empty()) {
        hosts.push_back("graph.facebook.com");
        for (const std::string& own : {Modules::linkGet, Hosts().graphBase})
            if (auto e = Entry(own)) hosts.push_back(*e);
    }
    return score::AvatarPolicy(std::move(hosts)).Allows(url);
}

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
        done(nullptr);
        return;
    }
    if (!Allowed(url)) {
        Log::Get().debug("avatar not fetched from a host that is not allowed: {}", url);
        done(nullptr);
        return;
    }
    std::erase_if(downloads_, [](const PictureDownload& d) { return d.isDone(); });
    downloads_.push_back(PictureDownload::Start(url, Options()));
    downloads_.back().OnComplete(
        [done = std::move(done)](const PictureResult& result) { done(ToSprite(result)); });
}

size_t AvatarPictures::pending() const {
    return size_t(std::count_if(downloads_.begin(), downloads_.end(),
                                [](const PictureDownload& d) { return !d.isDone(); }));
}

}  // namespace zarvel
