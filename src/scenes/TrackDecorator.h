#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Math.h"
#include "platform/data/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "run/TrackDecoration.h"
#include "run/TrackLibrary.h"

namespace zarvel::platform {
class GameObject;
class Transform;
}  // namespace zarvel::platform

namespace zarvel {

// Gives every track object what is seen and what collides, as the segment prefabs build
// them. Meshes and materials are made once and shared, so a row of segments draws in a few
// instanced calls and placing a pooled segment never loads or allocates anything here:
// all the work happens when the pool is built.
//
//   ground (floor, rail, roof): a static box on the object's own layer, its top where the
//     runner stands (or hits its head).
//   obstacles: a static box of the object's size on the object itself, so the contact
//     handling reads its BarrierInformation and its top (a train's roof is landed on by the
//     contact rules); the ramp is a wedge mesh collider from the floor up to a train's roof.
//   pickups and tunnel markers: trigger volumes; pickups glow.
//   decoration: no collider.
class TrackDecorator : public TrackDecoration {
public:
    // themes: the library's looks (floor, wall, window colours...); may be empty.
    explicit TrackDecorator(std::map<std::string, TrackThemeDesc> themes = {});
    // Publishes this decorator for every object built from then on; it must outlive the
    // pool it builds (it withdraws itself when it goes).
    void Bind();
    // The decorate hook: visual and collider for one object of a segment.
    void Decorate(platform::GameObject* go, const TrackObjectDesc& desc) override;
    ~TrackDecorator() override;

    // Distinct materials and meshes made so far (every object shares from these).
    size_t materialCount() const { return materials_.size(); }
    size_t meshCount() const;
    // Models that failed to load (their kinds fall back to primitives); empty when all loaded.
    const std::string& modelErrors() const { return modelErrors_; }

private:
    struct Model {
        platform::ModelDataPtr data;
        platform::Vec3 min{0}, max{0};
    };
    platform::MaterialPtr Mat(platform::Color color, platform::Color emission = {0, 0, 0, 1},
                              bool unlit = false);
    platform::MeshPtr RailBed(float length, platform::Color sleeper, platform::Color floor);
    // A mesh of several coloured parts (vertex colours), made once per key.
    platform::MeshPtr Merged(const std::string& key,
                             const std::function<void(platform::MeshData&)>& build);
    static std::string MergeKey(const char* what, std::initializer_list<float> numbers,
                                std::initializer_list<platform::Color> colors);
    const Model* ModelNamed(const std::string& name);
    platform::Color ThemeColor(const std::string& theme, const std::string& key,
                               platform::Color fallback) const;

    // A child with a renderer: a unit mesh stretched to size at pos (parent's space).
    platform::GameObject* Part(platform::GameObject* parent, const platform::MeshPtr& mesh,
                               const platform::MaterialPtr& mat, platform::Vec3 pos,
                               platform::Vec3 size, platform::Vec3 euler = platform::Vec3(0));
    // The model fitted into the box [lo, hi] of the parent's space; false when not loaded.
    bool FitModel(platform::GameObject* parent, const std::string& model, platform::Vec3 lo,
                  platform::Vec3 hi, bool castShadow = false);

    void Segment(platform::GameObject* go, const TrackObjectDesc& d);
    void Ground(platform::GameObject* go, const TrackObjectDesc& d);
    void Obstacle(platform::GameObject* go, const TrackObjectDesc& d);
    void Pickup(platform::GameObject* go, const TrackObjectDesc& d);
    // A challenge letter's model alone, the size of the pickup it goes in.
    void Letter(platform::GameObject* go, const TrackObjectDesc& d);
    void Scenery(platform::GameObject* go, const TrackObjectDesc& d);

    std::map<std::string, TrackThemeDesc> themes_;
    std::map<std::tuple<uint32_t, uint32_t, bool>, platform::MaterialPtr> materials_;
    std::map<std::tuple<int, uint32_t, uint32_t>, platform::MeshPtr> railBeds_;
    std::map<std::string, std::unique_ptr<Model>> models_;
    std::map<std::string, platform::MeshPtr> merged_;
    std::string modelErrors_;
    platform::MeshPtr cube_, cylinder_, sphere_, wedge_, coin_;
    std::shared_ptr<const platform::MeshData> wedgeData_;
};

}  // namespace zarvel
