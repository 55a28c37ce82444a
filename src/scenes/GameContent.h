#pragma once
#include <memory>
#include <string>

#include "run/CharacterCatalogue.h"
#include "run/TrackLibrary.h"
#include "scenes/TrackDecorator.h"

namespace zarvel {

// The game's content, read once per process: the track library and the character
// catalogue. A broken file is logged and leaves that part empty; the game still starts.
class GameContent {
public:
    static void Load();
    static const TrackLibrary& track() { return track_; }
    static const CharacterCatalogue& characters() { return characters_; }
    static bool loaded() { return loaded_; }

private:
    static inline TrackLibrary track_;
    static inline CharacterCatalogue characters_;
    static inline std::unique_ptr<TrackDecorator> decorator_;
    static inline bool loaded_ = false;
};

}  // namespace zarvel
