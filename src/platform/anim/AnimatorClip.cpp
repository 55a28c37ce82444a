#include "platform/anim/AnimatorClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimatedProperties.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zarvel::platform {

namespace {
float Eased(AnimatorClip::Ease e, float u) {
    switch (e) {
        case AnimatorClip::Ease::Smooth:
            // Starts and ends with zero slope; u = 0.25 gives about 0.156.
            return u * u * (3 - 2 * u);
        case AnimatorClip::Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            // Runs past the target and comes back: u = 0.5 gives about 1.088, while 0 and 1 still
            // map to 0 and 1.
            float v = u - 1;
            return 1 + c3 * v * v * v + c1 * v * v;
        }
        default:
            return u;
    }
}
}  // namespace

Vec4 AnimatorClip::Track::Evaluate(float t) const {
    if (keys.empty()) return Vec4(0);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The search needs keys in ascending time, which Add ensures; tracks filled by hand must keep
    // to it. The returns above guarantee a key on both sides of t.
    auto it = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const Key& k) { return v < k.time; });
    const Key& b = *it;
    const Key& a = *(it - 1);
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1;
    return a.value + (b.value - a.value) * Eased(ease, u);
}

AnimatorClip& AnimatorClip::Add(AnimatorProperty p, std::vector<Key> keys, Ease ease,
                                std::string path) {
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    // An empty key list leaves length alone, but its track still evaluates to zero and is written
    // by Apply.
    if (!keys.empty()) length = std::max(length, keys.back().time);
    tracks.push_back({std::move(path), p, std::move(keys), ease});
    return *this;
}

AnimatorClip& AnimatorClip::On(float time, std::string method, bool deactivateIfUnanswered) {
    return AddEvent({time, std::move(method), deactivateIfUnanswered});
}

AnimatorClip& AnimatorClip::OnIfAnswered(float time, std::string method) {
    Event ev{time, std::move(method)};
    ev.ifAnswered = true;
    return AddEvent(std::move(ev));
}

AnimatorClip& AnimatorClip::AddEvent(Event ev) {
    length = std::max(length, ev.time);
    events.push_back(std::move(ev));
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return *this;
}

void AnimatorClip::Apply(GameObject* root, float t) const {
    AnimatedProperties* ui = nullptr;
    bool uiLooked = false;
    for (const Track& tr : tracks) {
        GameObject* go = root;
        if (!tr.path.empty()) {
            Transform* found = root->transform().Find(tr.path);
            // A path that leads nowhere skips its own track; the others still apply.
            if (!found) continue;
            go = found->gameObject();
        }
        Vec4 v = tr.Evaluate(t);
        switch (tr.property) {
            case AnimatorProperty::Scale: {
                Vec3 s = go->transform().localScale();
                go->transform().SetLocalScale(Vec3(v.x, v.y, s.z));
                break;
            }
            case AnimatorProperty::Active:
                // Switching the root off would also stop an animator sitting on it, so an Active
                // track on the root is ignored.
                if (go != root) go->SetActive(v.x > 0.5f);
                break;
            case AnimatorProperty::Alpha:
            case AnimatorProperty::AnchoredPosition:
            case AnimatorProperty::Color:
                // Looked up at most once per call, and only if a track needs it. The flag is
                // separate because the answer itself may be null.
                if (!uiLooked) {
                    ui = Engine::Get().GetSystem<AnimatedProperties>();
                    uiLooked = true;
                }
                if (ui) ui->SetAnimated(*go, tr.property, v);
                break;
        }
    }
}

}  // namespace zarvel::platform
