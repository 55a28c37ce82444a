#include "scenes/AirItemsBuilder.h"

#include "platform/assets/AssetPaths.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/ParticleSystem.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "run/PlayParticle.h"
#include "run/TrackLibrary.h"
#include "state/Modules.h"

namespace zarvel {

using platform::Color;
using platform::GameObject;

namespace {

constexpr int kAirCoins = 40;
// Effects in flight at once: a quick coin row takes a coin every few frames and each burst
// lasts half a second; sparkles last as long as a coin takes to come near.
constexpr int kEatCoinEffects = 8, kEatItemEffects = 3, kCoinSparkles = 16;

// One short burst of sprites, played on demand.
platform::ParticleSystem* Burst(GameObject* parent, const char* name, int count, Color a,
                                Color b, platform::Vec2 size, platform::Vec2 speed, float life) {
    auto* go = GameObject::Create(name, &parent->transform());
    auto* ps = go->AddComponent<platform::ParticleSystem>();
    ps->looping = false;
    ps->playOnAwake = false;
    ps->duration = life;
    ps->rateOverTime = 0;
    ps->bursts = {{0, count}};
    ps->maxParticles = count;
    ps->startLifetime = {life * 0.6f, life};
    ps->startSpeed = speed;
    ps->startSize = size;
    ps->startColor = a;
    ps->startColor2 = b;
    ps->coneAngle = 180;
    ps->shapeRadius = 0.3f;
    ps->additive = true;
    ps->sizeOverLifetime = {1.0f, 0.2f};
    return ps;
}

GameObject* Effect(GameObject* parent, const char* name, AudioClipRef sound) {
    auto* go = GameObject::Create(name, &parent->transform());
    go->AddComponent<PlayParticle>()->audioPlay = std::move(sound);
    return go;
}

AudioClipRef LoadSound(const std::string& name) {
    std::string err;
    const std::string path = platform::AssetPaths::FindGenerated("sounds/" + name + ".wav");
    auto clip = path.empty() ? nullptr : platform::AudioClip::Load(path, &err);
    if (!clip)
        platform::Log::Get().warn("sound {} unavailable: {}", name, path.empty() ? "not found" : err);
    return clip;
}

void BuildEffects(GameObject* holder, HighItemsController* high) {
    const Color gold = Color::FromHex(0xffd60a), white = Color::FromHex(0xfff8e0);
    for (int i = 0; i < kEatCoinEffects; ++i) {
        auto* fx = Effect(holder, "ParEatCoin", Modules::audioEatCoin);
        Burst(fx, "Sparks", 10, gold, white, {0.25f, 0.45f}, {3, 6}, 0.45f);
        high->listParEatCoins.push_back(fx);
    }
    const AudioClipRef itemSound = LoadSound("audioEatItem");
    for (int i = 0; i < kEatItemEffects; ++i) {
        auto* fx = Effect(holder, "ParEatItem", itemSound);
        Burst(fx, "Ring", 18, Color::FromHex(0x80ed99), white, {0.4f, 0.8f}, {4, 8}, 0.6f);
        Burst(fx, "Stars", 8, Color::FromHex(0xffffff), gold, {0.6f, 1.0f}, {1, 3}, 0.7f);
        high->listParEatItems.push_back(fx);
    }
    for (int i = 0; i < kCoinSparkles; ++i) {
        auto* fx = Effect(holder, "ParCoin", nullptr);
        Burst(fx, "Twinkle", 5, white, gold, {0.2f, 0.5f}, {0.3f, 1.0f}, 0.8f);
        high->listParCoins.push_back(fx);
    }
}

GameObject* Make(GameObject* parent, TrackKind kind, TypeItems type, platform::Vec3 size,
                 Color color) {
    TrackObjectDesc d;
    d.kind = kind;
    d.name = type == TypeItems::coin ? "AirCoin" : "AirItem";
    d.size = size;
    d.color = color;
    d.item = TrackItemData{};
    d.item->typeItem = type;
    d.item->heightItem = true;
    auto* go = GameObject::Create(d.name, &parent->transform());
    auto* item = go->AddComponent<ItemInformation>();
    item->typeItem = type;
    item->heightItem = true;
    TrackDecoration::Apply(go, d);
    go->SetActive(false);
    return go;
}

}  // namespace

void AirItemsBuilder::Build(GameObject* poolOthers) {
    if (!poolOthers || HighItemsController::Current()) return;  // built once per game
    auto* holder = GameObject::Create("HighItems", &poolOthers->transform());
    auto* high = holder->AddComponent<HighItemsController>();
    // At the runners' flight height (20) plus half their height, where they can be reached.
    high->heighItems = 21.2f;
    for (int i = 0; i < kAirCoins; ++i)
        high->listCoins.push_back(
            Make(holder, TrackKind::coin, TypeItems::coin, {1, 1, 0.2f}, Color::FromHex(0xffd60a)));
    // Rarer power-ups once each, the common ones twice.
    const std::pair<TypeItems, int> items[] = {{TypeItems::magnet, 2},    {TypeItems::sneaker, 2},
                                               {TypeItems::xpoint, 1},    {TypeItems::jetpack, 1},
                                               {TypeItems::hoverbike, 1}, {TypeItems::key, 1}};
    for (auto [type, count] : items)
        for (int i = 0; i < count; ++i)
            high->listItems.push_back(
                Make(holder, type == TypeItems::key ? TrackKind::key : TrackKind::powerUp, type,
                     {1.4f, 1.4f, 1.4f}, Color::FromHex(0x80ed99)));
    BuildEffects(holder, high);
}

}  // namespace zarvel
