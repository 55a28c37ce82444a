#pragma once
// Private to the text layer: the library handles behind a Font.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "platform/text/Font.h"

namespace zarvel::platform {

struct Font::Impl {
    FT_Face face = nullptr;
    hb_font_t* hbFont = nullptr;  // scaled in font units (upem)
    int upem = 1000;
    int ftPixelSize = 0;  // the size FreeType was last set to
    bool failed = false;  // the file did not open again: the face stays empty
};

// The one FreeType library of the process.
FT_Library FreeTypeLibrary();

}  // namespace zarvel::platform
