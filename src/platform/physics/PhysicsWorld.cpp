#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/data/MeshData.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace zarvel::platform {
namespace {

// The first world constructed claims this and holds it until it is destroyed; a second world
// leaves it alone.
PhysicsWorld* gCurrent = nullptr;

// Bullet cannot cast infinite rays; nothing in a run is this far away.
constexpr float kMaxRayLength = 1e5f;
// Shapes thinner than this are padded, Bullet misbehaves on flat boxes.
constexpr float kMinHalfExtent = 1e-3f;
// Upper limit for a box's margin; BuildShape goes lower for thin boxes.
constexpr float kDefaultMargin = 0.04f;
// Sub-millimetre drift between a body's pose and its children is float noise, not a move.
constexpr float kPoseEpsilon = 1e-5f;
// Meshes beyond this are refused rather than stalling the game on a BVH build.
constexpr size_t kMaxMeshTriangles = 1u << 21;
// The whole track moves every step. Broadphase boxes this much fatter (plus a share of
// their size along the motion) are re-inserted every few steps instead of every step.
constexpr float kBroadphaseMargin = 2.0f;
constexpr float kPrediction = 1.0f;

// Stored as the Bullet user index, this tells ColliderOf what the user pointer refers to: a
// ColliderRec for a standalone object, a BodyRec for a body.
enum ObjectKind : int { kStandaloneObject = 1, kBodyObject = 2 };

btVector3 Bt(const Vec3& v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
// Bullet's constructor takes x, y, z, w while Quat takes w first. Mixing up the orders compiles
// and gives a wrong rotation.
btQuaternion Bt(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

struct Pose {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};  // signed; negative x for a mirrored object
};

// Column lengths give the scale and the normalized columns the rotation. A mirrored matrix has a
// negative determinant, which no quaternion can express, so the flip moves into scale.x: columns
// (-2,0,0), (0,1,0), (0,0,1) give lengths 2, 1, 1, then a scale of (-2,1,1) with no rotation.
Pose WorldPose(const Transform& t) {
    const Mat4& m = t.localToWorldMatrix();
    Pose p;
    p.pos = Vec3(m[3]);
    Vec3 c[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    glm::mat3 r;
    for (int i = 0; i < 3; ++i) {
        float len = glm::length(c[i]);
        p.scale[i] = len;
        // A column shrunk to nothing has no direction, so the plain axis stands in and the
        // division cannot produce NaN.
        r[i] = len > 1e-12f ? c[i] / len : axes[i];
    }
    if (glm::determinant(r) < 0) {
        p.scale.x = -p.scale.x;
        r[0] = -r[0];
    }
    p.rot = glm::normalize(glm::quat_cast(r));
    return p;
}

// The center is in the collider's local units, so it is scaled, then rotated, then moved. A center
// of (1,0,0) at scale 2, unrotated, on an object at (5,0,0) lands at (7,0,0).
btTransform ShapeTransform(const Pose& p, const Vec3& center) {
    return btTransform(Bt(p.rot), Bt(p.pos + p.rot * (center * p.scale)));
}

// The pose of a shape straight from the world matrix, without a quaternion on the way:
// the moving track pushes hundreds of these every step. absScale receives the scale.
btTransform ShapeTransform(const Mat4& m, const Vec3& center, Vec3& absScale) {
    Vec3 c[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        float len = glm::length(c[i]);
        absScale[i] = len;
        c[i] = len > 1e-12f ? c[i] / len : axes[i];
    }
    // The triple product is the determinant. A mirrored basis gets its x axis flipped, as in
    // WorldPose, because Bullet expects a pure rotation here.
    if (glm::dot(c[0], glm::cross(c[1], c[2])) < 0) c[0] = -c[0];
    // The full matrix still carries scale and mirroring, so the center lands on the correct side
    // even when the basis was flipped.
    Vec3 origin = Vec3(m * Vec4(center, 1));
    // btMatrix3x3 takes its elements row by row while c holds columns, so the x parts of the three
    // columns come first.
    btMatrix3x3 basis(c[0].x, c[1].x, c[2].x, c[0].y, c[1].y, c[2].y, c[0].z, c[1].z, c[2].z);
    return btTransform(basis, Bt(origin));
}

bool NearlyEqual(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > kPoseEpsilon * kPoseEpsilon) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    return std::abs(std::abs(qa.dot(qb)) - 1) < kPoseEpsilon;
}

bool NearlyEqual(const Vec3& a, const Vec3& b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(kPoseEpsilon)));
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Triangles of a MeshData in Bullet's own storage: the source may be freed or edited.
struct MeshShape {
    btTriangleMesh triangles{true, false};
    // Points into triangles, so both live in one struct. Being declared second, it is destroyed
    // first.
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// Copies a mesh into Bullet form, or returns null with an error logged. The index list and the
// range of its entries are checked before anything is built, so 7 indices or an index equal to the
// number of positions refuse the whole mesh. Single triangles that are not finite or have no area
// are dropped quietly, and the mesh fails only if none remain.
std::shared_ptr<MeshShape> BuildMeshShape(const MeshData& mesh) {
    const auto& idx = mesh.indices;
    const auto& pos = mesh.positions;
    if (idx.empty() || idx.size() % 3 != 0 || idx.size() / 3 > kMaxMeshTriangles) {
        Log::Get().error("mesh collider '{}': {} indices is not a usable triangle list", mesh.name,
                         idx.size());
        return nullptr;
    }
    for (uint32_t i : idx)
        if (i >= pos.size()) {
            Log::Get().error("mesh collider '{}': index {} out of range ({} positions)", mesh.name,
                             i, pos.size());
            return nullptr;
        }
    auto out = std::make_shared<MeshShape>();
    int kept = 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 &a = pos[idx[t]], &b = pos[idx[t + 1]], &c = pos[idx[t + 2]];
        if (!Finite(a) || !Finite(b) || !Finite(c)) continue;
        // The cross product's length is twice the area, so repeated corners and corners on one
        // line are caught here.
        if (glm::length(glm::cross(b - a, c - a)) < 1e-12f) continue;  // degenerate
        out->triangles.addTriangle(Bt(a), Bt(b), Bt(c), false);
        ++kept;
    }
    if (kept == 0) {
        Log::Get().error("mesh collider '{}': no triangle with an area", mesh.name);
        return nullptr;
    }
    // The tree is built right here from the triangles added so far, so this has to follow the
    // loop.
    out->bvh = std::make_unique<btBvhTriangleMeshShape>(&out->triangles, true, true);
    return out;
}

}  // namespace

struct BodyRec;

// The world's side of one collider. At most one of body and object is set; neither is while the
// collider has no usable shape. Collider::record_, the children lists and Bullet's user pointers
// all hold its raw address, so it sits behind a unique_ptr and stays put when the list is
// reordered.
struct ColliderRec {
    Collider* collider = nullptr;
    BodyRec* body = nullptr;  // set when a solid child of a body's compound
    int childIndex = -1;
    std::unique_ptr<btCollisionObject> object;  // set when standing alone
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<MeshShape> mesh;
    ColliderShape desc;
    // The collider's shapeVersion_ when desc was read; a difference means desc and shape are out
    // of date.
    uint32_t shapeVersion = 0;
    Vec3 builtScale{0};  // absolute world scale the shape was built for
    btTransform childLocal = btTransform::getIdentity();
    // The transform's change stamp when it was last handled. An equal stamp lets a step skip the
    // collider without touching its matrix.
    uint64_t stamp = 0;
    Transform* parent = nullptr;
    int layer = 0;
    bool trigger = false;
    int group = 0, mask = 0;
    // Index of this record in Impl::colliders, so that removal needs no search. Whoever reorders
    // the list must update it.
    size_t slot = 0;
};

