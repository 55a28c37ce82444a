#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorClip.h"

namespace zarvel::platform {

// The states of an animator and the transitions between them: on a trigger (from one
// state, or from any state when from is empty) or when a state's clip has played.
// Shared by every animator that uses it; never changed once built.
struct AnimatorController {
    struct State {
        std::string name;
        std::shared_ptr<const AnimatorClip> clip;  // null: a state that holds still
        float speed = 1;
    };
    struct Transition {
        std::string from;  // empty: any state (but never into itself by exit time)
        std::string to;
        std::string trigger;  // empty: taken when the clip of `from` has played
    };

    std::vector<State> states;
    std::vector<Transition> transitions;
    std::string defaultState;

    AnimatorController& AddState(std::string name, std::shared_ptr<const AnimatorClip> clip,
                                 float speed = 1);
    AnimatorController& AddTransition(std::string from, std::string to, std::string trigger = {});
    const State* FindState(std::string_view name) const;

    // Method names of the standard dialog events.
    static constexpr const char* kOpenEvent = "PlayAudioShow";
    static constexpr const char* kCloseEvent = "DeactiveBox";

    // Every dialog: "Idle" (shown at rest, the entry state), "Open" on "TriOpen" (grows and
    // fades in, calls PlayAudioShow at its start, then Idle), "Close" on "TriClose" (shrinks
    // and fades out, then calls DeactiveBox; with no behaviour answering it the dialog's
    // object is deactivated).
    static std::shared_ptr<const AnimatorController> Dialog();
    // The same for panels whose owner removes them itself after closing (the power-up
    // timers): DeactiveBox is still sent, but nothing is deactivated when nobody answers.
    static std::shared_ptr<const AnimatorController> Panel();
    // A number that pulses once a second and calls UpdateValueCount at the end of every
    // beat (the resume countdown; give its animator unscaled time).
    static std::shared_ptr<const AnimatorController> CountdownBeat();
    // The loading scene's transition panel: "Idle" (clear), "Close" on "TriClose" (the panel
    // fades in while its two shutters "Top" and "Bottom", where present, grow from the
    // screen's edges until they meet; it stays closed), "Open" on "TriOpen" (the shutters
    // draw back, then Idle). Each shutter covers its half of the screen with its pivot on
    // the screen's edge (Top: pivot y 1, Bottom: pivot y 0); they grow by their y scale.
    static std::shared_ptr<const AnimatorController> TransitionPanel();
};

}  // namespace zarvel::platform
