#include "platform/text/Font.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/text/FontImpl.h"

namespace zarvel::platform {

FT_Library FreeTypeLibrary() {
    // Started once on first use; a failure is kept too, so every later Load returns null.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Log::Get().error("FreeType did not start");
        return l;
    }();
    return lib;
}

namespace {
std::map<std::pair<std::string, int>, std::weak_ptr<Font>>& LoadedFonts() {
    static std::map<std::pair<std::string, int>, std::weak_ptr<Font>> fonts;
    return fonts;
}
uint32_t nextFontId = 1;
}  // namespace

namespace {
FT_Face OpenFace(const std::string& path, int faceIndex) {
    FT_Library lib = FreeTypeLibrary();
    if (!lib) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), faceIndex, &face) != 0 || !face) {
        Log::Get().warn("font '{}' (face {}) cannot be opened", path, faceIndex);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        Log::Get().warn("font '{}' has no outlines", path);
        return nullptr;
    }
    return face;
}
}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
    auto key = std::make_pair(path, faceIndex);
    auto& fonts = LoadedFonts();
    if (auto it = fonts.find(key); it != fonts.end())
        if (auto f = it->second.lock()) return f;
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->path_ = path;
    font->faceIndex_ = faceIndex;
    if (!font->Open()) return nullptr;
    FT_Face face = font->impl_->face;
    font->family_ = face->family_name ? face->family_name : "";
    font->bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font->id_ = nextFontId++;
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(font->impl_->hbFont, &ext)) {
        float upem = float(font->impl_->upem);
        font->ascender_ = float(ext.ascender) / upem;
        font->descender_ = float(ext.descender) / upem;
        font->lineHeight_ = float(ext.ascender - ext.descender + ext.line_gap) / upem;
    }
    font->Release();
    fonts[key] = font;
    return font;
}

bool Font::Open() const {
    Impl& fi = *impl_;
    if (fi.face || fi.failed) return fi.face != nullptr;
    fi.face = OpenFace(path_, faceIndex_);
    if (!fi.face) {
        // Shaping and drawing still get a font: one with no glyphs.
        fi.failed = true;
        fi.hbFont = hb_font_get_empty();
        return false;
    }
    fi.upem = fi.face->units_per_EM ? fi.face->units_per_EM : 1000;
    fi.ftPixelSize = 0;
    // HarfBuzz's own OpenType functions in font units: shaping stays independent of the
    // pixel size FreeType is set to for drawing.
    hb_face_t* hbFace = hb_ft_face_create_referenced(fi.face);
    fi.hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_font_set_scale(fi.hbFont, fi.upem, fi.upem);
    return true;
}

void Font::Release() const {
    Impl& fi = *impl_;
    if (fi.hbFont) hb_font_destroy(fi.hbFont);
    if (fi.face) FT_Done_Face(fi.face);
    fi.hbFont = nullptr;
    fi.face = nullptr;
    fi.ftPixelSize = 0;
}

Font::Impl& Font::impl() const {
    Open();
    return *impl_;
}

bool Font::isOpen() const {
    return impl_ && impl_->face;
}

Font::~Font() {
    if (impl_) Release();
}

bool Font::HasChar(char32_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(impl().hbFont, hb_codepoint_t(c), &g) && g != 0;
}

}  // namespace zarvel::platform
