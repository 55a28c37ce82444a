#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace zarvel::platform {

// One face of a font file, shared by every text that uses it. Opened through Load, which
// keeps one instance per file and face index. Load reads the face's names and metrics and
// lets it go again: the face itself (its tables, the mapped file) is held only from the
// first shaping or drawing on, so the languages nobody reads cost nothing.
class Font {
public:
    // Null when the file cannot be read as a font.
    static std::shared_ptr<Font> Load(const std::string& path, int faceIndex = 0);

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    const std::string& path() const { return path_; }
    int faceIndex() const { return faceIndex_; }
    const std::string& family() const { return family_; }
    bool bold() const { return bold_; }
    // Distinct for every loaded face, for caches keyed by font.
    uint32_t id() const { return id_; }
    bool HasChar(char32_t c) const;

    // Vertical metrics as fractions of the font size.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // negative
    float lineHeight() const { return lineHeight_; }

    struct Impl;
    // The open face, opened on first use.
    Impl& impl() const;
    bool isOpen() const;

private:
    Font() = default;
    // Opens the face; false when the file no longer reads as a font.
    bool Open() const;
    void Release() const;
    std::string path_;
    int faceIndex_ = 0;
    std::string family_;
    bool bold_ = false;
    uint32_t id_ = 0;
    float ascender_ = 0.8f, descender_ = -0.2f, lineHeight_ = 1.2f;
    std::unique_ptr<Impl> impl_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace zarvel::platform
