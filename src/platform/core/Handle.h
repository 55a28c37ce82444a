#pragma once
#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "platform/core/LiveSlots.h"

namespace zarvel::platform {

// A reference to a GameObject or a Component that knows when its object is gone. Keep one
// wherever a scene object is referred to beyond the call that found it; a raw pointer lives
// only within a call.
//
//     if (auto* text = Modules::textScorePlay.get()) text->SetText(score);
//
// get() is the only way in: it gives the object, or null once the object was destroyed
// (and for an empty handle), so a use of a dead object is skipped at the call site rather
// than a read of freed memory. Such a use is logged once per handle; under strict checking
// (the test binaries) it is a failure. An object asked to be destroyed is still given until
// the end of the frame deletes it (IsDestroyed says so meanwhile). A handle is 16 bytes,
// copied as plain data; testing it is one load and one compare against the object's slot in
// LiveSlots.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // From a live object (or null): a plain assignment from a pointer makes a handle.
    Handle(T* object) : object_(object) {
        if (!object) return;
        slot_ = object->LiveSlot();
        generation_ = LiveSlots::Generation(slot_);
    }

    // The object while it lives; null when empty or destroyed (a destroyed one is reported).
    T* get() const {
        if (LiveSlots::Generation(slot_) == generation_) return object_;
        if (object_ && !reported_) ReportDeadUse();
        return nullptr;
    }
    // A view of an object that lives exactly as long as its owner (an interface a behaviour
    // implements, given with the behaviour itself).
    template <class Owner>
    Handle(T* object, const Owner* owner) : object_(object) {
        if (!object || !owner) return;
        slot_ = owner->LiveSlot();
        generation_ = LiveSlots::Generation(slot_);
    }

    // Whether it refers to a live object; a question, not a use: nothing is reported.
    bool alive() const { return object_ && LiveSlots::Generation(slot_) == generation_; }
    explicit operator bool() const { return alive(); }
    // Refers to nothing from now on.
    void reset() { *this = Handle(); }

    // Compared as the live object each refers to: a dead handle equals an empty one.
    friend bool operator==(const Handle& a, const Handle& b) { return a.Peek() == b.Peek(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Peek() == b; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return !a.alive(); }

private:
    T* Peek() const { return alive() ? object_ : nullptr; }
    [[gnu::cold, gnu::noinline]] void ReportDeadUse() const {
        reported_ = true;
        LiveSlots::ReportDeadUse(slot_, generation_, typeid(T).name());
    }

    T* object_ = nullptr;
    // An empty handle reads slot 0, whose generation no handle holds.
    uint32_t slot_ = 0;
    uint32_t generation_ : 31 = 0;
    mutable uint32_t reported_ : 1 = 0;
};

}  // namespace zarvel::platform
