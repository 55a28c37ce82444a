/*
 * Simulates particles on the CPU. Update feeds the frame time to Simulate, which ages and moves
 * the particles already out, drops the expired ones, then walks the emission cycle and calls
 * EmitOne for bursts and for the steady rate. Play starts that cycle and sorts the bursts, an
 * order Simulate relies on; Emit adds particles without a running cycle. Enabled systems sit in a
 * shared list that renderers read.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace zarvel::platform {
namespace {
// Stepped before each use as a seed, so systems built one after another get different random
// sequences, and the same order of construction repeats them.
uint64_t nextSeed = 0x9e3779b97f4a7c15ull;
Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

ParticleSystem::ParticleSystem() : rng_(nextSeed += 0x9e3779b97f4a7c15ull) {}
ParticleSystem::~ParticleSystem() {
    list_.Remove(&renderSlot_);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}
void ParticleSystem::OnEnable() {
    list_.Add(this, &renderSlot_);
}
void ParticleSystem::OnDisable() {
    list_.Remove(&renderSlot_);
}
void ParticleSystem::Update() {
    Simulate(Time::deltaTime);
}

float ParticleSystem::Rand01() {
    // xorshift64*: cheap, and private to this system.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // Keeps the top 24 bits of the product, which a float holds exactly, so the result runs from 0
    // up to but not including 1.
    return float((rng_ * 0x2545f4914f6cdd1dull) >> 40) / float(1u << 24);
}

void ParticleSystem::Play() {
    // A call during emission changes nothing, so bursts edited meanwhile stay unsorted until the
    // next start.
    if (emitting_) return;
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
    std::stable_sort(bursts.begin(), bursts.end(),
                     [](const Burst& a, const Burst& b) { return a.time < b.time; });
}

void ParticleSystem::Stop() {
    playing_ = emitting_ = false;
}

void ParticleSystem::Clear() {
    Stop();
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    Mat4 world = gameObject() ? transform().localToWorldMatrix() : Mat4(1);
    for (int i = 0; i < count; ++i) EmitOne(world);
}

void ParticleSystem::EmitOne(const Mat4& world) {
    // At the limit new particles are dropped and the old ones stay; a negative maxParticles counts
    // as zero.
    if (int(particles_.size()) >= std::max(0, maxParticles)) return;
    Particle p;
    const float pi = 3.14159265f;
    // A direction inside the cone around +z, uniform over its cap.
    float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    // Equal steps in z cover equal areas of a sphere, so an even draw between cosMax and 1 does
    // not crowd the axis. With coneAngle 90, cosMax is about 0 and a draw of 0.25 gives cz 0.75.
    float cz = 1 - Rand01() * (1 - cosMax);
    float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
    float phi = Rand01() * 2 * pi;
    Vec3 dir(sz * std::cos(phi), sz * std::sin(phi), cz);
    Vec3 offset(0);
    if (shapeRadius > 0) {
        Vec3 r(Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1);
        // Points from the corners of the cube are pulled onto the sphere, which keeps the offset
        // within shapeRadius.
        if (glm::length(r) > 1) r = glm::normalize(r);
        offset = r * shapeRadius;
    }
    float speed = RandRange(startSpeed);
    if (worldSpace) {
        p.position = Vec3(world * Vec4(offset, 1));
        // A w of 0 leaves out the object's translation, and normalizing removes its scale, so
        // speed is in world units per second.
        Vec3 wdir = Vec3(world * Vec4(dir, 0));
        p.velocity = glm::length(wdir) > 0 ? glm::normalize(wdir) * speed : Vec3(0);
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    p.lifetime = std::max(0.01f, RandRange(startLifetime));
    p.size = std::max(0.0f, RandRange(startSize));
    p.color = Color::Lerp(startColor, startColor2, Rand01());
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living.
    Vec3 g(0, -9.81f * gravity, 0);
    if (worldSpace == false && gameObject()) {
        // Gravity acts in world space; bring it into the object's frame.
        g = transform().InverseTransformDirection(g);
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Runs before emission, so dead particles free their places under maxParticles, and new ones
    // are first aged and moved by the next call.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        Mat4 world = gameObject() ? transform().localToWorldMatrix() : Mat4(1);
        float cycle = std::max(duration, 0.001f);
        float remaining = dt;
        // Walk the cycle in pieces so bursts and wrap-arounds land in order.
        while (emitting_) {
            // Stops at the end of the cycle at the latest. With a cycle of 1, cycleTime_ 0.9 and
            // dt 0.3, the first pass covers 0.1 and, when looping, the second covers the other 0.2
            // from time 0.
            float step = std::min(remaining, cycle - cycleTime_);
            float to = cycleTime_ + step;
            // Bursts (sorted by time in Play) fire as the cycle passes their time.
            bool cycleEnds = to >= cycle - 1e-6f;
            // A burst exactly at "to" waits for the next piece. The end of the cycle fires all
            // that are left, so one set at or past the duration still goes off once per cycle.
            while (nextBurst_ < bursts.size() && (bursts[nextBurst_].time < to || cycleEnds)) {
                for (int i = 0; i < bursts[nextBurst_].count; ++i) EmitOne(world);
                ++nextBurst_;
            }
            // Fractions carry over between frames: 10 per second at 0.016 s adds 0.16 a step, so
            // the seventh step reaches 1.12, emits one and keeps 0.12.
            emitCarry_ += std::max(0.0f, rateOverTime) * step;
            while (emitCarry_ >= 1) {
                EmitOne(world);
                emitCarry_ -= 1;
            }
            cycleTime_ = to;
            remaining -= step;
            if (cycleTime_ >= cycle - 1e-6f) {
                if (looping) {
                    cycleTime_ = 0;
                    nextBurst_ = 0;
                } else {
                    emitting_ = false;
                }
            }
            if (remaining <= 1e-7f) break;
        }
    }
    // A finished cycle stays "playing" until its last particle is gone.
    if (!emitting_ && playing_ && particles_.empty()) playing_ = false;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    return Mul(p.color, Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t));
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1;
    // With sizeOverLifetime {1, 0}, a particle halfway through its life has half its birth size.
    return p.size * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * t);
}

}  // namespace zarvel::platform