// The world's side of one rigidbody. The Bullet body points at the compound, and the compound at
// shapes owned by the children's records, so children are unplaced before this record is freed.
struct BodyRec {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> children;  // index = compound child index
    // The transform's stamp after the world last wrote or read it. PushBodies treats a different
    // one as a move, unless it equals interpStamp.
    uint64_t stamp = 0;
    // The stamp left by AfterUpdate's smoothing, or zero. A transform that still carries it holds
    // a display pose and not a move by game code.
    uint64_t interpStamp = 0;
    // Poses of the last two simulated states. AfterUpdate blends from prev to cur, and undoing the
    // smoothing restores cur.
    Pose prev, cur;
    bool kinematic = false;
    int group = 0, mask = 0;
    size_t slot = 0;
};

namespace {

// Pairs form where the layers may collide and at least one side moves with a body.
struct PairFilter : btOverlapFilterCallback {
    // Each side's group must appear in the other's mask. User index 2 is 1 for bodies and for
    // triggers riding on one and 0 for other standalone objects, so two pieces of static scenery
    // never form a pair, however often they move.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        return o0->getUserIndex2() || o1->getUserIndex2();
    }
};

// Callbacks run in the order the colliders joined the world, so that a replayed run
// hears its contacts in the same order every time (addresses differ from run to run).
bool Before(const Collider* x, const Collider* y);

// One Bullet contact point put in pair order, with a the collider that joined first. order is its
// place in the list as read and settles ties, because std::sort does not keep equal elements in
// order.
struct RawPoint {
    Collider* a;
    Collider* b;
    btVector3 onA, onB, normalOnB;  // normal points from b towards a
    float distance;
    uint32_t order;
};

// Two colliders that touch in one step. With a as the earlier one, a pair has a single key
// whichever way round Bullet lists it. first and count refer to points that the next
// CollectContacts clears, so they are not used once the pair is a step old.
struct Pair {
    Collider* a;
    Collider* b;
    bool trigger;
    uint32_t first, count;  // into the raw points of this step
    bool operator<(const Pair& o) const { return a != o.a ? Before(a, o.a) : Before(b, o.b); }
    bool SameKey(const Pair& o) const { return a == o.a && b == o.b; }
};

// Checks a ray and splits it into a unit direction and a length. NaN, a zero direction and a
// distance of zero or less are refused; an infinite distance passes and is cut to kMaxRayLength.
// Direction (0,0,-2) with distance 10 gives (0,0,-1) and 10, so distance is in world units and not
// in multiples of the direction.
bool RayInput(const Vec3& origin, const Vec3& direction, float maxDistance, Vec3& dir,
              float& length) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance <= 0)
        return false;
    float len = glm::length(direction);
    if (len < 1e-12f) return false;
    dir = direction / len;
    length = std::min(maxDistance, kMaxRayLength);
    return true;
}

// The last word on each collider a query finds. A body's broadphase group is the union of its
// children's layers, so the collider's own layer is tested here. The enabled state is read live,
// which hides a collider disabled since the last step.
bool Accept(const Collider* c, uint32_t mask, QueryTriggers triggers) {
    if (!c || !c->isActiveAndEnabled()) return false;
    if (triggers == QueryTriggers::Ignore && c->isTrigger()) return false;
    return (mask >> (c->gameObject()->layer() & 31)) & 1u;
}

// A callback to deliver. Events are copies of the pairs, so pairs erased while callbacks run do
// not disturb the list being delivered.
struct Event {
    Collider* a;
    Collider* b;
    bool trigger;
    bool enter;
    uint32_t first, count;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, some 4 MB
// written at start-up; a street has a few hundred pairs at most, and past its pool Bullet
// takes what it needs from the heap.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    // Built meshes, shared by colliders that use the same data. Both pointers are weak, so an
    // entry keeps neither the source nor the shape alive, and the source pointer also tells a
    // freed mesh from a new one at the same address.
    std::unordered_map<const MeshData*,
                       std::pair<std::weak_ptr<const MeshData>, std::weak_ptr<MeshShape>>>
        meshCache;

    // Bit j of row i is set when layers i and j collide. SetLayerCollision writes both halves,
    // which keeps the matrix symmetric.
    uint32_t layerMatrix[32];
    // Raised when the matrix changes. The next FixedStep then refreshes the filters once, however
    // many changes came before it.
    bool filtersDirty = false;
    Vec3 gravity{0, -9.81f, 0};

    // Reused every step so that stepping allocates nothing once warm.
    std::vector<RawPoint> points;
    // Touching pairs, both lists sorted by join order as Diff requires. Diff swaps them at its
    // end, so from then on previous holds the newest step.
    std::vector<Pair> current, previous;
    std::vector<Event> events;
    // Children whose parent changed, set aside during PushBodies.
    std::vector<ColliderRec*> moving;
    Collision scratch;
    // The last join number handed out. Numbers start at 1, since 0 in a collider means it has none
    // yet.
    uint64_t joined = 0;

    Impl() {
        for (auto& row : layerMatrix) row = 0xffffffffu;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        // Bullet otherwise refreshes the bounds of every object in each step. With this off it
        // passes over inactive ones, which is what makes the sleeping state set in PushColliders
        // save time.
        world.setForceUpdateAllAabbs(false);
        broadphase.setVelocityPrediction(kPrediction);
        // A Bullet global, so it affects dynamic broadphase trees throughout the process and not
        // just this world's.
        gDbvtMargin = kBroadphaseMargin;
        world.setGravity(Bt(gravity));
    }

    // Takes the objects out of the world while they still exist, since the records are destroyed
    // before the world is. Clearing the back pointers lets components that outlive the world see
    // that they have no record.
    ~Impl() {
        for (auto& b : bodies) {
            world.removeRigidBody(b->body.get());
            b->rb->record_ = nullptr;
        }
        for (auto& r : colliders) {
            if (r->object) world.removeCollisionObject(r->object.get());
            r->collider->record_ = nullptr;
            r->collider->attached_ = nullptr;
        }
    }

    static ColliderRec* Rec(const Collider* c) { return static_cast<ColliderRec*>(c->record_); }
    static BodyRec* Rec(const Rigidbody* rb) { return static_cast<BodyRec*>(rb->record_); }

    // The union of the matrix rows of the given layers. A body with children on layers 3 and 5,
    // where only 5 collides with 8, thus pairs with layer 8 as a whole; CollectContacts looks at
    // the real layers of each point.
    uint32_t MaskFor(uint32_t layers) const {
        uint32_t m = 0;
        for (int i = 0; i < 32; ++i)
            if (layers & (1u << i)) m |= layerMatrix[i];
        return m;
    }

    // The collider of a Bullet object; for a body, index is the compound child.
    static Collider* ColliderOf(const btCollisionObject* o, int index) {
        if (o->getUserIndex() == kStandaloneObject)
            return static_cast<ColliderRec*>(o->getUserPointer())->collider;
        if (o->getUserIndex() == kBodyObject) {
            auto* b = static_cast<BodyRec*>(o->getUserPointer());
            if (index >= 0 && size_t(index) < b->children.size())
                return b->children[size_t(index)]->collider;
            // Without a usable index a lone child is the only possible answer. With several
            // children the result is null, which the callers skip.
            if (b->children.size() == 1) return b->children[0]->collider;
        }
        return nullptr;
    }

    // The nearest live body on the collider's object or an ancestor.
    static Rigidbody* FindBody(const Collider* c) {
        // The search starts on the collider's own object and goes up. Bodies without a record are
        // passed over, so while RemoveBody runs, a child finds the next body above or none.
        for (Transform* t = &c->transform(); t; t = t->parent())
            for (auto& comp : t->gameObject()->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_) return rb;
        return nullptr;
    }

    // ---- shapes

