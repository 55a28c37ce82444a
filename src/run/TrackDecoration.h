#pragma once

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

struct TrackObjectDesc;

// What an object of the track (or of the runner: the board, the balloon) looks like and
// how it collides: the scene builder's decorator implements it and publishes itself while
// it lives; without one, objects keep only their game data (tests of the run alone).
class TrackDecoration {
public:
    virtual ~TrackDecoration() = default;
    virtual void Decorate(platform::GameObject* go, const TrackObjectDesc& desc) = 0;

    static TrackDecoration* current() { return current_; }
    static void Publish(TrackDecoration* decoration) { current_ = decoration; }
    // Decorates go when a decoration is published.
    static void Apply(platform::GameObject* go, const TrackObjectDesc& desc) {
        if (current_) current_->Decorate(go, desc);
    }

private:
    static inline TrackDecoration* current_ = nullptr;
};

}  // namespace zarvel
