/*
 * Supplies the shader text for lit meshes, sprites, the sky and the interface. The strings are
 * pieces rather than whole programs: the lit and sprite stages use names declared in kBend or
 * kFog, so those pieces must come ahead of them, while the sky and interface stages stand alone.
 * The lit and sprite vertex stages bend the world position and pass on a fog ramp or a distance,
 * which their fragment stages turn into fog. TEXTURED changes what passes between the two lit
 * stages, so both need it defined or neither.
 */
#pragma once
// GLSL of the GL renderer (private to it). Written in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; the renderer puts the version line in front.

namespace zarvel::platform::glsl {

// The world bend shared by every world-space shader: a point d units ahead of the camera
// (along +z) moves by bend * max(d - bias, 0)^2 / 1000 sideways (x) and up (y).
inline constexpr const char* kBend = R"(
uniform vec3 uCamPos;
uniform vec4 uBend;  // bend x, bend y, bias x, bias y; zero when bending is off
vec3 Bend(vec3 w) {
    float d = w.z - uCamPos.z;
    vec2 t = max(vec2(d, d) - uBend.zw, vec2(0.0));
    return w + vec3(uBend.x * t.x * t.x, uBend.y * t.y * t.y, 0.0) * 0.001;
}
)";

// The ramp is separate from the clamp because kLitVs interpolates the raw value. Start 20 and end
// 70 give 0.5 at distance 45 and -0.4 at distance 0. The floor of 0.0001 avoids dividing by zero
// when start equals end.
inline constexpr const char* kFog = R"(
uniform vec3 uFog;  // start, end, 1 when on
uniform vec3 uFogColor;
// 0 at the fog's start, 1 at its end, unclamped.
float FogRamp(float dist) {
    return (dist - uFog.x) / max(uFog.y - uFog.x, 0.0001);
}
float FogAmount(float dist) {
    return uFog.z * clamp(FogRamp(dist), 0.0, 1.0);
}
)";

// Locations 4 to 7 carry the columns of the object's matrix. With x scaled by 2 the squared scale
// is 4, so a normal's x becomes 2 / 4 = 0.5, the inverse scale; this holds only for matrices
// without shear. The normal is lit before Bend, so the bend never changes shading. Corners with
// fog ramps -1 and 1 give 0 halfway between them, where clamping here would give 0.5.
inline constexpr const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 aMat;  // the material's emission, and 1 when unlit
uniform mat4 uViewProj;
uniform vec3 uLightDir;  // toward the light
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec4 uColor;
// The colour is worked out per vertex and only the fog's clamp per pixel: few values to
// interpolate and little to do per pixel is what a software renderer is fast at. Fog is
// linear in the distance, so its unclamped amount interpolates exactly as the distance.
out vec4 vColor;  // lit colour (untextured: emission included)
out float vFog;   // fog amount before the clamp
#ifdef TEXTURED
out vec2 vUv;
#endif
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec3 w = (m * vec4(aPos, 1.0)).xyz;
    // Rotation times scale: dividing by the squared scale gives the inverse transpose.
    mat3 nm = mat3(m);
    vec3 s2 = vec3(dot(nm[0], nm[0]), dot(nm[1], nm[1]), dot(nm[2], nm[2]));
    vec3 n = normalize(nm * (aNormal / max(s2, vec3(1e-8))));
    // Lit per vertex: the models are low-poly with a normal per face, where this equals
    // lighting per pixel at a fraction of the cost.
    float diff = max(dot(n, uLightDir), 0.0);
    vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    vec3 light = mix(amb + uLightColor * diff, vec3(1.0), aMat.w);
    vec4 base = uColor * aColor;
#ifdef TEXTURED
    vColor = vec4(base.rgb * light, base.a);
    vUv = aUv;
#else
    vColor = vec4(base.rgb * light + aMat.xyz, base.a);
#endif
    w = Bend(w);
    vFog = FogRamp(length(w - uCamPos));
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Emission is added after the texture multiplies the lit colour, otherwise dark texels would dim
// the glow. Without a texture the vertex stage has already added it. Fog comes last and leaves
// alpha alone, so emission fades into the fog too.
inline constexpr const char* kLitFs = R"(
in vec4 vColor;
in float vFog;
out vec4 fragColor;
#ifdef TEXTURED
in vec2 vUv;
uniform vec3 uEmission;
uniform sampler2D uTex;
#endif
void main() {
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    vec4 c = vec4(vColor.rgb * t.rgb + uEmission, vColor.a * t.a);
#else
    vec4 c = vColor;
#endif
    fragColor = vec4(mix(c.rgb, uFogColor, uFog.z * clamp(vFog, 0.0, 1.0)), c.a);
}
)";

