#include "platform/render/GlRenderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/GlShaders.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"

namespace zarvel::platform {
namespace {

// The same shader text serves desktop GL 3.3 and GLES 3.0.
const char* VersionLine() {
    // GLSL accepts the version directive only ahead of the other code, so LinkProgram puts this
    // line in front of everything else.
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\n";
}
// GPU objects unused for this many frames are freed (meshes and pictures that went away).
constexpr long kEvictAfterFrames = 120;
// Meshes up to this many vertices are merged on the CPU instead of instanced.
constexpr size_t kMergeMaxVertices = 400;
// Floats a vertex of the merged stream: the mesh's 12 (position, normal, uv, colour, the
// colour already times the material's) and the material's emission and unlit flag.
constexpr size_t kMergedFloats = 16;
// Vertex attribute of the material's emission and unlit flag.
constexpr GLuint kMaterialAttrib = 8;

// Plain opaque materials differ only in values that the merged stream carries per vertex,
// so all of them share one stream (one per culling mode) drawn nearest first; any other
// material keeps a group of its own.
const void* BatchKey(const Material& m) {
    // The addresses of these two statics serve as the shared keys; their values are not read. No
    // Material can have the same address, so they cannot clash with the per-material keys.
    static const char singleSided = 0, doubleSided = 0;
    if (m.texture || m.transparent) return &m;
    return m.doubleSided ? &doubleSided : &singleSided;
}

// Returns 0 on failure, after deleting the shader and putting the compile log in error. On success
// error is left untouched and the caller owns the shader.
GLuint CompileShader(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The info log is cut to this buffer, so a long message loses its end.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two shader bodies that carry no version line. Returns 0 with the reason in
// error if either stage or the link fails, and leaves no GL object behind in that case.
GLuint LinkProgram(const std::string& vs, const std::string& fs, std::string* error) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, VersionLine() + vs, error);
    if (!v) return 0;
    // GLES has no default float precision in fragment shaders, so one is declared here, after the
    // version line and before the body.
    GLuint f = CompileShader(GL_FRAGMENT_SHADER,
                             std::string(VersionLine()) + "precision highp float;\n" + fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // so the program id is all that has to be kept.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        *error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The six clip planes of a view-projection matrix in world space, normals pointing inwards, for a
// quick sphere test.
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        // GLM stores columns, so the transpose makes t[i] the matrix's row i. A point is inside
        // when -w <= x <= w, and likewise for y and z, which gives the planes row 3 plus or minus
        // rows 0, 1 and 2.
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        // Scaling by the normal's length makes a plane's value at a point a true distance, which
        // Sphere compares with a radius.
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    // False when the sphere lies wholly behind one plane: with r = 2, a centre 3 units outside
    // gives -3 < -2 and is rejected, while one 1 unit outside is kept. A sphere near a corner can
    // pass without being visible, which costs a draw but loses nothing.
    bool Sphere(const Vec3& c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// Vertex of the shadow discs and particle quads, already in world space. SpriteLayout takes its
// offsets from this struct, so a new field needs an attribute there and in the sprite shader.
struct SpriteVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

}  // namespace

struct GlRenderer::Impl {
    // GPU copy of one Mesh, matched to it by version. lastUsed is the frame number that Evict
    // compares with the current one.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        uint64_t version = 0;
        long lastUsed = 0;
        // Kept for merging small meshes on the CPU: 12 floats a vertex, checked indices.
        std::vector<float> cpuVerts;
        // Empty for meshes above kMergeMaxVertices, which are drawn from vbo and ibo instead.
        std::vector<uint32_t> cpuIndices;
        // Vertices of the source mesh; DrawGroups chooses between merging and instancing by this
        // count.
        size_t vertexCount = 0;
    };
    // One draw: a merged stream of small meshes of one batch key, or instances of one mesh
    // in one material.
    struct Run {
        const Material* material;       // merged: any of the stream's (they share how it is drawn)
        GpuMesh* mesh;                  // null: merged
        size_t begin, end;              // instanced: range of instance matrices
        size_t firstIndex, indexCount;  // merged: range of batchIndices
    };
    // GPU copy of one CpuImage. The map is keyed by raw address, so owner tells a living picture
    // from a new one that was given the same address.
    struct GpuTexture {
        GLuint tex = 0;
        std::weak_ptr<const CpuImage> owner;
        uint64_t version = 0;
        long lastUsed = 0;
    };
    // A frame buffer with a colour texture and a depth buffer. The screen target used for
    // read-backs has no owner; those in the targets map belong to a RenderTexture.
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int w = 0, h = 0;
        std::weak_ptr<const RenderTexture> owner;
        long lastUsed = 0;
    };
    // One visible object of the camera being drawn. The raw pointers are borrowed from the scene,
    // and the lists are rebuilt for each camera.
    struct Item {
        const Material* material;
        const Mesh* mesh;
        MeshRenderer* renderer;
        float dist;
        const void* key = nullptr;  // BatchKey of the material
        // Distance of the nearest item with the same key, filled in after the first sort so that
        // whole groups can be ordered.
        float groupDist = 0;
    };
    // A linked program with its uniform locations looked up once by name. The cache holds as long
    // as id is not linked again or replaced.
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint> loc;
        GLint U(const char* name) {
            auto it = loc.find(name);
            if (it != loc.end()) return it->second;
            GLint l = glGetUniformLocation(id, name);
            // A name the program does not use gives -1, which is cached too; glUniform calls
            // ignore location -1.
            loc.emplace(name, l);
            return l;
        }
    };

