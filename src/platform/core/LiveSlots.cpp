#include "platform/core/LiveSlots.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"

namespace zarvel::platform {

uint32_t LiveSlots::Acquire() {
    auto& t = table_;
    if (t.firstFree) {
        uint32_t slot = t.firstFree;
        t.firstFree = t.slots[slot].nextFree;
        t.slots[slot].nextFree = 0;
        return slot;
    }
    if (t.size == t.capacity) {
        uint32_t grown = std::max<uint32_t>(256, t.capacity * 2);
        auto* slots = new Slot[grown]{};
        auto* obituaries = new std::string[grown];
        std::copy(t.slots, t.slots + t.size, slots);
        if (t.obituaries) std::move(t.obituaries, t.obituaries + t.size, obituaries);
        if (t.slots != emptySlot_) delete[] t.slots;
        delete[] t.obituaries;
        t.slots = slots;
        t.obituaries = obituaries;
        t.capacity = grown;
    }
    uint32_t slot = t.size++;
    t.slots[slot] = {1, 0};
    return slot;
}

void LiveSlots::Release(uint32_t slot, std::string obituary) {
    auto& t = table_;
    Slot& s = t.slots[slot];
    ++s.generation;
    t.obituaries[slot] = std::move(obituary);
    // A slot whose generation would wrap is retired rather than risk an old handle matching.
    if (s.generation == kLastGeneration) return;
    s.nextFree = t.firstFree;
    t.firstFree = slot;
}

void LiveSlots::ReportDeadUse(uint32_t slot, uint32_t generation, const char* kind) {
    const auto& t = table_;
    int status = 0;
    char* demangled = abi::__cxa_demangle(kind, nullptr, nullptr, &status);
    std::string what = status == 0 && demangled ? demangled : kind;
    std::free(demangled);
    // The obituary is this object's until the slot's next occupant dies in turn.
    if (t.slots[slot].generation == generation + 1)
        what += " '" + t.obituaries[slot] + "'";
    else
        what += " (its slot since reused)";
    std::string message = "a handle to " + what + " was used after the object was destroyed";
    Log::Get().warn("{}", message);
    if (failureHook) failureHook(message);
}

}  // namespace zarvel::platform
