#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/data/CpuImage.h"
#include "platform/render/RenderList.h"

namespace zarvel::platform {

// Camera-facing sprites emitted from the object's position: a rate per second, bursts at
// set times of each cycle, colour and size blended from birth to death. The system
// advances itself every frame with the game clock, so it runs the same with or without a
// GPU. Its randomness is its own and never touches the game's Random.
class ParticleSystem : public Behaviour {
public:
    struct Burst {
        float time = 0;  // seconds into each cycle
        int count = 10;
    };
    struct Particle {
        Vec3 position;  // world space, or local when worldSpace is false
        Vec3 velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };

    // Emission.
    float duration = 1;  // length of one cycle, seconds
    bool looping = true;
    bool playOnAwake = true;
    float rateOverTime = 10;  // particles per second
    std::vector<Burst> bursts;
    int maxParticles = 1000;
    // Start values, each drawn between its two ends.
    Vec2 startLifetime{1, 1};
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Color startColor{1, 1, 1, 1};
    Color startColor2{1, 1, 1, 1};
    // Shape: from a sphere of this radius, along the object's forward axis (+z) spread by
    // a cone, so turning the object about y swings the spray.
    float shapeRadius = 0;
    float coneAngle = 25;  // degrees from the axis; 180 gives every direction
    float gravity = 0;     // times 9.81 m/s^2, downward
    // Over life: colour and size multipliers blend from the first to the second.
    Color colorOverLifetimeStart{1, 1, 1, 1};
    Color colorOverLifetimeEnd{1, 1, 1, 0};
    Vec2 sizeOverLifetime{1, 1};
    bool worldSpace = true;  // particles stay where they were emitted when the object moves
    // Drawing.
    bool additive = false;
    CpuImagePtr texture;  // null: a soft round spot

    ParticleSystem();
    ~ParticleSystem() override;

    void Play();
    // Stops emitting; the particles already out live out their lives.
    void Stop();
    // Stops and removes every particle.
    void Clear();
    void Emit(int count);
    // Emitting, or (not looping) still waiting for its last particles to die after a
    // cycle that ran out by itself. False right after Stop.
    bool IsPlaying() const { return playing_; }
    // Any particle still alive.
    bool IsAlive() const { return !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    float time() const { return cycleTime_; }
    void Simulate(float dt);

    // Colour and size of a particle now, after the over-life blends.
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<ParticleSystem*>& All() { return list_.items(); }

private:
    float Rand01();
    float RandRange(Vec2 r) { return r.x + (r.y - r.x) * Rand01(); }
    void EmitOne(const Mat4& world);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    size_t nextBurst_ = 0;
    uint64_t rng_;

    friend class RenderList<ParticleSystem>;
    static inline RenderList<ParticleSystem> list_;
    size_t renderSlot_ = RenderList<ParticleSystem>::kNone;
};

}  // namespace zarvel::platform
