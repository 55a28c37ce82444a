#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Prefab.h"
#include "state/TrackPosition.h"

namespace zarvel::platform {
class GameObject;
class Sprite;
class Text;
}  // namespace zarvel::platform

namespace zarvel {

class CreatePoolTerrains;

// Fetches a picture by address and hands over the sprite (null on failure), on the main
// loop; the score service's client provides it.
class AvatarDownloader {
public:
    virtual ~AvatarDownloader() = default;
    virtual void Download(const std::string& url,
                          std::function<void(std::shared_ptr<platform::Sprite>)> done) = 0;
};
class TerrainInformation;

// The streamed track, on the main camera: the row of shown segments slides toward the
// runner in the late per-frame step, the rearmost is recycled and the next code of the
// scene placed in front; it also ramps the speed, counts the score and shows the rival
// to beat.
class TerrainController : public platform::Behaviour, public TrackPosition {
public:
    using SpriteRef = std::shared_ptr<platform::Sprite>;

    // Where rival pictures come from; none leaves the placeholder picture.
    AvatarDownloader* avatarDownloader = nullptr;

    int indexScenesNow = 0;
    std::vector<int> listIndexScenesNormal;
    std::vector<int> listIndexScenesBonus;
    int maxShowTerrainFront = 4;
    int maxShowTerrainBack = 4;
    int originMaxShowFront = 4;
    int originMaxShowBack = 4;
    int runFront = 1;
    std::vector<platform::GameObject*> listShowTerrain;
    int runCodeTerrain = 0;
    float pointCodeTerrain = 0;
    std::string listCodeTerrain;
    float numEditSpeed = 0.75f;
    float pointBySpeed = 1;
    float timeChangeSpeed = 3;
    float stepSpeedMove = 0.001f;
    float destanShowMore = 15;
    platform::Prefab effectAvatar;
    platform::GameObject* containEffectAvatar = nullptr;
    CreatePoolTerrains* poolTerrains = nullptr;
    float oldSpeedGame = 1;
    int oldIndexScenesNow = -1;
    float pointFirst = 0;
    float distanEffect = 3;
    float speedEffect = 0.25f;
    float oldTimeEffect = 0;
    float oldTimeLoad = 0;

    // What the run display was last given, for the state dump and tests.
    std::string lastScoreText;
    std::string lastHighScoreText;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The row of the saved progress (the menu's and a solo run's).
    void ResetTerrain();
    // A race's row, the same for both racers: the first scene from its start, every
    // layout draw following from the race seed.
    void StartRaceTrack(uint32_t seed);
    // A segment of the row has all its objects in place (the race's log notes it).
    void NoteLaid(const TerrainInformation& segment);
    void AddNewTerrain(bool handleSafe);
    void SetNewScene(int indexScene);
    void SetBonusScene();
    void UpdateSpeedMap();
    void UpdateSpeedBack();
    // (scene, code position, z, runner height) of the row now; zeros in a bonus scene.
    platform::Vec4 GetPointRunTerrain() override;
    std::string CodeRunTerrain() const override { return listCodeTerrain; }
    void CreateEffectAvatar(SpriteRef newSprite, const std::string& newName);
    void LoadImage(const std::string& url);

    // indexScenesNow, runCodeTerrain, runFront and the shown segments in row order (code, z,
    // place, shown objects), and in a race the segments laid since it started, as the state
    // dump shows them.
    nlohmann::json TrackState() const;

    // The controller on the main camera, while it lives.
    static TerrainController* Main() { return main_; }
    // The bonus-road banner: 0 win, 1 lose, any other kind the bonus road.
    static void ShowMessageBonusRoad(int typeMessage);
    // Score as shown: nearest integer, at least seven digits.
    static std::string ScoreText(float score);

private:
    // Builds the row from a scene, code position, z and saved codes.
    void StartRow(int scene, int run, float point, const std::string& codes);

    // Laps of the scene's codes since the row started: part of a segment's place.
    int lap_ = 0;
    // Scene changes and bonus roads since the row started.
    int sceneChanges_ = 0;
    // The segments laid in the race so far: place, code and the objects shown.
    struct LaidSegment {
        uint64_t place = 0;
        std::string code;
        std::vector<int> shown;
    };
    std::vector<LaidSegment> raceLaid_;
    static inline TerrainController* main_ = nullptr;

    TerrainInformation* Info(platform::GameObject* segment) const;
    const std::vector<std::string>* SceneCodes() const;
    std::vector<platform::GameObject*>* ScenePool() const;
    bool IsNormalScene(int index) const;
    bool IsValidScene(int index) const;
    void HideRow();
    void CountScore(float distance);
    void UpdateRivalAhead();
    std::string RowCodes() const;
};

}  // namespace zarvel
