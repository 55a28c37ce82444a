#pragma once
#include <cstdint>
#include <string>

namespace zarvel::platform {

// Which objects are still alive, for Handle. An object that was ever handed to a handle owns
// one slot; its destruction bumps the slot's generation, so every handle made before reads a
// different generation from then on and refuses the object. A slot is reused only under a
// new generation. One thread, like the rest of the engine: no lock.
class LiveSlots {
public:
    // A fresh slot (never 0) and its generation.
    static uint32_t Acquire();
    // The object of this slot is gone; what it was (its object's name) is kept for reports.
    static void Release(uint32_t slot, std::string obituary);
    static uint32_t Generation(uint32_t slot) { return table_.slots[slot].generation; }
    // Generations fit in 31 bits; slot 0 (empty handles) has one no handle can hold.
    static constexpr uint32_t kLastGeneration = 0x7fffffff;

    // A handle of `kind` was used after its object's destruction: logs it (once per handle,
    // the handle keeps count) and, under strict checking, reports a failure.
    static void ReportDeadUse(uint32_t slot, uint32_t generation, const char* kind);
    // Strict checking (the test binaries turn it on): a dead use calls this with the message.
    using FailureHook = void (*)(const std::string& message);
    static inline FailureHook failureHook = nullptr;

private:
    struct Slot {
        uint32_t generation;
        uint32_t nextFree;  // 0: none
    };
    static inline Slot emptySlot_[1] = {{kLastGeneration + 1, 0}};
    // Plain storage, never freed: objects deleted while the process exits still find it.
    struct Table {
        Slot* slots;
        std::string* obituaries;
        uint32_t size;  // slot 0 is never handed out
        uint32_t capacity;
        uint32_t firstFree;
    };
    static inline Table table_{emptySlot_, nullptr, 1, 1, 0};
};

}  // namespace zarvel::platform
