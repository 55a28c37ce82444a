/*
 * Opens font faces with FreeType, pairs each with a HarfBuzz font for shaping, and shares the
 * result among callers. Load looks in a map of weak references first, so a face lives only as long
 * as some caller holds it, and a later Load opens it afresh.
 */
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

std::shared_ptr<Font> Font::Load(const std::string& path, int faceIndex) {
    auto key = std::make_pair(path, faceIndex);
    auto& fonts = LoadedFonts();
    if (auto it = fonts.find(key); it != fonts.end())
        if (auto f = it->second.lock()) return f;
    FT_Library lib = FreeTypeLibrary();
    if (!lib) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), faceIndex, &face) != 0 || !face) {
        Log::Get().warn("font '{}' (face {}) cannot be opened", path, faceIndex);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        // No Font owns the face yet, so it must be released by hand here.
        FT_Done_Face(face);
        Log::Get().warn("font '{}' has no outlines", path);
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Impl>();
    font->impl_->face = face;
    font->impl_->upem = face->units_per_EM ? face->units_per_EM : 1000;
    // HarfBuzz's own OpenType functions in font units: shaping stays independent of the
    // pixel size FreeType is set to for drawing.
    hb_face_t* hbFace = hb_ft_face_create_referenced(face);
    font->impl_->hbFont = hb_font_create(hbFace);
    // The HarfBuzz font holds its own reference to the face, so this one can go.
    hb_face_destroy(hbFace);
    hb_font_set_scale(font->impl_->hbFont, font->impl_->upem, font->impl_->upem);
    font->path_ = path;
    font->faceIndex_ = faceIndex;
    font->family_ = face->family_name ? face->family_name : "";
    font->bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    // A face reopened after its last user left gets a new id, so caches keyed by id cannot mistake
    // it for the old one.
    font->id_ = nextFontId++;
    hb_font_extents_t ext{};
    if (hb_font_get_h_extents(font->impl_->hbFont, &ext)) {
        float upem = float(font->impl_->upem);
        font->ascender_ = float(ext.ascender) / upem;
        font->descender_ = float(ext.descender) / upem;
        // The descender is negative, so subtracting it adds: 800, -200 and a gap of 200 at 1000
        // units give 1.2. Without extents the header's defaults stay.
        font->lineHeight_ = float(ext.ascender - ext.descender + ext.line_gap) / upem;
    }
    fonts[key] = font;
    return font;
}

Font::~Font() {
    if (impl_) {
        if (impl_->hbFont) hb_font_destroy(impl_->hbFont);
        if (impl_->face) FT_Done_Face(impl_->face);
    }
}

bool Font::HasChar(char32_t c) const {
    hb_codepoint_t g = 0;
    // Glyph 0 is the "missing character" glyph, so it counts as absent.
    return hb_font_get_nominal_glyph(impl_->hbFont, hb_codepoint_t(c), &g) && g != 0;
}

}  // namespace zarvel::platform
