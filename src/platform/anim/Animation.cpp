#include "platform/anim/Animation.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"

namespace zarvel::platform {
namespace {

// Times outside the keys hold the first or last value, and a channel without keys gives zero.
// values must have an entry for each time, as the same index reads both.
Vec4 SampleChannel(const AnimationChannel& ch, float t) {
    const auto& ts = ch.times;
    if (ts.empty()) return Vec4(0);
    if (t <= ts.front()) return ch.values.front();
    if (t >= ts.back()) return ch.values.back();
    // The first key later than t; the two returns above guarantee a key on either side of it. With
    // times 0, 1, 3 and t = 1.5, b is 2, a is 1 and u is 0.25.
    size_t b = size_t(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
    size_t a = b - 1;
    // A stepped channel holds the earlier key's value until the next key is reached.
    if (ch.step) return ch.values[a];
    float span = ts[b] - ts[a];
    float u = span > 0 ? (t - ts[a]) / span : 1.f;
    const Vec4 &va = ch.values[a], &vb = ch.values[b];
    if (ch.path != AnimationChannel::Path::Rotation) return va + (vb - va) * u;
    // Keys store x, y, z, w, but the quaternion constructor takes w first.
    Quat qa(va.w, va.x, va.y, va.z), qb(vb.w, vb.x, vb.y, vb.z);
    // q and -q are the same rotation; turning one end round keeps the blend on the shorter arc.
    if (glm::dot(qa, qb) < 0) qb = -qb;
    Quat q = glm::normalize(glm::slerp(qa, qb, u));
    return Vec4(q.x, q.y, q.z, q.w);
}

Quat ToQuat(const Vec4& v) {
    return glm::normalize(Quat(v.w, v.x, v.y, v.z));
}

// Names below root, first match in depth-first order; objects that play their own clips
// keep their subtrees to themselves.
void CollectNames(Transform* t, const Animation* self,
                  std::unordered_map<std::string_view, Transform*>& out) {
    // The starting object goes in first, so a channel with its name moves the object itself, ahead
    // of any descendant that shares the name.
    out.try_emplace(t->gameObject()->name(), t);
    for (Transform* c : t->children()) {
        if (auto* other = c->gameObject()->GetComponent<Animation>(); other && other != self)
            continue;
        CollectNames(c, self, out);
    }
}

}  // namespace

Animation::~Animation() {
    Detach();
}

// The system's list holds raw pointers, so disabling, destroying and deleting all come through
// here. Clearing system_ makes a repeated call do nothing.
void Animation::Detach() {
    if (system_) system_->Remove(this);
    system_ = nullptr;
}

void Animation::OnEnable() {
    system_ = &AnimationSystem::Ensure();
    system_->Add(this);
}
void Animation::OnDisable() {
    Detach();
}
void Animation::OnDestroy() {
    Detach();
}

AnimationState* Animation::AddClip(std::shared_ptr<const AnimationClipData> clip,
                                   std::string name) {
    if (!clip) return nullptr;
    if (name.empty()) name = clip->name;
    AnimationState* s = Find(name);
    if (!s) s = states_.emplace_back(std::make_unique<AnimationState>()).get();
    *s = AnimationState{};
    boundClip_ = nullptr;
    s->name_ = std::move(name);
    s->clip_ = std::move(clip);
    s->wrapMode = s->clip_->loop ? WrapMode::Loop : WrapMode::Once;
    return s;
}

// Copies the clip data, so the caller's object need not outlive this call.
AnimationState* Animation::AddClip(const AnimationClipData& clip, std::string name) {
    return AddClip(std::make_shared<const AnimationClipData>(clip), std::move(name));
}

void Animation::AddClips(const ModelDataPtr& model) {
    if (!model) return;
    // Each pointer refers to one clip but counts as an owner of the whole model, which therefore
    // lives as long as any of these states.
    for (const auto& c : model->clips)
        AddClip(std::shared_ptr<const AnimationClipData>(model, &c));  // shares the model
}

void Animation::RemoveClip(std::string_view name) {
    if (current_ == name) {
        current_.clear();
        fading_ = false;
    }
    std::erase_if(states_, [&](auto& s) { return s->name_ == name; });
    boundClip_ = nullptr;
}

AnimationState* Animation::Find(std::string_view name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}
AnimationState* Animation::GetState(std::string_view name) {
    return Find(name);
}
const AnimationState* Animation::GetState(std::string_view name) const {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

std::vector<std::string> Animation::clipNames() const {
    std::vector<std::string> out;
    for (auto& s : states_) out.push_back(s->name_);
    return out;
}

bool Animation::Play(std::string_view name) {
    AnimationState* s = Find(name);
    if (!s) return false;
    for (auto& o : states_) {
        if (o.get() == s) continue;
        if (o->playing_) o->time = 0;
        o->playing_ = false;
        o->finished_ = false;
    }
    if (!s->playing_) {
        // A finished clip restarts from the end it plays away from. With speed -1 and length 2 it
        // starts at 2; starting a play-once clip at 0 would make the next Tick finish it at once.
        if (s->finished_) s->time = s->speed < 0 ? s->length() : 0;
        s->finished_ = false;
        s->playing_ = true;
    }
    current_ = s->name_;
    fading_ = false;
    return true;
}

bool Animation::CrossFade(std::string_view name, float fadeLength) {
    // Read before Play, which leaves a clip playing whenever it succeeds.
    bool wasPlaying = isPlaying();
    if (!Play(name)) return false;
    // With nothing running, which includes a clip that has just finished, the new clip takes over
    // at full weight.
    if (fadeLength <= 0 || !wasPlaying || !gameObject()) return true;
    // Remember where every driven node stands now; Apply blends from there.
    AnimationState& s = *Find(name);
    // Binding comes first because it gives targets_ one slot per channel of the new clip. If
    // another fade was under way, the half-blended pose becomes the new starting point.
    Bind(s);
    for (auto& t : targets_) {
        if (!t.transform) continue;
        t.fromPosition = t.transform->localPosition();
        t.fromRotation = t.transform->localRotation();
        t.fromScale = t.transform->localScale();
    }
    // Set after Play, which clears the flag to end any earlier fade.
    fading_ = true;
    fadeLength_ = fadeLength;
    fadeTime_ = 0;
    return true;
}

// current_ is kept, so Sample can still pose the stopped clip, now at time 0.
void Animation::Stop() {
    for (auto& s : states_) {
        s->playing_ = false;
        s->finished_ = false;
        s->time = 0;
    }
    fading_ = false;
}

void Animation::Stop(std::string_view name) {
    if (AnimationState* s = Find(name)) {
        s->playing_ = false;
        s->finished_ = false;
        s->time = 0;
        if (current_ == name) fading_ = false;
    }
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->playing_;
}
bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->playing_; });
}
bool Animation::IsFinished(std::string_view name) const {
    const AnimationState* s = GetState(name);
    return s && s->finished_;
}