    Program litPlain, litTextured, sprite, sky, ui;
    // The core profile refuses to draw without a vertex array bound, so emptyVao serves the sky,
    // which has no vertex attributes.
    GLuint emptyVao = 0, instanceVbo = 0, spriteVao = 0, uiVao = 0, white = 0;
    Target screen;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const CpuImage*, GpuTexture> textures;
    std::unordered_map<const RenderTexture*, Target> targets;
    std::vector<Item> items, transparent;
    // Scratch lists of DrawGroups, from here to batchIndices. They are members so that their
    // memory is kept from one call to the next.
    std::vector<Mat4> instances;
    std::vector<Run> runs;
    std::vector<size_t> bigItems;
    std::vector<float> batchVerts;
    std::vector<uint32_t> batchIndices;
    GLuint batchVao = 0;
    // Per-frame vertex data goes into buffers used once a frame and reused three frames
    // later: rewriting a buffer the GPU still reads would stall, and orphaning makes the
    // software renderer allocate (and page-fault) megabytes every frame.
    struct StreamBuffer {
        GLuint id = 0;
        size_t capacity = 0;
    };
    std::vector<StreamBuffer> streams[3];
    // Index of the next unused buffer in the current set. Render resets it once a frame, and every
    // Stream call moves it on by one.
    size_t streamUsed = 0;
    int streamSet = 0;
    GLuint Stream(GLenum target, size_t bytes, const void* data);
    // Shared by the shadow and particle passes: each fills it and DrawSprites empties it after
    // drawing.
    std::vector<SpriteVertex> sprites;
    long frame = 0;
    // Points at the owning GlRenderer's counters, so it has to be set again when the renderer is
    // moved.
    Stats* stats = nullptr;

    std::string Init();
    void Destroy();
    void SetupTarget(Target& t, int w, int h);
    void FreeTarget(Target& t);
    GpuMesh* MeshFor(const Mesh& m);
    GLuint TextureFor(const std::shared_ptr<const CpuImage>& img, bool ui);
    void DrawCamera(Camera& cam, int w, int h);
    void SetWorldUniforms(Program& p, const Camera& cam, const Mat4& viewProj);
    void DrawGroups(const std::vector<Item>& list, const Camera& cam, const Mat4& viewProj);
    void DrawShadows(const Camera& cam, const Mat4& viewProj);
    void DrawSky(const Mat4& viewProj);
    void DrawParticles(const Camera& cam, const Mat4& viewProj);
    void DrawSprites(bool soft, bool additive, GLuint tex);
    void DrawUi(int w, int h);
    void DrawFrame(GLuint screenFbo, int w, int h);
    void Evict();
    CpuImage Read(GLuint fbo, int w, int h);
};

// Builds the programs and the fixed GL objects. Returns an empty string on success, else which
// step failed and why; what was made before a failure stays until Destroy.
std::string GlRenderer::Impl::Init() {
    std::string err;
    std::string bend = glsl::kBend, fog = glsl::kFog;
    // Without a texture the lookup is skipped: it is a large part of a software
    // renderer's cost per pixel.
    litPlain.id = LinkProgram(bend + fog + glsl::kLitVs, fog + glsl::kLitFs, &err);
    if (!litPlain.id) return "lit shader: " + err;
    // The define goes in front of both stages, so that the vertex outputs and fragment inputs are
    // compiled with the same setting.
    const std::string textured = "#define TEXTURED 1\n";
    litTextured.id =
        LinkProgram(textured + bend + fog + glsl::kLitVs, textured + fog + glsl::kLitFs, &err);
    if (!litTextured.id) return "textured lit shader: " + err;
    sprite.id = LinkProgram(bend + glsl::kSpriteVs, fog + glsl::kSpriteFs, &err);
    if (!sprite.id) return "sprite shader: " + err;
    sky.id = LinkProgram(glsl::kSkyVs, glsl::kSkyFs, &err);
    if (!sky.id) return "sky shader: " + err;
    ui.id = LinkProgram(glsl::kUiVs, glsl::kUiFs, &err);
    if (!ui.id) return "interface shader: " + err;

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);

    // Only the enabled attributes are fixed here. The pointers are set at each draw, because
    // Stream hands out a different buffer from call to call.
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);

    // The merged stream has the mesh layout and the material values; its instance
    // attributes stay disabled.
    glGenVertexArrays(1, &batchVao);
    glBindVertexArray(batchVao);
    for (GLuint a = 0; a < 4; ++a) glEnableVertexAttribArray(a);
    glEnableVertexAttribArray(kMaterialAttrib);

    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    glBindVertexArray(0);

    // One white pixel used where there is no usable picture. DrawGroups also compares against its
    // name to choose the untextured program.
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and not sample as white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // glUniform writes to the program in use, so each one is made current first. Unit 0 matches
    // the GL_TEXTURE0 that the drawing code selects.
    for (Program* p : {&litTextured, &sprite, &ui}) {
        glUseProgram(p->id);
        glUniform1i(p->U("uTex"), 0);
    }
    glUseProgram(0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return "GL error " + std::to_string(e) + " while setting up the renderer";
    return {};
}

