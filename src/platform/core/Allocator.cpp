#include "platform/core/Allocator.h"

#include <malloc.h>

namespace zarvel::platform {

namespace {
// Blocks from this size up get a mapping of their own, returned whole when freed. glibc
// would raise the limit after the first such block is freed, after which pictures and
// glyph pages would be cut from the main heap and stay there.
constexpr int kOwnMappingBytes = 128 * 1024;
// The renderer's, the mixer's and the network's threads share two arenas with the main
// thread instead of eight per core.
constexpr int kArenas = 2;
}  // namespace

void Allocator::Configure() {
    mallopt(M_ARENA_MAX, kArenas);
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
    mallopt(M_TRIM_THRESHOLD, kOwnMappingBytes);
}

void Allocator::ReleaseFree() {
    malloc_trim(0);
}

}  // namespace zarvel::platform
