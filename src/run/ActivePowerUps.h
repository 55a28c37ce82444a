#pragma once
#include <array>
#include <cstddef>
#include <iterator>

#include "run/TypeItems.h"

namespace zarvel {

// Which power-ups of the run are on, for the kinds whose flag the registry does not keep
// (the registry keeps the flags of the first eight, Modules::useSkis ... useBonus, which the
// other behaviours and the saved-state dump read). Owned by the runner: a new runner, a new
// run and a revive start with none on.
class ActivePowerUps {
public:
    static constexpr size_t kKinds = std::size(kTypeItemsNames);

    bool& Flag(TypeItems kind) { return on_[Index(kind)]; }
    bool Flag(TypeItems kind) const { return on_[Index(kind)]; }
    void Clear() { on_.fill(false); }

private:
    // An unknown kind shares the last slot rather than writing past the end.
    static size_t Index(TypeItems kind) {
        const size_t i = size_t(kind);
        return i < kKinds ? i : kKinds;
    }
    std::array<bool, kKinds + 1> on_{};
};

}  // namespace zarvel
