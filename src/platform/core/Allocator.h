#pragma once

namespace zarvel::platform {

// How the C library's allocator holds the game's memory. Loading frees much of what it
// allocates (decoded files, parse trees); without these settings the freed pages stay with
// the process and each thread that allocates gets an arena of its own.
class Allocator {
public:
    // Once, before the threads start: few arenas.
    static void Configure();
    // Gives the pages that hold only freed memory back to the system; after loading.
    static void ReleaseFree();
};

}  // namespace zarvel::platform
