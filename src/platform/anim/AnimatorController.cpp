#include "platform/anim/AnimatorController.h"

namespace zarvel::platform {

AnimatorController& AnimatorController::AddState(std::string name,
                                                 std::shared_ptr<const AnimatorClip> clip,
                                                 float speed) {
    // The first named state added becomes the default, so the order of AddState calls matters. The
    // name is copied here because the next line moves it away.
    if (defaultState.empty()) defaultState = name;
    states.push_back({std::move(name), std::move(clip), speed});
    return *this;
}

AnimatorController& AnimatorController::AddTransition(std::string from, std::string to,
                                                      std::string trigger) {
    transitions.push_back({std::move(from), std::move(to), std::move(trigger)});
    return *this;
}

const AnimatorController::State* AnimatorController::FindState(std::string_view name) const {
    // With duplicate names the first one added wins. The result points into the vector, so a later
    // AddState can leave it dangling.
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {
std::shared_ptr<const AnimatorController> MakeDialog(bool deactivateOnClose) {
    {
        using P = AnimatorProperty;
        using E = AnimatorClip::Ease;
        auto idle = std::make_shared<AnimatorClip>();
        idle->name = "Idle";
        idle->Add(P::Scale, {{0, Vec4(1)}}).Add(P::Alpha, {{0, Vec4(1)}});
        auto open = std::make_shared<AnimatorClip>();
        open->name = "Open";
        open->Add(P::Scale, {{0, Vec4(0.7f)}, {0.25f, Vec4(1)}}, E::OutBack)
            .Add(P::Alpha, {{0, Vec4(0)}, {0.15f, Vec4(1)}})
            .OnIfAnswered(0, AnimatorController::kOpenEvent);
        auto close = std::make_shared<AnimatorClip>();
        close->name = "Close";
        close->Add(P::Scale, {{0, Vec4(1)}, {0.2f, Vec4(0.75f)}}, E::Smooth)
            .Add(P::Alpha, {{0, Vec4(1)}, {0.2f, Vec4(0)}});
        if (deactivateOnClose)
            close->On(0.2f, AnimatorController::kCloseEvent, true);
        else
            close->OnIfAnswered(0.2f, AnimatorController::kCloseEvent);
        auto c = std::make_shared<AnimatorController>();
        c->AddState("Idle", idle).AddState("Open", open).AddState("Close", close);
        c->AddTransition("", "Open", "TriOpen")
            .AddTransition("Open", "Idle")
            .AddTransition("Idle", "Close", "TriClose")
            .AddTransition("Open", "Close", "TriClose");
        return c;
    }
}
}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::Dialog() {
    static std::shared_ptr<const AnimatorController> shared = MakeDialog(true);
    return shared;
}

std::shared_ptr<const AnimatorController> AnimatorController::Panel() {
    static std::shared_ptr<const AnimatorController> shared = MakeDialog(false);
    return shared;
}

std::shared_ptr<const AnimatorController> AnimatorController::CountdownBeat() {
    static std::shared_ptr<const AnimatorController> shared = [] {
        auto beat = std::make_shared<AnimatorClip>();
        beat->name = "Beat";
        beat->loop = true;
        // The key at 1 repeats the value from 0.35, so the number shrinks quickly and then holds
        // its size for the rest of the beat.
        beat->Add(AnimatorProperty::Scale, {{0, Vec4(1.6f)}, {0.35f, Vec4(1)}, {1, Vec4(1)}},
                  AnimatorClip::Ease::Smooth)
            .Add(AnimatorProperty::Alpha,
                 {{0, Vec4(0.2f)}, {0.2f, Vec4(1)}, {0.8f, Vec4(1)}, {1, Vec4(0.3f)}})
            .On(1, "UpdateValueCount");
        auto c = std::make_shared<AnimatorController>();
        c->AddState("Beat", beat);
        return c;
    }();
    return shared;
}

std::shared_ptr<const AnimatorController> AnimatorController::TransitionPanel() {
    static std::shared_ptr<const AnimatorController> shared = [] {
        using P = AnimatorProperty;
        using E = AnimatorClip::Ease;
        // These describe the shutter, not the screen: shut has y scale 0, so the shutter has no
        // height, and full is its whole height. Close therefore runs from shut to full, and Open
        // from full to shut.
        const Vec4 shut(1, 0, 1, 1), full(1, 1, 1, 1);
        auto idle = std::make_shared<AnimatorClip>();
        idle->name = "Idle";
        idle->Add(P::Alpha, {{0, Vec4(0)}})
            .Add(P::Scale, {{0, shut}}, E::Linear, "Top")
            .Add(P::Scale, {{0, shut}}, E::Linear, "Bottom");
        auto close = std::make_shared<AnimatorClip>();
        close->name = "Close";
        close->Add(P::Alpha, {{0, Vec4(0)}, {0.25f, Vec4(1)}})
            .Add(P::Scale, {{0, shut}, {0.45f, full}}, E::Smooth, "Top")
            .Add(P::Scale, {{0, shut}, {0.45f, full}}, E::Smooth, "Bottom");
        auto open = std::make_shared<AnimatorClip>();
        open->name = "Open";
        open->Add(P::Alpha, {{0, Vec4(1)}, {0.35f, Vec4(1)}, {0.5f, Vec4(0)}})
            .Add(P::Scale, {{0, full}, {0.45f, shut}}, E::Smooth, "Top")
            .Add(P::Scale, {{0, full}, {0.45f, shut}}, E::Smooth, "Bottom");
        auto c = std::make_shared<AnimatorController>();
        c->AddState("Idle", idle).AddState("Close", close).AddState("Open", open);
        // Close has no way out by exit time, so it holds its last pose until TriOpen. Open ends on
        // the values of Idle, so that change shows no jump.
        c->AddTransition("", "Close", "TriClose")
            .AddTransition("", "Open", "TriOpen")
            .AddTransition("Open", "Idle");
        return c;
    }();
    return shared;
}

}  // namespace zarvel::platform