    std::shared_ptr<MeshShape> MeshFor(const std::shared_ptr<const MeshData>& mesh) {
        auto& slot = meshCache[mesh.get()];
        auto owner = slot.first.lock();
        // Equality with the locked owner proves that the entry belongs to this very mesh. A failed
        // build leaves an empty shape pointer, so a later request builds again and logs its error
        // again.
        if (owner == mesh)
            if (auto shape = slot.second.lock()) return shape;
        auto shape = BuildMeshShape(*mesh);
        slot = {mesh, shape};
        return shape;
    }

    // A Bullet shape for the collider at the given world scale; null when it has none.
    std::unique_ptr<btCollisionShape> BuildShape(ColliderRec& r, const Vec3& signedScale) {
        Vec3 s = glm::abs(signedScale);
        const ColliderShape& d = r.desc;
        std::unique_ptr<btCollisionShape> shape;
        switch (d.kind) {
            case ColliderShape::Kind::Box: {
                // size is the full extent: a size of 2 at scale 3 gives a half extent of 3.
                Vec3 half = glm::max(glm::abs(d.size) * s * 0.5f, Vec3(kMinHalfExtent));
                auto box = std::make_unique<btBoxShape>(Bt(half));
                float smallest = std::min({half.x, half.y, half.z});
                // The margin must stay small against a thin box: a half extent of 0.05 gets 0.01
                // in place of 0.04. setMargin corrects the stored dimensions, so the outer size
                // stays the same.
                box->setMargin(std::min(kDefaultMargin, smallest * 0.2f));
                shape = std::move(box);
                break;
            }
            case ColliderShape::Kind::Sphere: {
                // A Bullet sphere cannot become an ellipsoid, so the largest scale decides: radius
                // 0.5 at scale (1,4,2) gives 2.
                float r0 = std::max(std::abs(d.radius) * std::max({s.x, s.y, s.z}), kMinHalfExtent);
                shape = std::make_unique<btSphereShape>(r0);
                break;
            }
            case ColliderShape::Kind::Capsule: {
                // The radius follows the larger of the two crosswise scales and the height the
                // lengthwise one. Bullet wants the distance between the cap centers: radius 0.5
                // and height 2 at scale 1 give a segment of 1. A height under twice the radius is
                // raised to that, leaving a segment of 0, which is a sphere.
                int axis = std::clamp(d.direction, 0, 2);
                float across = 0;
                for (int i = 0; i < 3; ++i)
                    if (i != axis) across = std::max(across, s[i]);
                float radius = std::max(std::abs(d.radius) * across, kMinHalfExtent);
                float height = std::max(std::abs(d.height) * s[axis], 2 * radius);
                float segment = height - 2 * radius;
                if (axis == 0)
                    shape = std::make_unique<btCapsuleShapeX>(radius, segment);
                else if (axis == 2)
                    shape = std::make_unique<btCapsuleShapeZ>(radius, segment);
                else
                    shape = std::make_unique<btCapsuleShape>(radius, segment);
                break;
            }
            case ColliderShape::Kind::Mesh: {
                // The mesh held so far keeps its cache entry alive: a rescale reuses the BVH.
                auto mesh = d.mesh ? MeshFor(d.mesh) : nullptr;
                if (!mesh) return nullptr;
                // Wraps the shared tree with this collider's scale, so copies at different sizes
                // need one BVH. The scale is held above zero because the wrapper works with its
                // inverse.
                shape = std::make_unique<btScaledBvhTriangleMeshShape>(
                    mesh->bvh.get(), Bt(glm::max(s, Vec3(1e-6f))));
                // The scaled shape has just a raw pointer to the BVH; this reference is what keeps
                // it alive.
                r.mesh = std::move(mesh);
                break;
            }
        }
        return shape;
    }

    // ---- standalone collision objects

    void AddObject(ColliderRec& r) {
        // A standalone object has one bit as its group: layer 5 becomes 32. Masking with 31 keeps
        // the shift within the word.
        uint32_t layerBit = 1u << (r.layer & 31);
        r.group = int(layerBit);
        r.mask = int(MaskFor(layerBit));
        world.addCollisionObject(r.object.get(), r.group, r.mask);
    }

    // Gives a collider its own Bullet object. It is kinematic because PushColliders moves it by
    // hand, and a trigger also reports contacts without pushing. If no shape can be built, object
    // stays null and the record waits for a new shape version.
    void MakeStandalone(ColliderRec& r, Rigidbody* body) {
        Pose p = WorldPose(r.collider->transform());
        r.builtScale = glm::abs(p.scale);
        r.shape = BuildShape(r, p.scale);
        if (!r.shape) return;
        r.object = std::make_unique<btCollisionObject>();
        r.object->setCollisionShape(r.shape.get());
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        r.object->setCollisionFlags(flags);
        r.object->setWorldTransform(ShapeTransform(p, r.desc.center));
        r.object->setUserIndex(kStandaloneObject);
        r.object->setUserPointer(&r);
        // A trigger riding on a body pairs like the body does.
        r.object->setUserIndex2(body ? 1 : 0);
        AddObject(r);
    }

    // ---- bodies

    void ApplySettings(BodyRec& b) {
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        bool wasInWorld = body.isInWorld();
        bool modeChanged = b.kinematic != rb.isKinematic_;
        // Bullet decides by its flags how to file a body when it is added, so a change of mode
        // takes the body out here and puts it back, under the same filters, once the flags are
        // set.
        if (modeChanged && wasInWorld) world.removeRigidBody(&body);
        b.kinematic = rb.isKinematic_;
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (b.kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setMassProps(0, btVector3(0, 0, 0));
            // A kinematic body is kept awake, so that its moves reach what it touches.
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            btVector3 inertia(0, 0, 0);
            // An empty compound has no extent to compute from. The inertia then stays zero, which
            // Bullet takes as a body that torque cannot turn.
            if (b.compound->getNumChildShapes() > 0)
                b.compound->calculateLocalInertia(rb.mass_, inertia);
            body.setMassProps(rb.mass_, inertia);
            if (body.getActivationState() == DISABLE_DEACTIVATION)
                body.forceActivationState(ACTIVE_TAG);
        }
        // setMassProps changes Bullet's static flag according to the mass. Writing back the flags
        // read before it keeps a kinematic body, whose mass is zero here, from being marked static
        // as well.
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        body.setDamping(rb.drag_, rb.angularDrag_);
        body.setAngularFactor(rb.freezeRotation_ ? 0.f : 1.f);
        if (modeChanged && wasInWorld) world.addRigidBody(&body, b.group, b.mask);
        // Bullet stores gravity as a force, already multiplied by the mass, so it is set anew
        // after a mass change: at -9.81, a mass of 2 needs -19.62.
        ApplyGravity(b);
    }

    // The flag stops Bullet from putting the world's gravity back on when the body is added or the
    // world's value changes. Setting zero as well removes the gravity the body already has.
    void ApplyGravity(BodyRec& b) {
        btRigidBody& body = *b.body;
        if (b.rb->useGravity_) {
            body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(Bt(gravity));
        } else {
            body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body.setGravity(btVector3(0, 0, 0));
        }
    }