// Sprites: particles and blob shadows, built on the CPU in world space.
inline constexpr const char* kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vDist;
void main() {
    vec3 w = Bend(aPos);
    vDist = length(w - uCamPos);
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The soft spot keeps full alpha out to radius 0.15 and reaches zero at radius 1, the middle of
// each quad edge, so the corners vanish. The texture is still sampled then and goes on tinting the
// spot. Added light has alpha multiplied into its colour and writes alpha 0; the other branch
// leaves its colour unmultiplied.
inline constexpr const char* kSpriteFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vDist;
out vec4 fragColor;
uniform sampler2D uTex;
uniform float uSoft;      // 1: a soft round spot instead of the texture's shape
uniform float uAdditive;  // 1: added light, fades to nothing in fog
void main() {
    vec4 c = vColor * texture(uTex, vUv);
    float r = length(vUv * 2.0 - 1.0);
    c.a *= mix(1.0, 1.0 - smoothstep(0.15, 1.0, r), uSoft);
    float f = FogAmount(vDist);
    if (uAdditive > 0.5) {
        c.rgb *= c.a * (1.0 - f);
        c.a = 0.0;
    } else {
        c.rgb = mix(c.rgb, uFogColor, f);
    }
    fragColor = c;
}
)";

// Needs no vertex buffer, just three vertices numbered from 0: they land on (-1,-1), (3,-1) and
// (-1,3), which covers the view. Depth comes out at exactly the far value, so a strict less-than
// test against a buffer cleared to 1 would reject the sky. The ray stays unnormalised here because
// normalising would break the linear interpolation.
inline constexpr const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    // One triangle over the whole view, at the far plane. The view ray is linear across
    // the screen, so it is worked out per corner and interpolated.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Height e is the sine of the elevation: 0.35 gives t = 0.5 and a 0.75 share of zenith colour. The
// sun is a wide s^6 halo plus a disc fading out between about 1.8 and 3.1 degrees, which relies on
// uSunDir having unit length. Clouds project the ray onto a flat layer; the 0.12 keeps the
// division finite near the horizon. With uClouds at 0.5, noise from 0.7 to 0.9 goes from clear to
// full cover. uRot turns the clouds alone.
inline constexpr const char* kSkyFs = R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uGlow;
uniform vec3 uSunDir;
uniform float uClouds;
uniform vec2 uRot;  // cos and sin of the rotation about the vertical
// A hash without sin(), which costs a software renderer dearly.
float Hash(vec2 p) {
    vec3 q = fract(vec3(p.xyx) * 0.1031);
    q += dot(q, q.yzx + 33.33);
    return fract((q.x + q.y) * q.z);
}
float Noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x),
               mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec3 dir = normalize(vDir);
    float e = dir.y;
    vec3 col;
    if (e >= 0.0) {
        float t = clamp(e / 0.7, 0.0, 1.0);
        col = mix(uHorizon, uZenith, t * (2.0 - t));
    } else {
        col = mix(uHorizon, uGround, clamp(-e / 0.3, 0.0, 1.0));
    }
    float s = max(dot(dir, uSunDir), 0.0);
    float s2 = s * s;
    col += uGlow * (s2 * s2 * s2 * 0.3 + smoothstep(0.9985, 0.9995, s) * 0.8);
    if (e > 0.0 && uClouds > 0.0) {
        vec3 d = vec3(uRot.x * dir.x - uRot.y * dir.z, dir.y, uRot.y * dir.x + uRot.x * dir.z);
        vec2 p = d.xz / (d.y + 0.12) * 1.4;
        float n = Noise(p) * 0.65 + Noise(p * 2.3 + 3.7) * 0.35;
        float cover = smoothstep(1.0 - uClouds * 0.6, 1.1 - uClouds * 0.4, n);
        cover *= smoothstep(0.0, 0.2, e);
        col = mix(col, vec3(1.0, 0.985, 0.96), cover * 0.85);
    }
    fragColor = vec4(col, 1.0);
}
)";

// Positions share the units of uScreen, with y running up from the bottom edge: on a 1280 by 720
// screen, (0,0) maps to the lower left corner and (640,360) to the centre.
inline constexpr const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Plain shapes go through the same multiply, so they need a white texel to keep their vertex
// colour.
inline constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

}  // namespace zarvel::platform::glsl