// Copies data into the next buffer of this frame's set and leaves it bound to target, ready for a
// layout call. An element buffer binding belongs to the bound vertex array, so for
// GL_ELEMENT_ARRAY_BUFFER the right one must be bound before the call.
GLuint GlRenderer::Impl::Stream(GLenum target, size_t bytes, const void* data) {
    auto& set = streams[streamSet];
    if (streamUsed == set.size()) {
        set.push_back({});
        glGenBuffers(1, &set.back().id);
    }
    StreamBuffer& b = set[streamUsed++];
    glBindBuffer(target, b.id);
    if (bytes > b.capacity) {
        // Grows to the largest of the request, twice the old size and 64 KiB. From 65536 bytes, a
        // request for 100000 gives 131072 and one for 200000 gives exactly 200000, so a slowly
        // growing stream is not reallocated every frame.
        b.capacity = std::max({bytes, b.capacity * 2, size_t(64) << 10});
        glBufferData(target, GLsizeiptr(b.capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    // The buffer may be larger than the data; bytes past the end keep old content, so draws must
    // use the counts of this frame.
    if (bytes) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    return b.id;
}

namespace {
// Attribute layouts of the streamed vertex kinds, for the buffer bound to GL_ARRAY_BUFFER.
void MergedLayout() {
    // Attributes 4 to 7 are left out because they hold the columns of the instance matrix. The
    // float offsets come out as 0, 3, 6, 8 and 12, and the sum of the sizes must stay equal to
    // kMergedFloats.
    const GLuint attribs[5] = {0, 1, 2, 3, kMaterialAttrib};
    const int sizes[5] = {3, 3, 2, 4, 4};
    size_t off = 0;
    for (int a = 0; a < 5; ++a) {
        glVertexAttribPointer(attribs[a], sizes[a], GL_FLOAT, GL_FALSE,
                              kMergedFloats * sizeof(float),
                              reinterpret_cast<void*>(off * sizeof(float)));
        off += size_t(sizes[a]);
    }
}
void SpriteLayout() {
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
}
void UiLayout() {
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
}
}  // namespace

// Deletes what exists and zeroes the names and size, so that SetupTarget builds the target afresh
// and a second call does nothing. The owner is left as it is.
void GlRenderer::Impl::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t.fbo = t.color = t.depth = 0;
    t.w = t.h = 0;
}

// Frees every GL object the renderer holds and needs the context current. The single names are not
// reset, so it is meant to run once, from the destructor.
void GlRenderer::Impl::Destroy() {
    for (auto& [k, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes.clear();
    for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
    textures.clear();
    for (auto& [k, t] : targets) FreeTarget(t);
    targets.clear();
    FreeTarget(screen);
    // The ids can be 0 when Init stopped early. The other delete calls ignore the name 0 by
    // themselves.
    for (Program* p : {&litPlain, &litTextured, &sprite, &sky, &ui})
        if (p->id) glDeleteProgram(p->id);
    GLuint vaos[] = {emptyVao, spriteVao, uiVao, batchVao};
    glDeleteVertexArrays(4, vaos);
    glDeleteBuffers(1, &instanceVbo);
    for (auto& set : streams)
        for (auto& b : set) glDeleteBuffers(1, &b.id);
    glDeleteTextures(1, &white);
}

// Makes t a w x h target. With the size unchanged it returns at once and keeps the picture;
// otherwise the old one is dropped. It leaves the new frame buffer bound only when it builds one,
// so callers bind t.fbo themselves.
void GlRenderer::Impl::SetupTarget(Target& t, int w, int h) {
    if (t.fbo && t.w == w && t.h == h) return;
    FreeTarget(t);
    t.w = w;
    t.h = h;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is a single mip level, so the filter must not ask for mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::Get().error("render target {}x{} is incomplete", w, h);
    // Start from a defined picture.
    glClearColor(0, 0, 0, 1);
    // glClear obeys the depth mask and the scissor box, which is why the drawing passes must leave
    // depth writing on and the scissor test off.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Returns the mesh's GPU copy, uploading it on first use or when its version has changed, and
// marks it used in this frame. Null for a mesh without vertices or indices. The pointer stays
// valid while other meshes are added, since an unordered_map does not move its elements; Evict
// ends it.
GlRenderer::Impl::GpuMesh* GlRenderer::Impl::MeshFor(const Mesh& m) {
    const MeshData& d = m.data();
    if (d.positions.empty() || d.indices.empty()) return nullptr;
    GpuMesh& g = meshes[&m];
    g.lastUsed = frame;
    // An unchanged version skips the upload, so an edit to the mesh data shows only once the
    // version moves.
    if (g.vao && g.version == m.version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    // Interleaved position, normal, uv, colour.
    std::vector<float> v;
    v.reserve(d.positions.size() * 12);
    for (size_t i = 0; i < d.positions.size(); ++i) {
        // Attributes are filled in vertex by vertex when their array is shorter than the
        // positions: normal straight up, uv zero, colour white.
        Vec3 p = d.positions[i], n = d.normals.size() > i ? d.normals[i] : Vec3(0, 1, 0);
        Vec2 uv = d.uvs.size() > i ? d.uvs[i] : Vec2(0);
        Vec4 c = d.colors.size() > i ? d.colors[i] : Vec4(1);
        for (float f : {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.x, c.y, c.z, c.w})
            v.push_back(f);
    }
    // Indices past the vertices would read outside the buffer: drop such triangles.
    std::vector<uint32_t> idx;
    idx.reserve(d.indices.size());
    // The bound i + 2 leaves out an incomplete last triangle: 7 indices give two triangles.
    // indexCount can end up 0, and DrawGroups skips such a mesh.
    for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        uint32_t a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
        if (a < d.positions.size() && b < d.positions.size() && c < d.positions.size())
            idx.insert(idx.end(), {a, b, c});
    }
    // The vertex array records the element buffer and the attribute pointers, so it has to be
    // bound before both.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4};
    size_t off = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(off * sizeof(float)));
        off += size_t(sizes[a]);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // The four columns of the instance matrix. Divisor 1 moves them on once per instance instead
    // of once per vertex; their pointers are set at each draw, where the buffer and offset are
    // known.
    for (GLuint a = 4; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    // Unbound so that a later element buffer binding does not replace the one recorded in this
    // mesh's array.
    glBindVertexArray(0);
    // Has to be taken before idx is moved away below.
    g.indexCount = GLsizei(idx.size());
    g.version = m.version();
    // Only meshes small enough to be merged need their vertices on this side.
    if (d.positions.size() <= kMergeMaxVertices) {
        g.cpuVerts = std::move(v);
        g.cpuIndices = std::move(idx);
    } else {
        g.cpuVerts.clear();
        g.cpuIndices.clear();
    }
    g.vertexCount = d.positions.size();
    return &g;
}

GLuint GlRenderer::Impl::TextureFor(const std::shared_ptr<const CpuImage>& img, bool uiTexture) {
    if (!img || img->width <= 0 || img->height <= 0 || (img->channels != 1 && img->channels != 4) ||
        (img->rgba.size() < img->ByteSize() && !img->pixelsOnDemand))
        return white;
    GpuTexture& t = textures[img.get()];
    t.lastUsed = frame;
    auto owner = t.owner.lock();
    if (t.tex && owner == img && t.version == img->version) return t.tex;
    // Pictures made on demand are decoded for the upload alone.
    std::vector<uint8_t> scratch;
    const uint8_t* pixels = img->Pixels(scratch);
    if (!pixels) {
        if (!t.tex) textures.erase(img.get());
        return white;
    }
    if (!t.tex) glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // Rows go up first-row-first, so v = 0 is the picture's top row.
    if (img->channels == 1) {
        // Coverage: one byte a pixel on both sides, read back as white with that alpha.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, img->width, img->height, 0, GL_RED,
                     GL_UNSIGNED_BYTE, pixels);
        const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        for (int i = 0; i < 4; ++i)
            glTexParameteri(GL_TEXTURE_2D, GLenum(GL_TEXTURE_SWIZZLE_R + i), swizzle[i]);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img->width, img->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    }
    if (uiTexture) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    t.owner = img;
    t.version = img->version;
    return t.tex;
}

// Makes p current and sets the camera, bend and fog values. Callers rely on p staying current for
// the uniforms they set next.
void GlRenderer::Impl::SetWorldUniforms(Program& p, const Camera& cam, const Mat4& viewProj) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.U("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
    Vec3 eye = cam.transform().position();
    glUniform3f(p.U("uCamPos"), eye.x, eye.y, eye.z);
    const auto& b = RenderSettings::bending;
    // Uniforms keep their last value in the program, so a bend that is switched off must be
    // written as zeros.
    if (b.enabled)
        glUniform4f(p.U("uBend"), b.bendX, b.bendY, b.biasX, b.biasY);
    else
        glUniform4f(p.U("uBend"), 0, 0, 0, 0);
    const auto& f = RenderSettings::fog;
    // The third component is the on and off switch for the fog.
    glUniform3f(p.U("uFog"), f.start, f.end, f.enabled ? 1.0f : 0.0f);
    glUniform3f(p.U("uFogColor"), f.color.r, f.color.g, f.color.b);
}

// Draws the list in three steps: split it into runs while collecting vertices and matrices, upload
// the collected data, then draw the runs in order. Items with equal keys must stand next to each
// other to be batched; groups keep the order of the list, on which back-to-front drawing of
// transparent items depends. Depth and blend state are the caller's.
void GlRenderer::Impl::DrawGroups(const std::vector<Item>& list, const Camera& cam,
                                  const Mat4& viewProj) {
    if (list.empty()) return;
    // Two ways to draw a group. Small meshes are moved into world space here and merged
    // per material into one draw: Mesa's software renderer pays a fixed cost per instance,
    // so a city of small boxes goes much faster as a few long vertex streams. Larger
    // meshes are drawn instanced from their own buffers.
    runs.clear();
    instances.clear();
    batchVerts.clear();
    batchIndices.clear();
    size_t i = 0;
    while (i < list.size()) {
        const void* key = list[i].key;
        size_t j = i;
        // Merged part of this group: every small mesh, whatever mesh it is.
        size_t mergedStart = batchIndices.size();
        auto& big = bigItems;
        big.clear();
        // Walks the neighbours with the same key. Small meshes are appended to the stream at once,
        // larger ones are noted for the instanced part. At least item i matches, so j always moves
        // forward.
        for (; j < list.size() && list[j].key == key; ++j) {
            GpuMesh* g = MeshFor(*list[j].mesh);
            if (!g || g->indexCount == 0) continue;
            if (g->vertexCount > kMergeMaxVertices) {
                big.push_back(j);
                continue;
            }
            const Mat4& m = list[j].renderer->transform().localToWorldMatrix();
            glm::mat3 nm(m);
            // Dividing each column by its squared length gives the inverse transpose when the
            // columns are perpendicular, which keeps normals upright under uneven scale. A column
            // scaled by 2 has l2 = 4 and ends with length 0.5. Columns close to zero are left
            // alone to avoid dividing by zero.
            for (int c = 0; c < 3; ++c) {
                float l2 = glm::dot(nm[c], nm[c]);
                nm[c] = l2 > 1e-12f ? nm[c] / l2 : nm[c];
            }
            const Material& mm = *list[j].material;
            const Color& mc = mm.color;
            const float em[4] = {mm.emission.r, mm.emission.g, mm.emission.b,
                                 mm.unlit ? 1.0f : 0.0f};
            // Number of vertices already in the stream, taken before it grows. The mesh's own
            // indices are shifted by it below: after a first mesh of 24 vertices, index 3 of the
            // second becomes 27.
            auto base = uint32_t(batchVerts.size() / kMergedFloats);
            const float* v = g->cpuVerts.data();
            size_t n = g->cpuVerts.size() / 12;
            size_t o = batchVerts.size();
            batchVerts.resize(o + n * kMergedFloats);
            // Taken after the resize, which may move the storage; the loop writes in place and
            // does not grow the vector.
            float* out = &batchVerts[o];
            for (size_t k = 0; k < n; ++k, v += 12, out += kMergedFloats) {
                Vec3 p = Vec3(m * Vec4(v[0], v[1], v[2], 1));
                Vec3 q = nm * Vec3(v[3], v[4], v[5]);
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.z;
                out[3] = q.x;
                out[4] = q.y;
                out[5] = q.z;
                out[6] = v[6];
                out[7] = v[7];
                out[8] = mc.r * v[8];
                out[9] = mc.g * v[9];
                out[10] = mc.b * v[10];
                out[11] = mc.a * v[11];
                // The last four floats are the same for every vertex of the object, so objects
                // with different emission can share one draw.
                std::memcpy(out + 12, em, sizeof em);
            }
            for (uint32_t idx : g->cpuIndices) batchIndices.push_back(base + idx);
        }
        // A group made of large or empty meshes adds no indices and needs no merged run.
        if (batchIndices.size() > mergedStart)
            runs.push_back(
                {list[i].material, nullptr, 0, 0, mergedStart, batchIndices.size() - mergedStart});
        // Instanced part: one draw per mesh and material.
        std::stable_sort(big.begin(), big.end(), [&](size_t x, size_t y) {
            if (list[x].material != list[y].material) return list[x].material < list[y].material;
            return list[x].mesh < list[y].mesh;
        });
        auto same = [&](size_t x, size_t y) {
            return list[x].mesh == list[y].mesh && list[x].material == list[y].material;
        };
        // Cuts the sorted list into stretches of equal pairs: A, A, B gives a run with instances 0
        // to 2 and one with 2 to 3, the end not included.
        for (size_t b = 0; b < big.size();) {
            size_t e = b + 1;
            while (e < big.size() && same(big[e], big[b])) ++e;
            size_t first = instances.size();
            for (size_t k = b; k < e; ++k)
                instances.push_back(list[big[k]].renderer->transform().localToWorldMatrix());
            // The mesh was uploaded in the loop above, so this call only finds it again.
            runs.push_back({list[big[b]].material, MeshFor(*list[big[b]].mesh), first,
                            instances.size(), 0, 0});
            b = e;
        }
        i = j;
    }

    GLuint instanceBuffer = 0;
    // One buffer holds the matrices of all runs, and each run reads its part through the offset
    // made from begin.
    if (!instances.empty())
        instanceBuffer = Stream(GL_ARRAY_BUFFER, instances.size() * sizeof(Mat4), instances.data());
    if (!batchIndices.empty()) {
        // Bound before the index upload, because the element buffer binding is recorded in it.
        glBindVertexArray(batchVao);
        Stream(GL_ARRAY_BUFFER, batchVerts.size() * sizeof(float), batchVerts.data());
        MergedLayout();
        Stream(GL_ELEMENT_ARRAY_BUFFER, batchIndices.size() * sizeof(uint32_t),
               batchIndices.data());
        glBindVertexArray(0);
    }

    Light* light = Light::Main();
    // Light used when the scene has no main light.
    Vec3 toLight = glm::normalize(Vec3(0.45f, 0.8f, -0.4f));
    Color lc = Color::FromHex(0xfff0d6), ambSky = Color::FromHex(0x9fb8d6),
          ground = Color::FromHex(0x8a7f74);
    float intensity = 1;
    if (light) {
        // The light's forward axis points away from it, while the shader is given the direction
        // towards it.
        toLight = -glm::normalize(light->transform().forward());
        lc = light->color;
        intensity = light->intensity;
        ambSky = light->ambientSky;
        ground = light->ambientGround;
    }
    // Both programs are prepared, since the runs below may switch between them from one material
    // to the next.
    for (Program* lit : {&litTextured, &litPlain}) {
        SetWorldUniforms(*lit, cam, viewProj);
        glUniform3f(lit->U("uLightDir"), toLight.x, toLight.y, toLight.z);
        glUniform3f(lit->U("uLightColor"), lc.r * intensity, lc.g * intensity, lc.b * intensity);
        glUniform3f(lit->U("uAmbSky"), ambSky.r, ambSky.g, ambSky.b);
        glUniform3f(lit->U("uAmbGround"), ground.r, ground.g, ground.b);
    }
    glActiveTexture(GL_TEXTURE0);

    const Material* boundMat = nullptr;
    bool boundMerged = false;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        const Material& m = *run.material;
        const bool merged = !run.mesh;
        // Material state is set only on a change. The merged flag counts as well, because uColor
        // differs between a merged and an instanced run of the same material.
        if (&m != boundMat || merged != boundMerged) {
            boundMat = &m;
            boundMerged = merged;
            GLuint tex = TextureFor(m.texture, false);
            // TextureFor also returns white for a picture it cannot use, so such a material is
            // drawn with the plain program too.
            Program& lit = tex != white ? litTextured : litPlain;
            glUseProgram(lit.id);
            // The merged stream carries the material's colour, emission and unlit flag in
            // its vertices; instances take them from here.
            if (merged)
                glUniform4f(lit.U("uColor"), 1, 1, 1, 1);
            else
                glUniform4f(lit.U("uColor"), m.color.r, m.color.g, m.color.b, m.color.a);
            // A constant value for the attribute. Mesh vertex arrays leave it disabled and so read
            // this value; the batch array has it enabled and reads the stream.
            glVertexAttrib4f(kMaterialAttrib, m.emission.r, m.emission.g, m.emission.b,
                             m.unlit ? 1.0f : 0.0f);
            glUniform3f(lit.U("uEmission"), m.emission.r, m.emission.g, m.emission.b);
            glBindTexture(GL_TEXTURE_2D, tex);
            if (m.doubleSided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        if (merged) {
            // Already in world space: the instance matrix is the identity, given as the
            // constant value of the (disabled) instance attributes.
            glBindVertexArray(batchVao);
            // Attribute 4 + a is column a of the matrix, so it gets a 1 in component a and zeros
            // elsewhere.
            for (GLuint a = 0; a < 4; ++a) {
                Vec4 col(0);
                col[int(a)] = 1;
                glVertexAttrib4f(4 + a, col.x, col.y, col.z, col.w);
            }
            // With an element buffer bound, the last argument is an offset in bytes: a run
            // starting at index 36 begins at byte 144.
            glDrawElements(GL_TRIANGLES, GLsizei(run.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(run.firstIndex * sizeof(uint32_t)));
        } else {
            glBindVertexArray(run.mesh->vao);
            // glVertexAttribPointer records the buffer bound at that moment, so this must come
            // first. For begin = 2 the four columns start at bytes 128, 144, 160 and 176, as a
            // matrix takes 64 bytes.
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            for (GLuint a = 0; a < 4; ++a)
                glVertexAttribPointer(
                    4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                    reinterpret_cast<void*>(run.begin * sizeof(Mat4) + a * sizeof(Vec4)));
            glDrawElementsInstanced(GL_TRIANGLES, run.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                    GLsizei(run.end - run.begin));
        }
        ++stats->drawCalls;
    }
    glBindVertexArray(0);
    // The last material may have been double-sided, and the passes that follow expect culling on.
    glEnable(GL_CULL_FACE);
}

// Draws the collected sprites in one call and empties the list. The sprite program must be current
// with its world uniforms set, and the caller has chosen the blend mode; an empty list draws
// nothing.
void GlRenderer::Impl::DrawSprites(bool soft, bool additive, GLuint tex) {
    if (sprites.empty()) return;
    glUniform1f(sprite.U("uSoft"), soft ? 1.0f : 0.0f);
    glUniform1f(sprite.U("uAdditive"), additive ? 1.0f : 0.0f);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(spriteVao);
    Stream(GL_ARRAY_BUFFER, sprites.size() * sizeof(SpriteVertex), sprites.data());
    SpriteLayout();
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(sprites.size()));
    ++stats->drawCalls;
    glBindVertexArray(0);
    sprites.clear();
}

// Draws a dark, soft disc on the ground below each caster, as a cheap replacement for real
// shadows. All discs share one texture and blend mode, so they go out in a single draw.
void GlRenderer::Impl::DrawShadows(const Camera& cam, const Mat4& viewProj) {
    sprites.clear();
    float strength = std::clamp(RenderSettings::shadowStrength, 0.0f, 1.0f);
    // Adds a flat square in the xz plane as two triangles, with c in its middle and half a side
    // equal to r. The corners are given in order around it, so 0, 1, 2 and 0, 2, 3 cover it.
    auto disc = [&](Vec3 c, float r, float a) {
        if (r <= 0 || a <= 0) return;
        Vec4 col(0, 0, 0, a);
        Vec3 p[4] = {c + Vec3(-r, 0, -r), c + Vec3(r, 0, -r), c + Vec3(r, 0, r),
                     c + Vec3(-r, 0, r)};
        Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 1, 2, 0, 2, 3}) sprites.push_back({p[k], uv[k], col});
    };
    for (auto* mr : MeshRenderer::All()) {
        if (!mr->castShadow || !mr->mesh || !cam.Draws(mr->gameObject()->layer())) continue;
        const Mat4& m = mr->transform().localToWorldMatrix();
        Vec3 lo = mr->mesh->boundsMin(), hi = mr->mesh->boundsMax();
        // Start values inside out, so that the first corner replaces both.
        Vec3 wmin(1e30f), wmax(-1e30f);
        // The three bits of k choose the low or high side on each axis: k = 5 takes hi.x, lo.y and
        // hi.z. All eight corners are needed, because a rotated box can have its world extremes at
        // any of them.
        for (int k = 0; k < 8; ++k) {
            Vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
            Vec3 w = Vec3(m * Vec4(corner, 1));
            wmin = glm::min(wmin, w);
            wmax = glm::max(wmax, w);
        }
        // On the ground under a floating object (a coin), else at the object's foot.
        float y = wmin.y > RenderSettings::shadowGroundY ? RenderSettings::shadowGroundY : wmin.y;
        // The small lift keeps the disc from lying exactly in the surface. With the ground at 0,
        // an object whose foot is at 1.2 gets its disc at 0.03, and one whose foot is at -0.5 gets
        // it at -0.47.
        Vec3 c((wmin.x + wmax.x) * 0.5f, y + 0.03f, (wmin.z + wmax.z) * 0.5f);
        // The wider side sets the size: a footprint of 2 by 1 gives a radius of 1.2, a little more
        // than half the width.
        disc(c, std::max(wmax.x - wmin.x, wmax.z - wmin.z) * 0.6f, strength);
    }
    for (auto* bs : BlobShadow::All()) {
        if (!cam.Draws(bs->gameObject()->layer())) continue;
        // The blob's own strength scales the global one: 0.5 and 0.8 give an alpha of 0.4. It is
        // placed at its transform, without the ground height used above.
        disc(bs->transform().position() + Vec3(0, 0.02f, 0), bs->radius,
             strength * std::clamp(bs->strength, 0.0f, 1.0f));
    }
    if (sprites.empty()) return;
    SetWorldUniforms(sprite, cam, viewProj);
    glEnable(GL_BLEND);
    // The separate alpha factors, zero and one, leave the target's alpha as it was; only the
    // colour is blended.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Discs are still tested against the scene but write no depth, so overlapping ones do not hide
    // each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the discs towards the viewer in depth, so they win against the surface they lie on
    // instead of flickering with it.
    glPolygonOffset(-2, -2);
    DrawSprites(true, false, white);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// Fills the pixels not covered by solid objects with the sky. It runs after them, so that hidden
// sky pixels fail the depth test.
void GlRenderer::Impl::DrawSky(const Mat4& viewProj) {
    const Sky* s = RenderSettings::sky.get();
    if (!s) return;
    glUseProgram(sky.id);
    // The inverse lets the shader go from a screen position back to a direction in the world.
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(sky.U("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    auto set = [&](const char* n, const Color& c) { glUniform3f(sky.U(n), c.r, c.g, c.b); };
    set("uZenith", s->zenith);
    set("uHorizon", s->horizon);
    set("uGround", s->ground);
    set("uGlow", s->sunGlow);
    // Azimuth 0 points along +z and 90 degrees along +x, and the vector below has length 1 by
    // construction. The sky's rotation is added so that the sun turns with it.
    float az = glm::radians(s->sunAzimuth + s->rotation), el = glm::radians(s->sunElevation);
    glUniform3f(sky.U("uSunDir"), std::cos(el) * std::sin(az), std::sin(el),
                std::cos(el) * std::cos(az));
    glUniform1f(sky.U("uClouds"), std::clamp(s->clouds, 0.0f, 1.0f));
    glUniform2f(sky.U("uRot"), std::cos(glm::radians(s->rotation)),
                std::sin(glm::radians(s->rotation)));
    // The depth buffer is cleared to 1, and GL_LESS would refuse a fragment at exactly that depth.
    // Changed back below for the other passes.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // Three vertices without any buffer; the vertex shader has to make their positions itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
    glBindVertexArray(0);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

// Draws each particle system as squares that face the camera, one draw per system because texture
// and blend mode differ between them.
void GlRenderer::Impl::DrawParticles(const Camera& cam, const Mat4& viewProj) {
    // A first look for anything to draw, so that a scene without particles does not touch uniforms
    // or GL state.
    bool any = false;
    for (auto* ps : ParticleSystem::All())
        if (ps->particleCount() > 0 && cam.Draws(ps->gameObject()->layer())) any = true;
    if (!any) return;
    SetWorldUniforms(sprite, cam, viewProj);
    Vec3 right = cam.transform().right(), up = cam.transform().up();
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    for (auto* ps : ParticleSystem::All()) {
        if (ps->particleCount() == 0 || !cam.Draws(ps->gameObject()->layer())) continue;
        sprites.clear();
        const Mat4& world = ps->transform().localToWorldMatrix();
        for (auto& p : ps->particles()) {
            // Local particles have their centre moved by the system's transform. The size is used
            // as it is, without the transform's scale.
            Vec3 c = ps->worldSpace ? p.position : Vec3(world * Vec4(p.position, 1));
            float h = ps->CurrentSize(p) * 0.5f;
            Color col = ps->CurrentColor(p);
            Vec4 cv(col.r, col.g, col.b, col.a);
            Vec3 q[4] = {c - right * h - up * h, c + right * h - up * h, c + right * h + up * h,
                         c - right * h + up * h};
            // The lower corners have v = 1, since v = 0 is the picture's top row.
            Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k : {0, 1, 2, 0, 2, 3}) sprites.push_back({q[k], uv[k], cv});
        }
        stats->particles += ps->particleCount();
        // Additive systems add their colour to what is there; the others blend by alpha and leave
        // the target's alpha unchanged.
        if (ps->additive)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // A system without a texture gets the soft shape over the white pixel.
        DrawSprites(!ps->texture, ps->additive, TextureFor(ps->texture, false));
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// Draws one camera's view into the bound frame buffer. The order matters: solid objects fill the
// depth buffer first, shadows are blended onto them, the sky takes what is left, and transparent
// objects and particles come last so they blend over a finished background.
void GlRenderer::Impl::DrawCamera(Camera& cam, int w, int h) {
    ++stats->cameras;
    glViewport(0, 0, w, h);
    Mat4 view = cam.viewMatrix(), proj = cam.projectionMatrix();
    Mat4 viewProj = proj * view;
    Color bg = cam.backgroundColor;
    // A camera set to Sky in a scene without one falls back to its plain background colour.
    bool drawSky = cam.clearFlags == Camera::ClearFlags::Sky && RenderSettings::sky;
    if (drawSky) bg = RenderSettings::sky->horizon;
    switch (cam.clearFlags) {
        case Camera::ClearFlags::Sky:
        case Camera::ClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, 1);
            // Runs before the depth mask is set below, so it depends on the earlier pass having
            // left depth writing on.
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case Camera::ClearFlags::Nothing:
            break;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    // The view mirrors x (see Camera::viewMatrix), so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    Frustum frustum(viewProj);
    Vec3 eye = cam.transform().position();
    items.clear();
    transparent.clear();
    for (auto* mr : MeshRenderer::All()) {
        // Objects without mesh or material, or on a layer this camera does not draw, are counted
        // as culled along with those out of view.
        if (!mr->mesh || !mr->material || !cam.Draws(mr->gameObject()->layer())) {
            ++stats->culled;
            continue;
        }
        const Mat4& m = mr->transform().localToWorldMatrix();
        Vec3 centre = Vec3(m * Vec4(mr->mesh->boundsCenter(), 1));
        // The first three columns' lengths are the scales of the axes. The largest keeps the
        // sphere around the object under uneven scale: with scales 1, 3 and 2 the radius is
        // multiplied by 3.
        float scale =
            std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        float radius = mr->mesh->boundsRadius() * scale;
        // Cull where the bend puts the object, with some slack for the bend across it.
        Vec3 bent = centre + RenderSettings::BendOffset(centre, eye);
        // A radius of 2 is tested as 2.7.
        if (!frustum.Sphere(bent, radius * 1.1f + 0.5f)) {
            ++stats->culled;
            continue;
        }
        Item it{mr->material.get(),      mr->mesh.get(),          mr,
                glm::length(bent - eye), BatchKey(*mr->material), 0};
        (mr->material->transparent ? transparent : items).push_back(it);
    }
    stats->instances += int(items.size() + transparent.size());
    // Grouped by batch key, nearest first within a group and groups in the order of their
    // nearest member: hidden surfaces then fail the depth test before they are shaded.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.dist < b.dist;
    });
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        while (j < items.size() && items[j].key == items[i].key) ++j;
        // After the sort, the first item of a group is its nearest, and its distance stands for
        // the whole group.
        for (size_t k = i; k < j; ++k) items[k].groupDist = items[i].dist;
        i = j;
    }
    // For group A at distances 5 and 9 and group B at 2 and 30 the result is B2, B30, A5, A9. The
    // sort must be stable, or groups would lose their inner order, and groups at the same distance
    // would mix.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.groupDist < b.groupDist; });
    DrawGroups(items, cam, viewProj);
    // Hands the solid objects to the software renderer's threads now, so they draw them
    // while this thread still sets up the shadows, the sky and the interface.
    glFlush();
    DrawShadows(cam, viewProj);
    if (drawSky) DrawSky(viewProj);
    if (!transparent.empty()) {
        // Farthest first, because blending needs what lies behind to be drawn already. DrawGroups
        // then batches only neighbours of the same material.
        std::sort(transparent.begin(), transparent.end(),
                  [](const Item& a, const Item& b) { return a.dist > b.dist; });
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Transparent objects are hidden by solid ones but write no depth, so they do not cut out
        // others drawn after them.
        glDepthMask(GL_FALSE);
        DrawGroups(transparent, cam, viewProj);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    DrawParticles(cam, viewProj);
}

// Draws the interface's draw list over the finished picture, batch by batch in list order. Nothing
// happens without an overlay or with an empty list.
void GlRenderer::Impl::DrawUi(int w, int h) {
    const auto* overlay = Engine::Get().GetSystem<UiOverlay>();
    const DrawList* dl = overlay ? overlay->Overlay() : nullptr;
    if (!dl || dl->batches.empty() || dl->vertices.empty()) return;
    // The list comes from the interface layer; still, never let a bad index reach the GPU.
    uint32_t maxIndex = 0;
    // One pass over all indices covers every batch, as batches are ranges of this same list.
    for (uint32_t i : dl->indices) maxIndex = std::max(maxIndex, i);
    if (maxIndex >= dl->vertices.size()) {
        Log::Get().error("interface draw list has an index past its vertices; not drawn");
        return;
    }
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Unlike in the scene passes, the alpha is accumulated as well, so covered areas become more
    // opaque in the target.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui.id);
    glUniform2f(ui.U("uScreen"), float(w), float(h));
    glBindVertexArray(uiVao);
    Stream(GL_ARRAY_BUFFER, dl->vertices.size() * sizeof(UiVertex), dl->vertices.data());
    UiLayout();
    Stream(GL_ELEMENT_ARRAY_BUFFER, dl->indices.size() * sizeof(uint32_t), dl->indices.data());
    glActiveTexture(GL_TEXTURE0);
    for (const UiBatch& b : dl->batches) {
        // The sum is done in size_t, since two large 32-bit values could wrap around and pass the
        // test.
        if (b.indexCount == 0 || size_t(b.firstIndex) + b.indexCount > dl->indices.size()) continue;
        // A negative clip width means no clipping. A width of zero or a height of zero or less
        // leaves nothing to see, and glScissor would reject a negative height.
        if (b.clip.z >= 0) {
            if (b.clip.z == 0 || b.clip.w <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x, b.clip.y, b.clip.z, b.clip.w);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture, true));
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(size_t(b.firstIndex) * sizeof(uint32_t)));
        ++stats->drawCalls;
    }
    // A scissor box left on would limit the clears of the next frame. The depth test stays off
    // here; DrawCamera turns it on again.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Frees cached GL objects. Meshes go by idle time alone, pictures by idle time or when their owner
// is gone, and render targets only when the owner is gone, since their content could not be
// rebuilt from CPU data. It must not run while a list of runs still points at meshes.
void GlRenderer::Impl::Evict() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > kEvictAfterFrames || it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = targets.begin(); it != targets.end();) {
        if (it->second.owner.expired()) {
            FreeTarget(it->second);
            it = targets.erase(it);
        } else {
            ++it;
        }
    }
}

// Reads a frame buffer's colour into a CPU image with the top row first. It waits for the GPU to
// finish the drawing, and leaves the read binding on the window.
CpuImage GlRenderer::Impl::Read(GLuint fbo, int w, int h) {
    CpuImage img(w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> rows(img.rgba.size());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; CpuImage rows at the top.
    size_t stride = size_t(w) * 4;
    // With h = 3, image row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&img.rgba[size_t(y) * stride], &rows[size_t(h - 1 - y) * stride], stride);
    // Follows the frame number, so reads of different frames carry different versions, and
    // TextureFor can tell them apart.
    img.version = uint64_t(frame) + 1;
    return img;
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {
    impl_->stats = &stats_;
}
// The counters live in the renderer object itself, so the moved Impl must point at the new
// object's, not at those of the one left behind.
GlRenderer::GlRenderer(GlRenderer&& o) noexcept : Renderer(o), impl_(std::move(o.impl_)) {
    if (impl_) impl_->stats = &stats_;
}

GlRenderer::~GlRenderer() {
    // Without the context the objects are gone already.
    if (impl_ && SDL_GL_GetCurrentContext()) impl_->Destroy();
}

// Returns an empty string on success, else a message. Checks for the context first, because the GL
// calls below need one.
std::string GlRenderer::Init() {
    if (!SDL_GL_GetCurrentContext()) return "no current GL context";
    return impl_->Init();
}

// Draws all cameras and the interface once, with screenFbo in the place of the window. Render and
// ReadPixels share it, so both give the same picture.
void GlRenderer::Impl::DrawFrame(GLuint screenFbo, int w, int h) {
    // Cameras into textures first (their pictures may show on screen), then by depth.
    std::vector<Camera*> cams(Camera::All().begin(), Camera::All().end());
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) {
        // Texture cameras come before screen cameras whatever their depth; within each kind a
        // lower depth is drawn first, and equal depths keep the order of the list.
        if (bool(a->targetTexture) != bool(b->targetTexture)) return bool(a->targetTexture);
        return a->depth < b->depth;
    });
    bool screenDrawn = false;
    for (Camera* cam : cams) {
        if (cam->targetTexture) {
            auto& t = targets[cam->targetTexture.get()];
            // The map is keyed by address. When a new RenderTexture has taken the address of a
            // freed one, the old picture must not show through, so the target is dropped and
            // rebuilt.
            if (t.owner.lock() != cam->targetTexture) {
                FreeTarget(t);
                t.owner = cam->targetTexture;
            }
            t.lastUsed = frame;
            SetupTarget(t, cam->targetTexture->width(), cam->targetTexture->height());
            // Bound in any case, because SetupTarget returns without binding when the size is
            // unchanged.
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            DrawCamera(*cam, t.w, t.h);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
            // The first screen camera may not clear the colour itself, and the buffer's content
            // from earlier is undefined. It starts from black instead; later cameras keep what has
            // been drawn under them.
            if (!screenDrawn && (cam->clearFlags == Camera::ClearFlags::DepthOnly ||
                                 cam->clearFlags == Camera::ClearFlags::Nothing)) {
                glViewport(0, 0, w, h);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            screenDrawn = true;
            DrawCamera(*cam, w, h);
        }
    }
    // The last camera may have drawn into a texture, and the interface belongs on the screen.
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    if (!screenDrawn) {
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    DrawUi(w, h);
}

// Draws one frame into the window. The counters, the frame number and the stream set are prepared
// first, since all drawing below uses them.
void GlRenderer::Render() {
    Impl& r = *impl_;
    stats_ = {};
    ++r.frame;
    // Frames 7, 8, 9 and 10 use sets 1, 2, 0 and 1, so a set comes round again after three frames.
    r.streamSet = int(r.frame % 3);
    r.streamUsed = 0;
    // Straight into the window: a copy from a frame buffer of our own would cost a
    // software renderer a full-screen pass every frame. Read-backs draw again instead.
    r.DrawFrame(0, std::max(1, Screen::width), std::max(1, Screen::height));
    // At this step, an object unused for more than 120 frames is freed by its 180th idle frame at
    // the latest.
    if (r.frame % 60 == 0) r.Evict();
    // The error flag is read, and so cleared, in every frame, but a warning is written only in the
    // first 599.
    if (GLenum e = glGetError(); e != GL_NO_ERROR && r.frame < 600)
        Log::Get().warn("GL error {:#x} in frame {}", e, r.frame);
}

void GlRenderer::Finish() {
    glFinish();
}

CpuImage GlRenderer::ReadPixels() {
    // The window's buffer is not readable once shown, so the last frame is drawn again,
    // unchanged, into a buffer of our own. Nothing moves between the two: the scene only
    // changes in the frame's updates.
    Impl& r = *impl_;
    int w = std::max(1, Screen::width), h = std::max(1, Screen::height);
    // The second drawing counts draws and objects again, so the frame's own figures are kept and
    // put back.
    Stats saved = stats_;
    r.SetupTarget(r.screen, w, h);
    // Does not reset streamUsed, so the repeat takes further buffers of the same set and leaves
    // those of the window's frame untouched.
    r.DrawFrame(r.screen.fbo, w, h);
    stats_ = saved;
    CpuImage img = r.Read(r.screen.fbo, w, h);
    // DrawFrame leaves the read-back target bound for drawing, and Read resets only the read
    // binding. Without this, later drawing would miss the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return img;
}

CpuImage GlRenderer::ReadTexture(const RenderTexture& texture) {
    Impl& r = *impl_;
    // A texture no camera has drawn yet, or an entry left by a freed one at the same address, has
    // no picture of its own; the caller then gets a plain one in the placeholder colour.
    auto it = r.targets.find(&texture);
    if (it == r.targets.end() || !it->second.fbo || it->second.owner.lock().get() != &texture)
        return PlainPicture(texture.width(), texture.height(), texture.placeholderColor());
    return r.Read(it->second.fbo, it->second.w, it->second.h);
}

}  // namespace zarvel::platform