    // Rebuilds the compound from the children; keeps the body in the world.
    void RebuildCompound(BodyRec& b) {
        // Emptied from the end and refilled in list order, so a child's place in children is also
        // its compound index. ColliderOf depends on that to name the collider in a contact.
        btCompoundShape& cs = *b.compound;
        while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
        uint32_t layers = 0;
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& c = *b.children[i];
            c.childIndex = int(i);
            cs.addChildShape(c.childLocal, c.shape.get());
            layers |= 1u << (c.layer & 31);
        }
        // Removing children does not shrink the bounds, so they are computed again from those
        // present.
        cs.recalculateLocalAabb();
        ApplySettings(b);
        RefreshBodyFilter(b, layers);
        if (b.body->isInWorld()) {
            // The pairs cache contact data made for the old children. Dropping it makes Bullet
            // start afresh with the new ones.
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(),
                                                                      &dispatcher);
            world.updateSingleAabb(b.body.get());
        }
    }

    // Bullet takes a body's filters when it is added, so a change means taking it out and adding
    // it again. This is also the first add: AddBody passes no layers, which equals the initial
    // group and mask of 0, but the body is not in the world yet, so the early return does not
    // apply.
    void RefreshBodyFilter(BodyRec& b, uint32_t layers) {
        int group = int(layers), mask = int(MaskFor(layers));
        if (group == b.group && mask == b.mask && b.body->isInWorld()) return;
        b.group = group;
        b.mask = mask;
        if (b.body->isInWorld()) world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), b.group, b.mask);
        ApplyGravity(b);
    }

    // Writes the collider's pose relative to the body and tells whether it differs from the stored
    // one. A body at (10,0,0) with a collider at (10,1,0), both unrotated, gives (0,1,0). Callers
    // that pass childLocal itself as out compare it with itself, so they ignore the result.
    static bool ChildLocal(const Pose& bodyPose, ColliderRec& c, btTransform& out) {
        Pose p = WorldPose(c.collider->transform());
        btTransform world = ShapeTransform(p, c.desc.center);
        btTransform bodyX(Bt(bodyPose.rot), Bt(bodyPose.pos));
        out = bodyX.inverse() * world;
        return !NearlyEqual(out, c.childLocal);
    }

    // ---- placing colliders

    void Place(ColliderRec& r) {
        Collider* c = r.collider;
        r.desc = c->shape();
        r.shapeVersion = c->shapeVersion_;
        r.trigger = c->isTrigger_;
        r.layer = c->gameObject()->layer();
        r.parent = c->transform().parent();
        r.stamp = c->transform().changeStamp();
        // A mesh is static whatever carries it.
        Rigidbody* rb = r.desc.kind == ColliderShape::Kind::Mesh ? nullptr : FindBody(c);
        // Set for triggers riding on a body too, although they stand alone. CollectContacts and
        // RemoveBody recognize riders by it.
        c->attached_ = rb;
        if (rb && !r.trigger) {
            BodyRec& b = *Rec(rb);
            Pose p = WorldPose(c->transform());
            r.builtScale = glm::abs(p.scale);
            r.shape = BuildShape(r, p.scale);
            // With neither body nor object set, the collider touches nothing until PushColliders
            // sees a new shape version.
            if (!r.shape) return;
            ChildLocal(WorldPose(rb->transform()), r, r.childLocal);
            r.body = &b;
            b.children.push_back(&r);
            RebuildCompound(b);
        } else {
            MakeStandalone(r, rb);
        }
    }

    // Undoes Place in either form. Compound and object let go of the shape before it is freed, and
    // the shape goes before the mesh it points into. The record and record_ remain, so that Place
    // can follow.
    void Unplace(ColliderRec& r) {
        if (r.body) {
            BodyRec& b = *r.body;
            std::erase(b.children, &r);
            r.body = nullptr;
            r.childIndex = -1;
            RebuildCompound(b);  // before the shape goes
        }
        if (r.object) {
            world.removeCollisionObject(r.object.get());
            r.object.reset();
        }
        r.shape.reset();
        r.mesh.reset();
        r.collider->attached_ = nullptr;
    }

    void Replace(ColliderRec& r) {
        Unplace(r);
        Place(r);
    }

    // Colliders under a body that came or went find their new owner.
    void RehomeUnder(Rigidbody* rb) {
        // This also reaches colliders under a nested body. Placing them again is harmless to their
        // owner, because FindBody gives them to the nearer body.
        std::vector<Collider*> list = rb->gameObject()->GetComponentsInChildren<Collider>();
        for (Collider* c : list)
            if (auto* r = Rec(c)) Replace(*r);
    }

    // ---- per step

    void PushColliders(int& moved) {
        for (auto& up : colliders) {
            ColliderRec& r = *up;
            if (r.body) continue;  // with its body below
            Collider* c = r.collider;
            Transform& t = c->transform();
            // A new parent can mean another body and a new layer other filters. Both are settled
            // when placing, so the collider is placed again from scratch.
            if (t.parent() != r.parent || c->gameObject()->layer() != r.layer) {
                Replace(r);
                ++moved;
                if (r.object) r.object->setActivationState(ACTIVE_TAG);
                continue;
            }
            if (!r.object) {
                // A collider without geometry (empty or refused mesh) waits for a new one.
                if (c->shapeVersion_ != r.shapeVersion) Replace(r);
                continue;
            }
            uint64_t stamp = t.changeStamp();
            if (stamp == r.stamp && c->shapeVersion_ == r.shapeVersion) {
                // Unmoved static colliders sleep: Bullet skips their bounds and pairs.
                if (r.object->getActivationState() != ISLAND_SLEEPING)
                    r.object->setActivationState(ISLAND_SLEEPING);
                continue;
            }
            // Recorded before the check below, so a broken transform is examined once and then
            // rests until it changes again.
            r.stamp = stamp;
            // A broken transform (NaN, infinity) would make Bullet drop the object for good;
            // the collider keeps its last good pose instead.
            if (!Finite(Vec3(t.localToWorldMatrix()[3]))) continue;
            Vec3 scale;
            btTransform x = ShapeTransform(t.localToWorldMatrix(), r.desc.center, scale);
            if (c->shapeVersion_ != r.shapeVersion) {
                r.shapeVersion = c->shapeVersion_;
                r.desc = c->shape();
                // Real scales are not negative, so -1 matches none and forces the rebuild below.
                // The pose is computed a second time because the new description may have another
                // center.
                r.builtScale = Vec3(-1);
                x = ShapeTransform(t.localToWorldMatrix(), r.desc.center, scale);
            }
            if (!NearlyEqual(scale, r.builtScale)) {
                Pose p = WorldPose(t);
                r.builtScale = scale;
                auto shape = BuildShape(r, p.scale);
                if (!shape) {
                    Unplace(r);
                    continue;
                }
                // The object switches to the new shape before the swap hands the old one to the
                // local variable, which frees it at the end of this block.
                r.object->setCollisionShape(shape.get());
                r.shape.swap(shape);
                // Contact data cached for the old shape does not fit the new one, so its pairs are
                // emptied.
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                    r.object->getBroadphaseHandle(), &dispatcher);
            }
            r.object->setWorldTransform(x);
            // Active for this step: Bullet refreshes its bounds, and a sleeping body it
            // moves into or away from is examined.
            r.object->setActivationState(ACTIVE_TAG);
            ++moved;
        }
    }

    // Bullet finds contacts where bodies stand before a step, and its own swept motion
    // skips compound shapes. A body that would move more than a quarter of its thinnest
    // side in one step (a runner slammed down at speed) is swept along its path first and
    // stopped where it meets something solid, so it lands on a floor instead of ending
    // the step deep inside it.
    struct SolidSweep : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        SolidSweep(const btCollisionObject* me, const btVector3& from, const btVector3& to)
            : ClosestConvexResultCallback(from, to), self(me) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // The sweep starts inside the body itself, which would otherwise be the first hit.
            // Objects without contact response, such as triggers, do not stop a body.
            if (other == self || other->hasContactResponse() == false) return false;
            return ClosestConvexResultCallback::needsCollision(proxy);
        }
    };

    void SweepFastBodies(float dt) {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            btRigidBody& body = *b.body;
            // Bullet's sweep takes one convex shape, so bodies with several children are left to
            // the plain step, as are kinematic and sleeping ones.
            if (b.kinematic || !body.isInWorld() || !body.isActive() ||
                b.compound->getNumChildShapes() != 1 || !b.compound->getChildShape(0)->isConvex())
                continue;
            const btVector3 move = body.getLinearVelocity() * dt;
            btVector3 lo, hi;
            b.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 size = hi - lo;
            // A 1 by 2 by 1 box gives 0.25. With a step of 0.02 seconds it is swept once it moves
            // faster than 12.5 units per second.
            const btScalar least = 0.25f * std::min({size.x(), size.y(), size.z()});
            if (move.length2() <= least * least) continue;
            auto* shape = static_cast<btConvexShape*>(b.compound->getChildShape(0));
            // The child may sit off the body's origin, so its own world pose is swept. Rotation is
            // left out, which makes child and body move by the same vector and lets the hit
            // fraction apply to both.
            const btTransform from = body.getWorldTransform() * b.compound->getChildTransform(0);
            btTransform to = from;
            to.setOrigin(from.getOrigin() + move);
            SolidSweep hit(&body, from.getOrigin(), to.getOrigin());
            hit.m_collisionFilterGroup = b.group;
            hit.m_collisionFilterMask = b.mask;
            world.convexSweepTest(shape, from, to, hit);
            // A fraction of 0 means the body touches at the very start. There is no way to
            // advance, so the contact is left to the solver.
            if (!hit.hasHit() || hit.m_closestHitFraction <= 0) continue;
            btTransform x = body.getWorldTransform();
            x.setOrigin(x.getOrigin() + move * hit.m_closestHitFraction);
            body.setWorldTransform(x);
            body.setInterpolationWorldTransform(x);
            // What is left of the motion into the surface is spent on the landing.
            const btVector3 n = hit.m_hitNormalWorld.safeNormalize();
            const btVector3 v = body.getLinearVelocity();
            // A velocity of (5,-20,0) onto a floor with normal (0,1,0) gives -20 into the surface
            // and leaves (5,0,0): sliding speed survives, and a body already moving away is not
            // changed.
            if (const btScalar into = v.dot(n); into < 0) body.setLinearVelocity(v - n * into);
        }
    }

    // Carries moves by game code into the simulation. For the body itself the stamp separates
    // three cases: unchanged, changed by smoothing, or moved from outside, which teleports the
    // Bullet body. Then the children are checked, since they can move, resize or change layer on
    // their own.
    void PushBodies() {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            Transform& t = b.rb->transform();
            uint64_t stamp = t.changeStamp();
            if (stamp != b.stamp) {
                if (stamp == b.interpStamp) {
                    // Our own smoothing: back to the simulated pose.
                    t.SetPosition(b.cur.pos);
                    t.SetRotation(b.cur.rot);
                } else if (Pose p = WorldPose(t); Finite(p.pos)) {
                    btTransform x(Bt(p.rot), Bt(p.pos));
                    b.body->setWorldTransform(x);
                    // Bullet works out a kinematic body's velocity from the gap between its
                    // interpolation transform and its new pose: 0.1 units in 0.02 seconds is 5
                    // units per second. Setting both would make the body seem to stand still while
                    // it pushes things.
                    if (!b.kinematic) b.body->setInterpolationWorldTransform(x);
                    world.updateSingleAabb(b.body.get());
                    // Both poses jump together, so AfterUpdate does not smooth across the
                    // teleport.
                    b.prev = b.cur = p;
                }
                // Read again, because restoring the pose above goes through the transform's
                // setters.
                b.stamp = t.changeStamp();
            }
            // Children: moves relative to the body, new sizes, layers, parents.
            bool rebuild = false, bodyPoseKnown = false;
            Pose bodyPose;
            for (ColliderRec* c : b.children) {
                Collider* col = c->collider;
                Transform& ct = col->transform();
                if (ct.parent() != c->parent) {
                    moving.push_back(c);  // may belong to another body now
                    continue;
                }
                if (col->gameObject()->layer() != c->layer) {
                    c->layer = col->gameObject()->layer();
                    rebuild = true;
                }
                uint64_t cs = ct.changeStamp();
                if (cs == c->stamp && col->shapeVersion_ == c->shapeVersion) continue;
                c->stamp = cs;
                if (col->shapeVersion_ != c->shapeVersion) {
                    c->shapeVersion = col->shapeVersion_;
                    c->desc = col->shape();
                    c->builtScale = Vec3(-1);
                }
                Pose p = WorldPose(ct);
                if (!NearlyEqual(glm::abs(p.scale), c->builtScale)) {
                    auto shape = BuildShape(*c, p.scale);
                    if (shape) {
                        c->builtScale = glm::abs(p.scale);
                        c->shape.swap(shape);
                        // The old shape must outlive the compound that points at it.
                        if (!bodyPoseKnown) bodyPose = WorldPose(t), bodyPoseKnown = true;
                        ChildLocal(bodyPose, *c, c->childLocal);
                        RebuildCompound(b);
                        continue;
                    }
                }
                // The body's pose is worked out once per body, and just when a child needs it.
                if (!bodyPoseKnown) bodyPose = WorldPose(t), bodyPoseKnown = true;
                btTransform local;
                // A child's stamp can change merely because the body moved. Its relative pose is
                // then the same within kPoseEpsilon, and the compound is left as it is.
                if (ChildLocal(bodyPose, *c, local)) {
                    c->childLocal = local;
                    b.compound->updateChildTransform(c->childIndex, local, true);
                    if (b.body->isInWorld()) world.updateSingleAabb(b.body.get());
                }
            }
            if (rebuild) RebuildCompound(b);
        }
        // Replacing edits the children lists and rebuilds compounds, so it waits until the loop
        // over them has ended.
        for (ColliderRec* c : moving) Replace(*c);
        moving.clear();
    }

    // Copies simulated poses to the transforms. Kinematic bodies are skipped because their
    // transform drives them, and sleeping ones because the step did not move them.
    void WriteBack() {
        for (auto& up : bodies) {
            BodyRec& b = *up;
            if (b.kinematic || !b.body->isActive()) continue;
            const btTransform& x = b.body->getWorldTransform();
            Transform& t = b.rb->transform();
            Pose p;
            p.pos = FromBt(x.getOrigin());
            p.rot = glm::normalize(FromBt(x.getRotation()));
            t.SetPosition(p.pos);
            t.SetRotation(p.rot);
            // Taking the stamp after the write marks this pose as the world's own. Otherwise the
            // next PushBodies would take it for a teleport.
            b.stamp = t.changeStamp();
            b.prev = b.cur;
            b.cur = p;
        }
    }

    bool LayersCollide(const Collider* a, const Collider* b) const {
        int la = a->gameObject()->layer() & 31, lb = b->gameObject()->layer() & 31;
        return (layerMatrix[la] >> lb) & 1u;
    }

    // Turns Bullet's manifolds into a sorted list of touching pairs. A manifold of a compound can
    // hold points of several children, so colliders are looked up point by point and the points
    // are grouped by collider pair afterwards.
    void CollectContacts() {
        points.clear();
        current.clear();
        int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
            int count = man->getNumContacts();
            // A manifold can exist without points, when the bounds overlap but the shapes do not
            // touch.
            if (count == 0) continue;
            const btCollisionObject* o0 = man->getBody0();
            const btCollisionObject* o1 = man->getBody1();
            for (int i = 0; i < count; ++i) {
                const btManifoldPoint& pt = man->getContactPoint(i);
                Collider* c0 = ColliderOf(o0, pt.m_index0);
                Collider* c1 = ColliderOf(o1, pt.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                // A trigger riding on a body never touches that body.
                if (c0->attached_ && c0->attached_ == c1->attached_) continue;
                // A body's compound pairs for the union of its children's layers.
                if (!LayersCollide(c0, c1)) continue;
                RawPoint rp{c0,
                            c1,
                            pt.getPositionWorldOnA(),
                            pt.getPositionWorldOnB(),
                            pt.m_normalWorldOnB,
                            pt.getDistance(),
                            uint32_t(points.size())};
                // Puts the earlier collider first. The normal is defined from b towards a, so it
                // turns around with the swap.
                if (Before(c1, c0)) {
                    std::swap(rp.a, rp.b);
                    std::swap(rp.onA, rp.onB);
                    rp.normalOnB = -rp.normalOnB;
                }
                points.push_back(rp);
            }
        }
        std::sort(points.begin(), points.end(), [](const RawPoint& x, const RawPoint& y) {
            if (x.a != y.a) return Before(x.a, y.a);
            if (x.b != y.b) return Before(x.b, y.b);
            return x.order < y.order;
        });
        // Sorting has made the points of one pair neighbours. Three points of one pair followed by
        // one of another give first 0, count 3 and then first 3, count 1.
        for (uint32_t i = 0; i < points.size();) {
            uint32_t j = i;
            while (j < points.size() && points[j].a == points[i].a && points[j].b == points[i].b)
                ++j;
            Collider* a = points[i].a;
            Collider* b = points[i].b;
            current.push_back({a, b, a->isTrigger_ || b->isTrigger_, i, j - i});
            i = j;
        }
    }

    // Does nothing for a collider without a body, or for a body that is kinematic or awake
    // already.
    void WakeBodyOf(Collider* c) {
        if (Rigidbody* rb = c->attached_)
            if (BodyRec* b = Rec(rb); b && !b->kinematic && !b->body->isActive())
                b->body->activate(true);
    }

    // Walks the two sorted lists side by side, once for enters and once for exits. With P and Q
    // before and Q and R now, R enters and then P exits, while Q is silent. A pair whose trigger
    // flag changed enters as the new kind and exits as the old one.
    void Diff() {
        events.clear();
        size_t i = 0, j = 0;
        // Enters first.
        while (j < current.size()) {
            if (i < previous.size() && previous[i] < current[j]) {
                ++i;
            } else if (i < previous.size() && previous[i].SameKey(current[j])) {
                if (previous[i].trigger != current[j].trigger)
                    events.push_back({current[j].a, current[j].b, current[j].trigger, true,
                                      current[j].first, current[j].count});
                ++i, ++j;
            } else {
                events.push_back({current[j].a, current[j].b, current[j].trigger, true,
                                  current[j].first, current[j].count});
                ++j;
            }
        }
        i = j = 0;
        while (i < previous.size()) {
            if (j < current.size() && current[j] < previous[i]) {
                ++j;
            } else if (j < current.size() && current[j].SameKey(previous[i])) {
                if (previous[i].trigger != current[j].trigger)
                    events.push_back(
                        {previous[i].a, previous[i].b, previous[i].trigger, false, 0, 0});
                ++i, ++j;
            } else {
                // An exit carries no points: those of the earlier step were cleared before this
                // one was collected.
                events.push_back({previous[i].a, previous[i].b, previous[i].trigger, false, 0, 0});
                // What held the body up may be gone: let it fall.
                WakeBodyOf(previous[i].a);
                WakeBodyOf(previous[i].b);
                ++i;
            }
        }
        // This step's pairs become the baseline for the next, and both vectors keep their memory.
        // It happens before any callback runs, so ForgetCollider erases from the list that will be
        // compared next.
        std::swap(previous, current);
    }

    // The linear velocity of the body alone. Spin is not counted, and a collider without a body
    // counts as still even when its transform is being moved.
    Vec3 VelocityOf(const Collider* c) const {
        if (Rigidbody* rb = c->attached_)
            if (BodyRec* b = Rec(rb)) return FromBt(b->body->getLinearVelocity());
        return Vec3(0);
    }

    static void Deliver(GameObject* go, const Event& e, Collider* other, const Collision& col) {
        auto& comps = go->components();
        // A callback may add components and so move the list's storage. Indexing, with the size
        // read anew each time, survives that where an iterator would not.
        for (size_t k = 0; k < comps.size(); ++k) {
            auto* beh = dynamic_cast<Behaviour*>(comps[k].get());
            // Checked right before the call, so a behaviour disabled by an earlier callback of
            // this event hears nothing.
            if (!beh || !beh->isActiveAndEnabled()) continue;
            if (e.trigger) {
                if (e.enter)
                    beh->OnTriggerEnter(other);
                else
                    beh->OnTriggerExit(other);
            } else {
                if (e.enter)
                    beh->OnCollisionEnter(col);
                else
                    beh->OnCollisionExit(col);
            }
        }
    }

    // Describes the contact as self sees it and tells the behaviours on the collider's object,
    // then those on its body's object if that is another one. A script on the body thus hears the
    // contacts of child colliders.
    void DeliverSide(const Event& e, Collider* self, Collider* other, bool selfIsA) {
        GameObject* own = self->gameObject();
        Rigidbody* body = self->attached_;
        GameObject* bodyObject = body ? body->gameObject() : nullptr;
        if (!e.trigger) {
            Collision& col = scratch;
            col.collider = other;
            col.gameObject = other->gameObject();
            col.rigidbody = other->attached_;
            // Read after the step, so the solver's response to the contact is already part of it.
            col.relativeVelocity = VelocityOf(other) - VelocityOf(self);
            col.contacts.clear();
            for (uint32_t k = e.first; k < e.first + e.count; ++k) {
                const RawPoint& p = points[k];
                ContactPoint cp;
                cp.point = FromBt((p.onA + p.onB) * 0.5f);
                // The stored normal points towards a, which is outward for a. For b it is
                // reversed.
                cp.normal = FromBt(selfIsA ? p.normalOnB : -p.normalOnB);
                cp.separation = p.distance;
                cp.thisCollider = self;
                cp.otherCollider = other;
                col.contacts.push_back(cp);
            }
        }
        // For a trigger event scratch keeps what it held before, which is harmless because Deliver
        // passes just the other collider then.
        Deliver(own, e, other, scratch);
        // Unless a callback just took the collider off its body.
        if (bodyObject && bodyObject != own && self->attached_ == body)
            Deliver(bodyObject, e, other, scratch);
    }

    // Both sides of an event are told before the next event starts, the collider that joined first
    // going first.
    void Dispatch() {
        for (size_t k = 0; k < events.size(); ++k) {
            Event e = events[k];
            DeliverSide(e, e.a, e.b, true);
            DeliverSide(e, e.b, e.a, false);
        }
        events.clear();
    }

    // ---- queries

    struct RayCallback : btCollisionWorld::RayResultCallback {
        uint32_t mask;
        QueryTriggers triggers;
        std::vector<RaycastHit>* all = nullptr;
        Vec3 from, dir;
        float length;
        RaycastHit best;
        bool found = false;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return (uint32_t(proxy->m_collisionFilterGroup) & mask) != 0;
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound Bullet puts the child index into the triangle index field. For a
            // standalone mesh it is a real triangle, which ColliderOf does not look at.
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = ColliderOf(r.m_collisionObject, index);
            // Returning the fraction unchanged leaves the ray at its length, so a refused collider
            // does not hide what lies behind it.
            if (!Accept(c, mask, triggers)) return m_closestHitFraction;
            RaycastHit hit;
            hit.distance = r.m_hitFraction * length;
            hit.point = from + dir * hit.distance;
            btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_collisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
            hit.normal = glm::normalize(FromBt(n));
            hit.collider = c;
            hit.rigidbody = c->attachedRigidbody();
            if (all) {
                // A ray can cross several triangles of one mesh, so a repeated collider keeps its
                // nearest hit. The ray is not shortened in this mode, or farther colliders would
                // be lost.
                auto it = std::find_if(all->begin(), all->end(),
                                       [c](const RaycastHit& h) { return h.collider == c; });
                if (it == all->end())
                    all->push_back(hit);
                else if (hit.distance < it->distance)
                    *it = hit;
                return m_closestHitFraction;
            }
            if (!found || hit.distance < best.distance) {
                best = hit;
                found = true;
                // Shortens the ray to this hit, which lets Bullet skip whatever starts beyond it.
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
            }
            return m_closestHitFraction;
        }
    };

    struct SphereCallback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        uint32_t mask;
        QueryTriggers triggers;
        std::vector<Collider*>* out;

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return (uint32_t(proxy->m_collisionFilterGroup) & mask) != 0;
        }

        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int i0, const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet may pass the probe on either side, so the found object and its index are
            // picked by comparing.
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* o =
                firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            Collider* c = ColliderOf(o, firstIsProbe ? i1 : i0);
            if (cp.getDistance() > 0) return 0;  // near, not touching
            // One collider can report several contact points, so it is looked for in the list
            // before it is added.
            if (Accept(c, mask, triggers) && std::find(out->begin(), out->end(), c) == out->end())
                out->push_back(c);
            return 0;
        }
    };

    // Bullet holds copies of group and mask taken when an object was added, so a matrix change
    // reaches them by removing and adding again.
    void RefreshAllFilters() {
        filtersDirty = false;
        for (auto& up : colliders)
            if (up->object) {
                world.removeCollisionObject(up->object.get());
                AddObject(*up);
            }
        for (auto& up : bodies) {
            uint32_t layers = 0;
            for (ColliderRec* c : up->children) layers |= 1u << (c->layer & 31);
            up->group = -1;  // forces the re-add
            RefreshBodyFilter(*up, layers);
        }
    }
};

