#pragma once
#include <string>

#include "platform/core/Math.h"

namespace zarvel {

// Where the streamed track's row stands, as the saved progress keeps it. The main track
// controller implements it and publishes itself in Modules.trackPosition.
class TrackPosition {
public:
    virtual ~TrackPosition() = default;
    // (scene, code position, z, runner height); a negative position means "save nothing".
    virtual platform::Vec4 GetPointRunTerrain() = 0;
    // The codes of the row, as GetPointRunTerrain left them.
    virtual std::string CodeRunTerrain() const = 0;
};

}  // namespace zarvel
