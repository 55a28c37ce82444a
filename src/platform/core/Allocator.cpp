#include "platform/core/Allocator.h"

#include <malloc.h>

namespace zarvel::platform {

namespace {
// The renderer's, the mixer's and the network's threads share two arenas with the main
// thread instead of eight per core (the software renderer alone starts one thread a core).
constexpr int kArenas = 2;
}  // namespace

void Allocator::Configure() {
    mallopt(M_ARENA_MAX, kArenas);
}

void Allocator::ReleaseFree() {
    malloc_trim(0);
}

}  // namespace zarvel::platform