namespace {
bool Before(const Collider* x, const Collider* y) {
    return PhysicsWorld::OrderOf(x) < PhysicsWorld::OrderOf(y);
}
}  // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    if (!gCurrent) gCurrent = this;
}

PhysicsWorld::~PhysicsWorld() {
    impl_.reset();
    if (gCurrent == this) gCurrent = nullptr;
}

// The world is made on first use. Its constructor sets gCurrent, so later calls return that same
// world.
PhysicsWorld& PhysicsWorld::Get() {
    if (gCurrent) return *gCurrent;
    return Engine::Get().AddSystem<PhysicsWorld>();
}

// Unlike Get this creates nothing, so the result can be null.
PhysicsWorld* PhysicsWorld::Current() {
    return gCurrent;
}

uint64_t PhysicsWorld::OrderOf(const Collider* c) {
    return c->order_;
}

void PhysicsWorld::BeginFrame() {
    // Smoothed poses go back to the simulated ones before anything reads them.
    for (auto& up : impl_->bodies) {
        BodyRec& b = *up;
        Transform& t = b.rb->transform();
        // The stamp must still be the one smoothing left. A pose that game code set since then is
        // kept, and PushBodies handles it as a move.
        if (b.interpStamp && t.changeStamp() == b.interpStamp) {
            t.SetPosition(b.cur.pos);
            t.SetRotation(b.cur.rot);
            b.stamp = t.changeStamp();
        }
        b.interpStamp = 0;
    }
}

