/*
 * Builds mesh data and makes it consistent before the renderer sees it. The primitive builders
 * fill positions, normals, texture coordinates and indices in step, then pass them to the Mesh
 * constructor, which runs SetData. SetData repairs or drops mismatched vertex arrays, measures the
 * bounds and takes a fresh version number. The primitives wind their triangles counter-clockwise
 * seen from outside, or from the side their normal faces.
 */
#include "platform/render/Mesh.h"

#include <atomic>
#include <cmath>

namespace zarvel::platform {
namespace {
// Versions are unique across meshes so a GPU cache never mistakes one mesh for another
// that reused its address.
std::atomic<uint64_t> nextVersion{1};

// Corners must run counter-clockwise as seen from the side n points to, starting at the picture's
// lower left. Each quad owns four vertices, so neighbouring faces can keep different normals along
// a shared edge.
void AddQuad(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    auto base = uint32_t(m.positions.size());
    for (Vec3 p : {a, b, c, d}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
    }
    // v runs down the picture (its first row is the top), as in model files.
    for (Vec2 uv : {Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), Vec2(0, 0)}) m.uvs.push_back(uv);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}
}  // namespace

void Mesh::SetData(MeshData data) {
    data_ = std::move(data);
    // A wrong number of normals counts as none, and all of them are rebuilt from the triangles.
    if (data_.normals.size() != data_.positions.size()) {
        data_.normals.assign(data_.positions.size(), Vec3(0));
        for (size_t i = 0; i + 2 < data_.indices.size(); i += 3) {
            uint32_t a = data_.indices[i], b = data_.indices[i + 1], c = data_.indices[i + 2];
            if (a >= data_.positions.size() || b >= data_.positions.size() ||
                c >= data_.positions.size())
                continue;
            // The cross product stays unnormalised, so larger triangles weigh more: legs of 1 and
            // 1 add length 1, legs of 2 and 2 add length 4. Vertices shared by several triangles
            // end up with a blended normal.
            Vec3 n = glm::cross(data_.positions[b] - data_.positions[a],
                                data_.positions[c] - data_.positions[a]);
            data_.normals[a] += n;
            data_.normals[b] += n;
            data_.normals[c] += n;
        }
        // Vertices that no usable triangle touches have a zero sum, which cannot be normalised, so
        // they point up.
        for (auto& n : data_.normals) n = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
    }
    // Texture coordinates and colours are optional, but a partial array would not line up with the
    // vertices, so it is dropped whole.
    if (!data_.uvs.empty() && data_.uvs.size() != data_.positions.size()) data_.uvs.clear();
    if (!data_.colors.empty() && data_.colors.size() != data_.positions.size())
        data_.colors.clear();
    min_ = Vec3(0);
    max_ = Vec3(0);
    if (!data_.positions.empty()) {
        // Starting from the first point keeps the origin out of the box: points from x = 5 to 7
        // give 5 to 7, not 0 to 7. An empty mesh keeps zero bounds.
        min_ = max_ = data_.positions[0];
        for (auto& p : data_.positions) {
            min_ = glm::min(min_, p);
            max_ = glm::max(max_, p);
        }
    }
    // Every call takes a new number, even for identical data. Counting starts at 1, so 0 means
    // SetData has not run.
    version_ = nextVersion++;
}

MeshPtr Mesh::Cube() {
    MeshData m;
    m.name = "Cube";
    const float h = 0.5f;
    AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(m, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    AddQuad(m, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(m, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(m, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(m, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    return std::make_shared<Mesh>(std::move(m));
}

MeshPtr Mesh::Plane(int subdivisions) {
    int n = subdivisions < 1 ? 1 : (subdivisions > 256 ? 256 : subdivisions);
    MeshData m;
    m.name = "Plane";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            float u = float(i) / float(n), v = float(j) / float(n);
            // z falls as v rises, which makes the winding below face +y.
            m.positions.push_back({u - 0.5f, 0, 0.5f - v});
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back({u, v});
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // With n = 2 a row has 3 vertices, so the first cell uses 0, 1, 3 and 4.
            uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n) + 1, d = c + 1;
            for (uint32_t k : {a, b, c, b, d, c}) m.indices.push_back(k);
        }
    return std::make_shared<Mesh>(std::move(m));
}

MeshPtr Mesh::Quad() {
    MeshData m;
    m.name = "Quad";
    AddQuad(m, {0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, -1});
    return std::make_shared<Mesh>(std::move(m));
}

MeshPtr Mesh::Sphere(int segments, int rings) {
    // Fewer than 3 segments or 2 rings would enclose no volume; the upper limit bounds the vertex
    // count.
    segments = segments < 3 ? 3 : (segments > 256 ? 256 : segments);
    rings = rings < 2 ? 2 : (rings > 256 ? 256 : rings);
    MeshData m;
    m.name = "Sphere";
    const float pi = 3.14159265f;
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings), phi = v * pi;
        // The last column repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments), th = u * 2 * pi;
            Vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            m.positions.push_back(n * 0.5f);
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = uint32_t(r * (segments + 1) + s), b = a + 1;
            uint32_t c = a + uint32_t(segments) + 1, d = c + 1;
            // At each pole one ring collapses to a point, so one triangle of each cell there has
            // practically no area.
            for (uint32_t k : {a, b, c, b, d, c}) m.indices.push_back(k);
        }
    return std::make_shared<Mesh>(std::move(m));
}

MeshPtr Mesh::Cylinder(int segments) {
    segments = segments < 3 ? 3 : (segments > 256 ? 256 : segments);
    MeshData m;
    m.name = "Cylinder";
    const float pi = 3.14159265f;
    auto ring = [&](int s) {
        float th = float(s) / float(segments) * 2 * pi;
        return Vec3(std::cos(th), 0, std::sin(th));
    };
    for (int s = 0; s < segments; ++s) {
        Vec3 a = ring(s), b = ring(s + 1);
        // The sum points to the middle of the side, giving it one flat normal. At least 3 segments
        // are needed here: with 2, a and b would be opposite and cancel out.
        Vec3 n = glm::normalize(a + b);
        AddQuad(m, b * 0.5f + Vec3(0, -0.5f, 0), a * 0.5f + Vec3(0, -0.5f, 0),
                a * 0.5f + Vec3(0, 0.5f, 0), b * 0.5f + Vec3(0, 0.5f, 0), n);
    }
    // Caps have their own rim vertices because their normals differ from the sides'.
    for (float y : {0.5f, -0.5f}) {
        auto centre = uint32_t(m.positions.size());
        Vec3 n(0, y > 0 ? 1 : -1, 0);
        m.positions.push_back({0, y, 0});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            Vec3 p = ring(s);
            m.positions.push_back(p * 0.5f + Vec3(0, y, 0));
            m.normals.push_back(n);
            m.uvs.push_back({p.x * 0.5f + 0.5f, p.z * 0.5f + 0.5f});
        }
        for (int s = 0; s < segments; ++s) {
            uint32_t a = centre + 1 + uint32_t(s), b = a + 1;
            // Seen from below the rim runs the other way round, so the bottom cap swaps a and b to
            // face outward.
            if (y > 0)
                for (uint32_t k : {centre, b, a}) m.indices.push_back(k);
            else
                for (uint32_t k : {centre, a, b}) m.indices.push_back(k);
        }
    }
    return std::make_shared<Mesh>(std::move(m));
}

}  // namespace zarvel::platform
