#include "platform/anim/AnimatorClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace zarvel::platform {

namespace {
float Eased(AnimatorClip::Ease e, float u) {
    switch (e) {
        case AnimatorClip::Ease::Smooth:
            return u * u * (3 - 2 * u);
        case AnimatorClip::Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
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
    if (!keys.empty()) length = std::max(length, keys.back().time);
    tracks.push_back({std::move(path), p, std::move(keys), ease});
    return *this;
}

AnimatorClip& AnimatorClip::On(float time, std::string method, bool deactivateIfUnanswered) {
    events.push_back({time, std::move(method), deactivateIfUnanswered});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    length = std::max(length, time);
    return *this;
}

void AnimatorClip::Apply(GameObject* root, float t) const {
    for (const Track& tr : tracks) {
        GameObject* go = root;
        if (!tr.path.empty()) {
            Transform* found = root->transform().Find(tr.path);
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
            case AnimatorProperty::Alpha: {
                auto* g = go->GetComponent<CanvasGroup>();
                if (!g) g = go->AddComponent<CanvasGroup>();
                g->alpha = std::clamp(v.x, 0.f, 1.f);
                break;
            }
            case AnimatorProperty::AnchoredPosition:
                if (auto* rt = go->GetComponent<RectTransform>())
                    rt->anchoredPosition = Vec2(v.x, v.y);
                break;
            case AnimatorProperty::Color:
                if (auto* g = go->GetComponent<Graphic>()) g->color = {v.x, v.y, v.z, v.w};
                break;
            case AnimatorProperty::Active:
                if (go != root) go->SetActive(v.x > 0.5f);
                break;
        }
    }
}

}  // namespace zarvel::platform
