#pragma once
#include <string_view>
#include <vector>

#include "platform/replay/ReplayFile.h"

namespace zarvel {

// The saved values start-up reads that change how a run plays: balances (the keys buy
// revives), the character and board, the upgrade levels, the boosters, the track position,
// the tutorial, the missions and challenge, the swipe sensitivity, the launch count and the
// free-reward clocks. A replay carries them so that its re-run starts where the run did.
// Names, sign-ins and keys are not among them.
class StoredPlayValues {
public:
    // As this device reads them (its own key), before start-up has read anything.
    static std::vector<platform::ReplayFile::Stored> Read();
    // Into a fresh store, so that start-up reads them back; values of other names are
    // ignored.
    static void Write(const std::vector<platform::ReplayFile::Stored>& values);
    static bool Known(std::string_view key, platform::ReplayFile::Stored::Kind kind);
};

}  // namespace zarvel