void PhysicsWorld::AfterUpdate() {
    float dt = Time::fixedDeltaTime;
    if (dt <= 0) return;
    // With time 1.03, fixedTime 1.02 and a step of 0.02, alpha is 0.5 and the body is shown
    // halfway from prev to cur. Smoothed bodies therefore appear up to one step late. The early
    // return above keeps this division away from zero.
    float alpha = std::clamp(float((Time::time - Time::fixedTime) / dt), 0.f, 1.f);
    for (auto& up : impl_->bodies) {
        BodyRec& b = *up;
        if (!b.rb->interpolation_ || b.kinematic) continue;
        Transform& t = b.rb->transform();
        if (t.changeStamp() != b.stamp) continue;  // moved by game code this frame
        t.SetPosition(glm::mix(b.prev.pos, b.cur.pos, alpha));
        t.SetRotation(glm::slerp(b.prev.rot, b.cur.rot, alpha));
        b.interpStamp = t.changeStamp();
    }
}

void PhysicsWorld::FixedStep() {
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    Impl& w = *impl_;
    // Filters come first, so that the pairs of this step already follow the changed matrix.
    if (w.filtersDirty) w.RefreshAllFilters();
    int moved = 0;
    w.PushColliders(moved);
    w.PushBodies();
    w.SweepFastBodies(float(Time::fixedDeltaTime));
    auto t1 = Clock::now();
    // Zero substeps makes Bullet take one step of exactly this length, without splitting it or
    // saving up a remainder.
    if (Time::fixedDeltaTime > 0) w.world.stepSimulation(Time::fixedDeltaTime, 0);
    auto t2 = Clock::now();
    w.WriteBack();
    w.CollectContacts();
    w.Diff();
    stats_.movedColliders = moved;
    // Diff has swapped the lists, so previous holds the pairs of this step.
    stats_.touchingPairs = int(w.previous.size());
    // Callbacks run last: they see transforms already written back, and colliders or bodies they
    // add or remove cannot upset the loops above.
    w.Dispatch();
    auto t3 = Clock::now();
    stats_.bulletSeconds = std::chrono::duration<double>(t2 - t1).count();
    stats_.stepSeconds = std::chrono::duration<double>(t3 - t0).count();
}

