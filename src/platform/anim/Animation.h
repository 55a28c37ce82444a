#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/data/MeshData.h"

namespace zarvel::platform {

class AnimationSystem;
class Transform;

enum class WrapMode { Once, Loop };

// One clip held by an Animation, with its playback settings.
class AnimationState {
public:
    const std::string& name() const { return name_; }
    float length() const { return clip_->length; }
    bool playing() const { return playing_; }
    // A play-once clip that reached its end (it holds its last pose).
    bool finished() const { return finished_; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }

    float speed = 1;  // multiplies the frame time; negative plays backwards
    float time = 0;   // seconds into the clip; loops keep it within [0, length)
    WrapMode wrapMode = WrapMode::Once;

private:
    friend class Animation;
    std::string name_;
    std::shared_ptr<const AnimationClipData> clip_;
    bool playing_ = false;
    bool finished_ = false;
};

// Clip player: named clips drive the local position, rotation and scale of the
// descendants whose names match the clips' node names. Playing a clip stops the others.
// The AnimationSystem advances and applies every playing Animation once per frame after
// Update, timers and tasks, and before LateUpdate: game code that starts a clip in Update
// sees its pose that same frame, and LateUpdate code (camera, attached items) sees
// the posed bones.
class Animation : public Component {
public:
    ~Animation() override;

    // Adds or replaces a clip; name defaults to the clip's own name, the wrap mode to the
    // clip's (loop or once).
    AnimationState* AddClip(std::shared_ptr<const AnimationClipData> clip, std::string name = {});
    AnimationState* AddClip(const AnimationClipData& clip, std::string name = {});
    // Every clip of a model, sharing the model's data.
    void AddClips(const ModelDataPtr& model);
    void RemoveClip(std::string_view name);

    AnimationState* GetState(std::string_view name);
    const AnimationState* GetState(std::string_view name) const;
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    bool HasClip(std::string_view name) const { return GetState(name) != nullptr; }
    int clipCount() const { return int(states_.size()); }
    std::vector<std::string> clipNames() const;

    // Starts a clip and stops every other one. A clip already playing keeps its time;
    // a stopped or finished one starts from the beginning (or from a time set while
    // stopped). False when there is no clip of that name.
    bool Play(std::string_view name);
    // Like Play, blending from the current pose over fadeLength seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);

    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    bool IsFinished(std::string_view name) const;
    // The clip started last by Play or CrossFade ("" before any).
    const std::string& currentClip() const { return current_; }

    // Advances the playing clip by dt seconds and applies its pose.
    void Tick(float dt);
    // Applies the pose of the current clip at its time without advancing.
    void Sample();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Target {
        Transform* transform = nullptr;
        Vec3 fromPosition{0}, fromScale{1};
        Quat fromRotation{1, 0, 0, 0};
    };
    void Apply(AnimationState& s);
    void Bind(const AnimationState& s);
    void Detach();
    AnimationState* Find(std::string_view name);

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::string current_;
    AnimationSystem* system_ = nullptr;
    // Crossfade: the pose at the moment the fade began, per channel of the new clip.
    std::vector<Target> targets_;
    // What targets_ was last bound to: the clip, and the tree as it stood then.
    const AnimationClipData* boundClip_ = nullptr;
    uint64_t boundStamp_ = 0;
    float fadeLength_ = 0, fadeTime_ = 0;
    bool fading_ = false;
    bool stoppedTimeSet_ = false;
};

}  // namespace zarvel::platform
