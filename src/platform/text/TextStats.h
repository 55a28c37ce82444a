#pragma once
#include <cstdint>

namespace zarvel::platform {

// Counts of the text layer that tests and diagnostics read: every laid-out character
// that no font could draw shows a missing-glyph box and is counted here.
class TextStats {
public:
    static uint64_t notdefCount() { return notdef_; }
    static uint64_t layoutCount() { return layouts_; }
    static void AddNotdef(uint64_t n) { notdef_ += n; }
    static void CountLayout() { ++layouts_; }
    static void Reset() { notdef_ = layouts_ = 0; }

private:
    static inline uint64_t notdef_ = 0;
    static inline uint64_t layouts_ = 0;
};

}  // namespace zarvel::platform
