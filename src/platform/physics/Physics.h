#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace zarvel::platform {

class Collider;

// Whether a query reports trigger colliders.
enum class QueryTriggers { Include, Ignore };

// Queries of the physics world, and its settings. Queries see moved colliders where they
// stood at the last physics step; colliders disabled since are left out at once. Layer
// masks have bit n for layer n (Layers::GetMask); the default ray mask leaves out the
// "Ignore Raycast" layer.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    // The nearest hit along the ray, within maxDistance. A ray starting inside a collider
    // does not hit that collider. False for a zero direction or a distance that is not
    // positive.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Include);
    static bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggers triggers = QueryTriggers::Include);
    // Every collider along the ray, one hit each (its nearest), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Include);
    // Every collider that overlaps the sphere, each once.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius,
                                                uint32_t layerMask = Layers::kAll,
                                                QueryTriggers triggers = QueryTriggers::Include);

    // The collision matrix: colliders on layers a and b never touch when ignored. Queries
    // are not affected; they use masks.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    static Vec3 gravity();
    static void SetGravity(const Vec3& g);
};

}  // namespace zarvel::platform
