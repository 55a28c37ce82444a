/*
 * Works out the colours and light of a city theme and writes them to the scene's light and the
 * global render settings. For only computes a Look, so it can be adjusted before Apply puts it in
 * force. Built-in values come first and the track library's theme colours override them.
 */
#include "scenes/CityLook.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"

namespace zarvel {

using platform::Color;

// An unknown theme keeps the afternoon values but can still receive library colours. Fields not
// assigned here, such as the sun's yaw, keep the defaults of Look.
CityLook::Look CityLook::For(const std::string& theme, const TrackLibrary* library) {
    Look l;
    // Warm afternoon by default: sun from the right and above, behind the camera.
    l.zenith = Color::FromHex(0x3f8fe0);
    l.horizon = Color::FromHex(0xf7e3c0);
    l.ground = Color::FromHex(0xead3b2);
    l.sun = Color::FromHex(0xffe6c0);
    l.ambientSky = Color::FromHex(0x7d95b5);
    l.ambientGround = Color::FromHex(0x6f5f50);
    l.sunIntensity = 0.85f;
    if (theme == "harbour") {
        l.zenith = Color::FromHex(0x3a84c8);
        l.horizon = Color::FromHex(0xcfe3e6);
        l.ground = Color::FromHex(0xb9d4d8);
        l.sun = Color::FromHex(0xfff0dc);
        l.ambientSky = Color::FromHex(0x7a9cb8);
        l.ambientGround = Color::FromHex(0x5f6c6a);
        l.clouds = 0.75f;
    } else if (theme == "evening") {
        l.zenith = Color::FromHex(0x2b1d4f);
        l.horizon = Color::FromHex(0xf0a45a);
        l.ground = Color::FromHex(0x8c5a7a);
        l.sun = Color::FromHex(0xffb57a);
        l.sunIntensity = 0.75f;
        l.sunPitch = 24;
        l.ambientSky = Color::FromHex(0x65589a);
        l.ambientGround = Color::FromHex(0x4a3440);
        l.fogStart = 50;
        l.fogEnd = 140;
        l.clouds = 0.4f;
    } else if (theme == "bonusGold" || theme == "bonusFestival") {
        l.zenith = Color::FromHex(0xf0a93a);
        l.horizon = Color::FromHex(0xfff1c1);
        l.ground = Color::FromHex(0xffe3a0);
        l.sun = Color::FromHex(0xfff2d0);
        l.sunIntensity = 0.8f;
        l.ambientSky = Color::FromHex(0x9a8c78);
        l.ambientGround = Color::FromHex(0x7a6040);
        l.clouds = 0.3f;
    }
    // Fog takes the horizon's colour so that distant track fades into the sky without an edge.
    l.fog = l.horizon;
    if (library) {
        auto t = library->themes().find(theme);
        if (t != library->themes().end()) {
            const auto& c = t->second.colors;
            // A key the theme lacks leaves the colour as it was.
            auto pick = [&](const char* key, Color& out) {
                if (auto it = c.find(key); it != c.end()) out = it->second;
            };
            pick("sky", l.zenith);
            pick("horizon", l.horizon);
            // Repeated because the horizon may just have changed. A theme giving a horizon but no
            // fog gets matching fog; one giving both keeps its own fog.
            l.fog = l.horizon;
            pick("fog", l.fog);
            pick("light", l.sun);
        }
    }
    return l;
}

platform::Light* CityLook::Apply(const std::string& theme, const TrackLibrary* library) {
    return Apply(For(theme, library));
}

platform::Light* CityLook::Apply(const Look& l) {
    using platform::RenderSettings;
    // The main light is reused when there is one, so changing theme restyles it instead of adding
    // a second sun.
    platform::Light* light = platform::Light::Main();
    if (!light) light = platform::GameObject::Create("Sun")->AddComponent<platform::Light>();
    light->transform().SetLocalEulerAngles({l.sunPitch, l.sunYaw, 0});
    light->color = l.sun;
    light->intensity = l.sunIntensity;
    light->ambientSky = l.ambientSky;
    light->ambientGround = l.ambientGround;

    // An existing sky is changed in place, so others sharing the pointer see the new colours too.
    auto sky = RenderSettings::sky ? RenderSettings::sky : std::make_shared<platform::Sky>();
    sky->zenith = l.zenith;
    sky->horizon = l.horizon;
    sky->ground = l.ground;
    sky->sunGlow = Color::Lerp(l.sun, Color::FromHex(0xffffff), 0.4f);
    sky->sunAzimuth = l.sunYaw;
    // The drawn sun stands lower than the light's pitch: the evening's 24 degrees gives 14.4.
    sky->sunElevation = l.sunPitch * 0.6f;
    sky->clouds = l.clouds;
    RenderSettings::sky = sky;

    RenderSettings::fog.enabled = true;
    RenderSettings::fog.color = l.fog;
    RenderSettings::fog.start = l.fogStart;
    RenderSettings::fog.end = l.fogEnd;
    RenderSettings::bending = {true, l.bendX, l.bendY, 10, 5};
    RenderSettings::shadowGroundY = 0;
    return light;
}

}  // namespace zarvel
