#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "run/BarrierInformation.h"
#include "run/TrackDecoration.h"
#include "run/TrackKind.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

class CreatePoolTerrains;
class TerrainController;

// Obstacle data of a placed object (copied into its BarrierInformation).
struct TrackBarrierData {
    bool supportSkis = false;
    TypeBarrier typeBarrier = TypeBarrier::normal;
    TypeFalling typeFalling = TypeFalling::back;
    bool isWallLeft = false;
    bool isWallRight = false;
    bool neverDestroy = false;
};

// Placement data of an obstacle root (copied into its BarrierController). objectOther is a
// path of names from the segment root, e.g. "ContainInsteads/CoinsMid".
struct TrackControllerData {
    float lengthBarrier = 0;
    int percentShow = 100;
    float speedMove = 0;
    float farMoreHide = 0;
    int percentPlay = 100;
    float distancePlay = 70;
    std::string objectOther;
};

// Pickup data (copied into its ItemInformation).
struct TrackItemData {
    TypeItems typeItem = TypeItems::coin;
    int percentShow = 100;
    float speedRotate = 50;
    bool heightItem = false;
    std::string objectOther;
};

// One object of a segment as the content describes it. The library creates the object, its
// transform, layer and game data; `decorate` adds what is seen and what collides.
//
// Kinds (the TrackKind table), by role:
//   ground (layer "MCG-Terrain", no obstacle data): "floor", "rail", "roof" (tunnel ceiling)
//   obstacle (layer "MCG-Barrier", BarrierInformation; BarrierController when it has
//     "controller" data): "barrierLow" (jump it), "barrierHigh" (roll under it),
//     "barrierBlock" (change lane), "train" (its roof at the top of its size), "trainRamp" (a wedge
//     rising toward +z from the floor to a train's roof; the runner runs up it), "wallLeft",
//     "wallRight" (side walls along the track)
//   pickup (layer "Default", ItemInformation): "coin", "key", "powerUp" (kind from its
//     item data), "tunnelStart", "tunnelEnd" (tunnel markers)
//   decoration (layer "Default"): "building", "lamp", "container", "crane", "tree",
//     "sign", "pillar", "bunting"
//   structure (layer "Default", nothing to draw): "segment" (the root), "holder"
// `size` is the object's extent in world units (width x, height y, depth z) around its
// position, `color` its main colour and `theme` the theme of its segment.
struct TrackObjectDesc {
    TrackKind kind;
    std::string name;
    std::string layer = "Default";
    std::string theme;
    platform::Vec3 position{0};
    platform::Vec3 rotation{0};  // Euler degrees
    platform::Vec3 scale{1};
    platform::Vec3 size{1};
    platform::Color color;
    std::optional<TrackBarrierData> barrier;
    std::optional<TrackControllerData> controller;
    std::optional<TrackItemData> item;
    std::vector<TrackObjectDesc> children;
};

// One segment template. Coin rows are holders whose children are the coins.
struct TrackTemplateDesc {
    std::string codeTerrain;
    float lengthTerrain = 5;
    bool supportMenu = true;
    std::vector<std::string> listTerrainRan;
    int percentRan = 0;
    std::string theme;
    std::string layout;
    std::vector<TrackObjectDesc> ground;  // always there: floor, rails, walls, roofs
    std::vector<TrackObjectDesc> containDisplays;
    std::vector<TrackObjectDesc> containInsteads;
    std::vector<TrackObjectDesc> coinDisplays;
    std::vector<TrackObjectDesc> coinInsteads;
    std::vector<TrackObjectDesc> objectTwoSide;
    std::vector<TrackObjectDesc> listObjectChilds;
};

// A look: named colours (floor, rail, wall, sky, horizon, fog...) for the renderer.
struct TrackThemeDesc {
    std::string name;
    std::map<std::string, platform::Color> colors;
};

struct TrackSceneDesc {
    std::string name;
    std::string theme;
    bool bonus = false;
    std::vector<std::string> codes;
};

// Streaming values set on the track controller.
struct TrackTuning {
    int maxShowTerrainFront = 4;
    int maxShowTerrainBack = 4;
    float numEditSpeed = 0.75f;
    float pointBySpeed = 1;
    float timeChangeSpeed = 3;
    float stepSpeedMove = 0.001f;
    float destanShowMore = 15;
};

// The track content: segment templates and scene code lists from two JSON files,
// checked as they are read, and the prefabs that build the segments.
class TrackLibrary {
public:
    static constexpr const char* kSegmentsFile = "segments.json";
    static constexpr const char* kScenesFile = "scenes.json";
    static constexpr size_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxTemplates = 256;
    static constexpr size_t kMaxScenes = 32;
    static constexpr size_t kMaxCodesPerScene = 512;
    static constexpr size_t kMaxObjectsPerTemplate = 600;

    // Reads dir/segments.json and dir/scenes.json. Returns an empty string, or an error
    // naming the file and the item; on error the library is left empty.
    std::string Load(const std::string& dir);
    // The same from texts; the names are used in error messages.
    std::string LoadText(const std::string& segmentsText, const std::string& scenesText,
                         const std::string& segmentsName = kSegmentsFile,
                         const std::string& scenesName = kScenesFile);

    const std::vector<TrackTemplateDesc>& templates() const { return templates_; }
    const std::vector<TrackSceneDesc>& scenes() const { return scenes_; }
    const std::map<std::string, TrackThemeDesc>& themes() const { return themes_; }
    const TrackTuning& tuning() const { return tuning_; }
    const TrackTemplateDesc* FindTemplate(const std::string& code) const;

    // A prefab named after the code that builds the segment's object tree.
    platform::Prefab MakePrefab(const TrackTemplateDesc& desc) const;
    // Templates and scene code lists for the pool build.
    void FillPool(CreatePoolTerrains& pool) const;
    // Normal and bonus scene indices and the streaming values.
    void FillController(TerrainController& controller) const;

    // Fairness of every template for the current tuning and top speed: one line per
    // problem, empty when the content is fair.
    std::vector<std::string> CheckFairness(float maxSpeedGame) const;
    // The runner's own timings, in seconds, for the row check.
    struct RunnerTimings {
        float laneChange = 0.25f;     // moveLeftRight at numSpeedAct x speedMoveLeftRight
        float jumpClearFrom = 0.15f;  // a jump's feet above a low barrier from...
        float jumpClearTo = 0.75f;    // ...to, hover included
        float rollClearTo = 0.6f;     // a roll stays low this long
        float reaction = 0.4f;        // the least time between two gestures
    };
    // Every row a scene can show (each pair of neighbouring codes, with their
    // substitutions) at top speed: a way through exists with those timings. A problem
    // names the scene, the codes and the moment no way goes past.
    std::vector<std::string> CheckRows(float maxSpeedGame, const RunnerTimings& timings) const;
    // Obstacles a runner meets in a template (its difficulty, roughly).
    static int CountObstacles(const TrackTemplateDesc& desc);

private:
    std::vector<TrackTemplateDesc> templates_;
    std::vector<TrackSceneDesc> scenes_;
    std::map<std::string, TrackThemeDesc> themes_;
    TrackTuning tuning_;
};

}  // namespace zarvel
