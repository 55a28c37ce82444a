#pragma once

namespace zarvel {

// The advertising controller, made once at start-up and kept across scenes, on the
// provider the "ads" setting names.
class AdvertsBuilder {
public:
    // Empty on success, else why the setting cannot be used.
    static const char* CheckProvider();
    static void Build();
};

}  // namespace zarvel
