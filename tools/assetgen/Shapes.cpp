/*
 * Appends simple solids to a mesh as flat-shaded faces. Each shape computes its corners in local
 * space and hands them to Face, which applies the matrix and adds vertices, normals and triangles.
 * Shapes need not care about winding: they pass a point inside the solid, and Face turns the
 * polygon away from it.
 */
#include "Shapes.h"

#include <cmath>
#include <vector>

namespace zarvel::assetgen {
namespace {
constexpr float kPi = 3.14159265358979f;
}

// Corners must follow the outline of a flat, convex polygon, in either direction. They are
// transformed first, so the normal is right under uneven scaling too. Vertices are not shared
// between faces, which keeps edges hard.
void Shapes::Face(const Vec3* local, int n, Vec3 insideLocal) {
    std::vector<Vec3> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = Vec3(m_ * platform::Vec4(local[i], 1));
    Vec3 inside = Vec3(m_ * platform::Vec4(insideLocal, 1));
    // Summing over the fan still gives a normal when one triangle has no area, as on a cylinder
    // with bottom radius 0.
    Vec3 normal(0);
    for (int i = 1; i + 1 < n; ++i)
        normal += glm::cross(v[size_t(i)] - v[0], v[size_t(i) + 1] - v[0]);
    float len = glm::length(normal);
    if (len < 1e-9f) return;  // degenerate (a cone's tip)
    normal /= len;
    Vec3 centre(0);
    for (auto& p : v) centre += p;
    centre /= float(n);
    bool flip = glm::dot(normal, centre - inside) < 0;
    if (flip) normal = -normal;
    uint32_t base = uint32_t(mesh_.positions.size());
    for (auto& p : v) {
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(normal);
    }
    // Four corners from base 8 give (8, 9, 10) and (8, 10, 11). Swapping b and c on a flip keeps
    // the winding in line with the normal.
    for (int i = 1; i + 1 < n; ++i) {
        uint32_t a = base, b = base + uint32_t(i), c = base + uint32_t(i) + 1;
        if (flip) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
}

void Shapes::Box(Vec3 s) {
    Vec3 h = s * 0.5f;
    Vec3 c[8];
    // Bits 1, 2 and 4 of i choose the positive side in x, y and z, so corner 5 is (+, -, +).
    for (int i = 0; i < 8; ++i)
        c[i] = Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
    const int f[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                         {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (auto& q : f) {
        Vec3 v[4] = {c[q[0]], c[q[1]], c[q[2]], c[q[3]]};
        Face(v, 4, Vec3(0));
    }
}

// Centred on the origin along y, with r at the bottom and rt at the top.
void Shapes::Cylinder(float r, float rt, float height, int seg) {
    seg = std::max(3, seg);
    float y0 = -height / 2, y1 = height / 2;
    std::vector<Vec3> bottom, top;
    for (int i = 0; i < seg; ++i) {
        float a = 2 * kPi * float(i) / float(seg);
        bottom.emplace_back(r * std::cos(a), y0, r * std::sin(a));
        top.emplace_back(rt * std::cos(a), y1, rt * std::sin(a));
    }
    for (int i = 0; i < seg; ++i) {
        int j = (i + 1) % seg;
        if (rt > 0) {
            Vec3 q[4] = {bottom[size_t(i)], bottom[size_t(j)], top[size_t(j)], top[size_t(i)]};
            Face(q, 4, Vec3(0));
        } else {
            // With rt 0 the top points coincide, so top[0] serves as the tip.
            Vec3 t[3] = {bottom[size_t(i)], bottom[size_t(j)], top[0]};
            Face(t, 3, Vec3(0));
        }
    }
    if (r > 0) Face(bottom.data(), seg, Vec3(0));
    if (rt > 0) Face(top.data(), seg, Vec3(0));
}

void Shapes::Sphere(Vec3 r, int seg, int rings, bool upperOnly) {
    seg = std::max(3, seg);
    rings = std::max(2, rings);
    auto at = [&](int ring, int s) {
        float phi = kPi * float(ring) / float(rings);  // 0 at the top
        float th = 2 * kPi * float(s) / float(seg);
        return Vec3(r.x * std::sin(phi) * std::cos(th), r.y * std::cos(phi),
                    r.z * std::sin(phi) * std::sin(th));
    };
    // Half the rings end at the equator for an even count; an odd count stops above it, as 5 rings
    // do at 72 degrees.
    int last = upperOnly ? rings / 2 : rings;
    for (int ring = 0; ring < last; ++ring)
        for (int s = 0; s < seg; ++s) {
            Vec3 a = at(ring, s), b = at(ring, s + 1), c = at(ring + 1, s + 1), d = at(ring + 1, s);
            // At a pole two corners coincide, so a triangle replaces the quad.
            if (ring == 0) {
                Vec3 t[3] = {a, c, d};
                Face(t, 3, Vec3(0));
            } else if (ring == rings - 1) {
                Vec3 t[3] = {a, b, c};
                Face(t, 3, Vec3(0));
            } else {
                Vec3 q[4] = {a, b, c, d};
                Face(q, 4, Vec3(0));
            }
        }
    if (upperOnly) {
        std::vector<Vec3> cap;
        for (int s = 0; s < seg; ++s) cap.push_back(at(last, s));
        // With an even ring count the origin lies in the cap's own plane and gives no direction,
        // so a point higher up is used.
        Face(cap.data(), seg, Vec3(0, r.y * 0.5f, 0));
    }
}

void Shapes::Wedge(Vec3 s) {
    float w = s.x / 2, h = s.y, l = s.z / 2;
    Vec3 a(-w, 0, -l), b(w, 0, -l), c(w, 0, l), d(-w, 0, l), e(-w, h, l), f(w, h, l);
    // The centroid of the triangular profile. The origin would not do, as it lies on the bottom
    // face: the wedge stands on y = 0 and rises towards +z.
    Vec3 in(0, h / 3, l / 3);
    Vec3 bottom[4] = {a, b, c, d}, back[4] = {d, c, f, e}, slope[4] = {a, b, f, e};
    Vec3 left[3] = {a, d, e}, right[3] = {b, c, f};
    Face(bottom, 4, in);
    Face(back, 4, in);
    Face(slope, 4, in);
    Face(left, 3, in);
    Face(right, 3, in);
}

void Shapes::Star(int points, float outer, float inner, float t) {
    points = std::max(3, points);
    int n = points * 2;
    std::vector<Vec3> front, back;
    for (int i = 0; i < n; ++i) {
        // Starts straight up and alternates outer and inner corners, 36 degrees apart for five
        // points.
        float a = kPi / 2 + kPi * float(i) / float(points);
        float r = i % 2 ? inner : outer;
        front.emplace_back(r * std::cos(a), r * std::sin(a), t / 2);
        back.emplace_back(r * std::cos(a), r * std::sin(a), -t / 2);
    }
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Vec3 q[4] = {front[size_t(i)], front[size_t(j)], back[size_t(j)], back[size_t(i)]};
        Face(q, 4, Vec3(0));
    }
    // Caps as triangles from the centre: the star is not convex.
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        Vec3 f[3] = {Vec3(0, 0, t / 2), front[size_t(i)], front[size_t(j)]};
        Vec3 b[3] = {Vec3(0, 0, -t / 2), back[size_t(i)], back[size_t(j)]};
        Face(f, 3, Vec3(0));
        Face(b, 3, Vec3(0));
    }
}

// The ring lies in the xy plane, and a partial arc starts at +x.
void Shapes::Torus(float R, float tube, float arcDeg, int seg, int sides) {
    seg = std::max(2, seg);
    sides = std::max(3, sides);
    float arc = arcDeg * kPi / 180;
    auto centre = [&](float a) { return Vec3(R * std::cos(a), R * std::sin(a), 0); };
    auto at = [&](float a, int s) {
        float b = 2 * kPi * float(s) / float(sides);
        Vec3 radial(std::cos(a), std::sin(a), 0);
        return centre(a) + radial * (tube * std::cos(b)) + Vec3(0, 0, tube * std::sin(b));
    };
    for (int i = 0; i < seg; ++i) {
        float a0 = arc * float(i) / float(seg), a1 = arc * float(i + 1) / float(seg);
        // Faces are oriented from the middle of the tube, since those around the hole point
        // towards the origin.
        Vec3 mid = centre((a0 + a1) / 2);
        for (int s = 0; s < sides; ++s) {
            Vec3 q[4] = {at(a0, s), at(a1, s), at(a1, s + 1), at(a0, s + 1)};
            Face(q, 4, mid);
        }
    }
    // An open arc needs its ends closed. The inside points lie half a segment in: at 5 and 85
    // degrees for a 90 degree arc of 9 segments.
    if (arcDeg < 359.9f) {
        std::vector<Vec3> c0, c1;
        for (int s = 0; s < sides; ++s) {
            c0.push_back(at(0, s));
            c1.push_back(at(arc, s));
        }
        Face(c0.data(), sides, centre(arc * 0.5f / float(seg)));
        Face(c1.data(), sides, centre(arc * (1 - 0.5f / float(seg))));
    }
}

}  // namespace zarvel::assetgen