void Animation::Tick(float dt) {
    if (!isActiveAndEnabled()) return;
    AnimationState* s = Find(current_);
    if (!s || !s->playing_) return;
    float len = s->length();
    s->time += dt * s->speed;
    if (s->wrapMode == WrapMode::Loop) {
        if (len > 0) {
            // fmod keeps the sign, so playing backwards past the start needs a whole length added:
            // with length 2, a time of -0.2 becomes 1.8.
            s->time = std::fmod(s->time, len);
            if (s->time < 0) s->time += len;
        } else {
            s->time = 0;
        }
    } else if (s->speed >= 0 && s->time >= len) {
        // The final pose is still applied below in this call; later ticks return early because
        // playing_ is false.
        s->time = len;
        s->playing_ = false;
        s->finished_ = true;
    } else if (s->speed < 0 && s->time <= 0) {
        s->time = 0;
        s->playing_ = false;
        s->finished_ = true;
    }
    if (fading_) {
        // The fade follows the frame time, not the clip's speed, so a clip with speed 0 still
        // blends in.
        fadeTime_ += std::abs(dt);
        if (fadeTime_ >= fadeLength_) fading_ = false;
    }
    Apply(*s);
}

void Animation::Sample() {
    if (AnimationState* s = Find(current_); s && gameObject()) Apply(*s);
}

void Animation::Bind(const AnimationState& s) {
    // The same clip over an unchanged tree finds the same bones.
    if (boundClip_ == s.clip_.get() && boundStamp_ == GameObject::treeStamp()) return;
    boundClip_ = s.clip_.get();
    boundStamp_ = GameObject::treeStamp();
    std::unordered_map<std::string_view, Transform*> names;
    CollectNames(&gameObject()->transform(), this, names);
    const auto& chans = s.clip_->channels;
    if (targets_.size() != chans.size()) targets_.assign(chans.size(), Target{});
    for (size_t i = 0; i < chans.size(); ++i) {
        auto it = names.find(chans[i].node);
        targets_[i].transform = it == names.end() ? nullptr : it->second;
    }
}

void Animation::Apply(AnimationState& s) {
    // Bound afresh whenever the tree changed: items come and go below the bones.
    Bind(s);
    // The weight of the clip against the stored starting pose, 1 when no fade runs. Halfway
    // through a 0.3 second fade, at 0.15, it is 0.5.
    float w = fading_ && fadeLength_ > 0 ? std::clamp(fadeTime_ / fadeLength_, 0.f, 1.f) : 1.f;
    const auto& chans = s.clip_->channels;
    for (size_t i = 0; i < chans.size(); ++i) {
        Target& t = targets_[i];
        if (!t.transform) continue;
        Vec4 v = SampleChannel(chans[i], s.time);
        switch (chans[i].path) {
            case AnimationChannel::Path::Translation:
                t.transform->SetLocalPosition(w < 1 ? glm::mix(t.fromPosition, Vec3(v), w)
                                                    : Vec3(v));
                break;
            case AnimationChannel::Path::Scale:
                t.transform->SetLocalScale(w < 1 ? glm::mix(t.fromScale, Vec3(v), w) : Vec3(v));
                break;
            case AnimationChannel::Path::Rotation: {
                Quat q = ToQuat(v);
                t.transform->SetLocalRotation(
                    w < 1 ? glm::normalize(glm::slerp(t.fromRotation, q, w)) : q);
                break;
            }
        }
    }
}

}  // namespace zarvel::platform