// ---- component hooks

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->record_) return;
    // The number is given once and kept when the collider leaves and rejoins, so its place in the
    // callback order stays the same.
    if (!c->order_) c->order_ = ++impl_->joined;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = c;
    rec->slot = impl_->colliders.size();
    c->record_ = rec.get();
    ColliderRec& r = *rec;
    impl_->colliders.push_back(std::move(rec));
    impl_->Place(r);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderRec* r = Impl::Rec(c);
    if (!r) return;
    impl_->Unplace(*r);
    c->record_ = nullptr;
    auto& list = impl_->colliders;
    size_t slot = r->slot;
    // The last record fills the gap and learns its new slot. Reordering the list does not affect
    // callbacks, which are sorted by join number.
    if (slot != list.size() - 1) {
        std::swap(list[slot], list.back());
        list[slot]->slot = slot;
    }
    list.pop_back();
    // A collider that was just disabled stays in previous, so the next Diff reports its exit. A
    // destroyed one is dropped at once. record_ is null by now, so ForgetCollider does not call
    // back into this method.
    if (c->IsDestroyed()) ForgetCollider(c);
}

void PhysicsWorld::ForgetCollider(Collider* c) {
    if (c->record_) RemoveCollider(c);
    // Its contacts vanish without an exit; a body they held up must not hang in the air.
    for (const Pair& p : impl_->previous)
        if (p.a == c || p.b == c) impl_->WakeBodyOf(p.a == c ? p.b : p.a);
    // Erasing keeps the rest in order, which Diff needs.
    std::erase_if(impl_->previous, [c](const Pair& p) { return p.a == c || p.b == c; });
}

