#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace zarvel::score {

// An account's picture, made from its name: a square in a colour of its own (from the
// account's id) with the name's initial in white, as a PNG.
class FriendPicture {
public:
    static constexpr int kMinSize = 16;
    static constexpr int kMaxSize = 256;
    static constexpr int kDefaultSize = 128;

    // Opens the font the initials are drawn in; throws when it cannot.
    explicit FriendPicture(const std::string& fontPath);
    ~FriendPicture();

    // The picture at width by height pixels, each clamped to kMinSize..kMaxSize.
    std::string Png(std::string_view id, std::string_view name, int width, int height);

    // The first character of name as a code point, capitalised for the common scripts;
    // 0 for an empty or malformed name.
    static uint32_t Initial(std::string_view name);

private:
    struct Face;
    std::mutex mutex_;  // a FreeType face draws one glyph at a time
    std::unique_ptr<Face> face_;
};

}  // namespace zarvel::score