// Under a body a solid collider is part of the compound and a trigger stands alone, so a changed
// flag means placing it again.
void PhysicsWorld::TriggerChanged(Collider* c) {
    if (ColliderRec* r = Impl::Rec(c)) impl_->Replace(*r);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->record_) return;
    Impl& w = *impl_;
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.rb = rb;
    b.slot = w.bodies.size();
    // The argument leaves out the compound's own tree over its children.
    b.compound = std::make_unique<btCompoundShape>(false);
    Pose p = WorldPose(rb->transform());
    b.prev = b.cur = p;
    // No motion state is given, as PushBodies and WriteBack carry the poses in and out.
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, b.compound.get());
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setWorldTransform(btTransform(Bt(p.rot), Bt(p.pos)));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    b.body->setUserIndex(kBodyObject);
    b.body->setUserPointer(&b);
    b.body->setUserIndex2(1);
    b.body->setSleepingThresholds(0.2f, 0.2f);
    // Set before ApplySettings, which then sees no change of mode.
    b.kinematic = rb->isKinematic_;
    b.stamp = rb->transform().changeStamp();
    // Must be set before RehomeUnder, because FindBody passes over bodies without a record.
    rb->record_ = &b;
    w.bodies.push_back(std::move(rec));
    w.ApplySettings(b);
    // Puts the body into the world with no layers, so it pairs with nothing until RehomeUnder
    // gives it children.
    w.RefreshBodyFilter(b, 0);
    if (!rb->isKinematic_) {
        // The component's fields hold what RemoveBody saved or what was set while the body was
        // out, so motion carries on from there.
        b.body->setLinearVelocity(Bt(rb->velocity_));
        b.body->setAngularVelocity(Bt(rb->angularVelocity_));
        if (rb->sleeping_) SetBodySleeping(rb, true);
    }
    w.RehomeUnder(rb);
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return;
    Impl& w = *impl_;
    // Saved to the component, since the Bullet body is about to go. BodyVelocity and
    // IsBodySleeping answer from these fields until AddBody uses them again.
    rb->velocity_ = FromBt(b->body->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->body->getAngularVelocity());
    rb->sleeping_ = b->body->getActivationState() == ISLAND_SLEEPING;
    // A copy, because Unplace erases from the body's own list.
    std::vector<ColliderRec*> children = b->children;
    for (ColliderRec* c : children) w.Unplace(*c);
    // Triggers riding on the body stand alone already; they lose their owner too.
    std::vector<ColliderRec*> riders;
    for (auto& up : w.colliders)
        if (up->collider->attached_ == rb) riders.push_back(up.get());
    for (ColliderRec* c : riders) w.Unplace(*c);
    if (b->body->isInWorld()) w.world.removeRigidBody(b->body.get());
    // Cleared before the colliders are placed again, so that they find a body further up or stand
    // alone.
    rb->record_ = nullptr;
    auto& list = w.bodies;
    size_t slot = b->slot;
    if (slot != list.size() - 1) {
        std::swap(list[slot], list.back());
        list[slot]->slot = slot;
    }
    list.pop_back();  // b is gone
    for (ColliderRec* c : children) w.Place(*c);
    for (ColliderRec* c : riders) w.Place(*c);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody* rb) {
    if (BodyRec* b = Impl::Rec(rb)) impl_->ApplySettings(*b);
}

Vec3 PhysicsWorld::BodyVelocity(const Rigidbody* rb, bool angular) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return angular ? rb->angularVelocity_ : rb->velocity_;
    return FromBt(angular ? b->body->getAngularVelocity() : b->body->getLinearVelocity());
}

void PhysicsWorld::SetBodyVelocity(Rigidbody* rb, const Vec3& v, bool angular) {
    if (!Finite(v)) return;
    (angular ? rb->angularVelocity_ : rb->velocity_) = v;
    // The field above is set even without a record or for a kinematic body, but Bullet is told
    // just for a dynamic one.
    BodyRec* b = Impl::Rec(rb);
    if (!b || b->kinematic) return;
    if (angular)
        b->body->setAngularVelocity(Bt(v));
    else
        b->body->setLinearVelocity(Bt(v));
    // Setting a zero velocity does not wake a sleeping body.
    if (glm::dot(v, v) > 0) b->body->activate(true);
}

void PhysicsWorld::AddBodyForce(Rigidbody* rb, const Vec3& f, ForceMode mode) {
    BodyRec* b = Impl::Rec(rb);
    if (!Finite(f)) return;
    if (!b) {
        // Out of the world: only the instant kinds change anything.
        if (mode == ForceMode::VelocityChange) rb->velocity_ += f;
        // An impulse of 10 on a mass of 2 adds 5 to the velocity. A force would need a step to act
        // over, so it is dropped here.
        if (mode == ForceMode::Impulse) rb->velocity_ += f / rb->mass_;
        return;
    }
    if (b->kinematic) return;
    btRigidBody& body = *b->body;
    switch (mode) {
        // Bullet adds up forces until the next step and then clears them, so a lasting push must
        // be given again for each step.
        case ForceMode::Force:
            body.applyCentralForce(Bt(f));
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division: an acceleration of 3 on a mass of
            // 2 becomes a force of 6.
            body.applyCentralForce(Bt(f * rb->mass_));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(Bt(f));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + Bt(f));
            break;
    }
    // A sleeping body would not respond. Here even a zero vector wakes it, unlike in
    // SetBodyVelocity.
    body.activate(true);
}

void PhysicsWorld::SetBodySleeping(Rigidbody* rb, bool sleep) {
    // Remembered for a body out of the world as well; AddBody applies it.
    rb->sleeping_ = sleep;
    BodyRec* b = Impl::Rec(rb);
    if (!b || b->kinematic) return;
    if (sleep) {
        b->body->setLinearVelocity(btVector3(0, 0, 0));
        b->body->setAngularVelocity(btVector3(0, 0, 0));
        b->body->clearForces();
        // A body asleep from the start of its rest: Bullet would wake it otherwise.
        b->body->setDeactivationTime(1e6f);
        b->body->setActivationState(ISLAND_SLEEPING);
    } else {
        b->body->activate(true);
    }
}

bool PhysicsWorld::IsBodySleeping(const Rigidbody* rb) const {
    BodyRec* b = Impl::Rec(rb);
    if (!b) return rb->sleeping_;
    return !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

// ---- settings

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Get().error("layer collision: layer {} or {} out of range", a, b);
        return;
    }
    // Written in both directions, because PairFilter asks both sides and one missing bit would
    // already stop the pair.
    auto set = [&](int x, int y) {
        uint32_t bit = 1u << y;
        uint32_t& row = impl_->layerMatrix[x];
        row = collide ? (row | bit) : (row & ~bit);
    };
    uint32_t before = impl_->layerMatrix[a];
    set(a, b);
    set(b, a);
    // Comparing row a is enough: the matrix is symmetric, so row b changes just when row a does. A
    // call that changes nothing spares the world from adding everything again.
    if (before != impl_->layerMatrix[a]) impl_->filtersDirty = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return (impl_->layerMatrix[a] >> b) & 1u;
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!Finite(g)) return;
    impl_->gravity = g;
    impl_->world.setGravity(Bt(g));
    // Bullet hands the new value to active bodies alone. This loop reaches sleeping ones too,
    // without waking them, and keeps bodies that do not use gravity at zero.
    for (auto& b : impl_->bodies) impl_->ApplyGravity(*b);
}

// ---- queries

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           uint32_t mask, QueryTriggers triggers, RaycastHit* hit) {
    Vec3 dir;
    float length;
    if (!RayInput(origin, direction, maxDistance, dir, length)) return false;
    Impl::RayCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.from = origin;
    cb.dir = dir;
    cb.length = length;
    impl_->world.rayTest(Bt(origin), Bt(origin + dir * length), cb);
    // hit is written on success alone, so a miss leaves the caller's value as it was.
    if (cb.found && hit) *hit = cb.best;
    return cb.found;
}

void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                              uint32_t mask, QueryTriggers triggers, std::vector<RaycastHit>& out) {
    out.clear();
    Vec3 dir;
    float length;
    if (!RayInput(origin, direction, maxDistance, dir, length)) return;
    Impl::RayCallback cb;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.from = origin;
    cb.dir = dir;
    cb.length = length;
    cb.all = &out;
    impl_->world.rayTest(Bt(origin), Bt(origin + dir * length), cb);
    // Bullet reports hits in the order its tree is walked, which says nothing about distance.
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

void PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t mask,
                                 QueryTriggers triggers, std::vector<Collider*>& out) {
    out.clear();
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!Finite(center) || !(radius > 0) || !std::isfinite(radius)) return;
    btSphereShape sphere(radius);
    // The probe is not added to the world. It lives for this call, and the callback knows it by
    // its address.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(center)));
    Impl::SphereCallback cb;
    cb.probe = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.out = &out;
    impl_->world.contactTest(&probe, cb);
}

}  // namespace zarvel::platform
