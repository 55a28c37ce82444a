#include "run/TerrainController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "lang/AllLanguages.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "run/CreatePoolTerrains.h"
#include "run/HeroController.h"
#include "run/TerrainInformation.h"
#include "run/TrackRandom.h"
#include "state/Modules.h"

namespace zarvel {

using platform::GameObject;
using platform::Time;
using platform::Vec3;
using platform::Vec4;

namespace {

constexpr double kEffectGap = 0.2;       // seconds between two accepted avatar effects
constexpr double kEffectLife = 1.0;      // seconds a flying avatar lives
constexpr float kBackSpeedStep = 0.75f;  // speed added per step of the backwards run-up
constexpr double kBackSpeedPeriod = 0.25;
constexpr float kBackSpeedTop = 10.0f;

// Removes its own object after a delay; the timer dies with the object, so nothing is
// left pointing at a copy that went away some other way.
class DestroyAfter : public platform::Behaviour {
public:
    explicit DestroyAfter(double seconds) : seconds_(seconds) {}
    void Awake() override { Invoke(&DestroyAfter::DestroySelf, seconds_); }

private:
    void DestroySelf() { GameObject::Destroy(gameObject()); }
    double seconds_;
};

// Keeps empty pieces, so positions in the text survive: "A00;;B02" gives three pieces, and an
// empty text gives one empty piece. The result therefore has at least one element, and callers may
// take front() without a check.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        // When no separator is left, at is npos and the count is huge; substr cuts it to the rest
        // of the text.
        pieces.emplace_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

std::string Upper(std::string s) {
    // Names from the boards may be any script; only ASCII letters change case here.
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool Shown(GameObject* obj) {
    return obj && obj->activeInHierarchy();
}

float Z(GameObject* obj) {
    return obj->transform().position().z;
}

}  // namespace

namespace {

platform::Text* TextOn(GameObject* go) {
    return go ? go->GetComponent<platform::Text>() : nullptr;
}

// Returns the picture in a new shared object, which stays usable after the image on the panel is
// given another one. It is null when the object, its image or the picture is missing.
SpriteRef PictureOf(GameObject* go) {
    auto* img = go ? go->GetComponent<platform::Image>() : nullptr;
    return img && img->sprite ? std::make_shared<platform::Sprite>(img->sprite) : nullptr;
}

// A null sprite leaves the present picture in place, so a placeholder set earlier stays visible.
void SetPicture(GameObject* go, const SpriteRef& sprite) {
    if (auto* img = go ? go->GetComponent<platform::Image>() : nullptr; img && sprite)
        img->sprite = *sprite;
}

void SetPlain(GameObject* go, const std::string& s) {
    if (auto* t = TextOn(go)) t->SetPlainText(s);
}

float GroundNear() {
    auto* hero = HeroController::Main();
    return hero ? hero->GetGroundNear() : 0.0f;
}

}  // namespace

void TerrainController::Awake() {
    main_ = this;
    Modules::trackPosition = {this, this};
}

void TerrainController::Start() {
    if (Modules::poolTerrains)
        poolTerrains = Modules::poolTerrains.get()->GetComponent<CreatePoolTerrains>();
    originMaxShowFront = maxShowTerrainFront;
    originMaxShowBack = maxShowTerrainBack;
}

void TerrainController::OnDestroy() {
    if (main_ == this) main_ = nullptr;
}

TerrainInformation* TerrainController::Info(GameObject* segment) const {
    return segment ? segment->GetComponent<TerrainInformation>() : nullptr;
}

const std::vector<std::string>* TerrainController::SceneCodes() const {
    if (!poolTerrains || indexScenesNow < 0 ||
        indexScenesNow >= int(poolTerrains->listSceneTerrain.size()))
        return nullptr;
    return &poolTerrains->listSceneTerrain[size_t(indexScenesNow)].listTerrain;
}

// Hands out the live list inside poolTerrains, not a copy, and null when the pool or the scene
// index is missing. The row shows objects from this list and does not own them.
std::vector<GameObject*>* TerrainController::ScenePool() const {
    if (!poolTerrains || indexScenesNow < 0 ||
        indexScenesNow >= int(poolTerrains->listUseTerrain.size()))
        return nullptr;
    return &poolTerrains->listUseTerrain[size_t(indexScenesNow)].listTerrain;
}

bool TerrainController::IsNormalScene(int index) const {
    return std::find(listIndexScenesNormal.begin(), listIndexScenesNormal.end(), index) !=
           listIndexScenesNormal.end();
}

bool TerrainController::IsValidScene(int index) const {
    return poolTerrains && index >= 0 && index < int(poolTerrains->listUseTerrain.size()) &&
           !poolTerrains->listUseTerrain[size_t(index)].listTerrain.empty();
}

void TerrainController::HideRow() {
    // Hiding is what returns a segment to the pool: AddNewTerrain treats an inactive object as
    // free. The scene index may have changed already, since the row itself is walked here and not
    // the pool.
    for (GameObject* segment : listShowTerrain)
        if (segment) segment->SetActive(false);
    listShowTerrain.clear();
}

std::string TerrainController::RowCodes() const {
    std::string codes;
    for (size_t i = 0; i < listShowTerrain.size(); ++i) {
        // The separator is written even where a segment has no information, so the n-th piece
        // still belongs to the n-th segment when AddNewTerrain reads the codes back.
        if (i) codes += ';';
        if (auto* info = Info(listShowTerrain[i])) codes += info->codeTerrain;
    }
    return codes;
}

void TerrainController::ResetTerrain() {
    TrackRandom::EndRace();
    StartRow(Modules::indexTypeTerrain, Modules::indexRunTerrain, Modules::pointRunTerrain,
             Modules::listCodeTerrain);
}

void TerrainController::StartRaceTrack(uint32_t seed) {
    TrackRandom::BeginRace(seed);
    raceLaid_.clear();
    // Whatever each racer's own progress: the first normal scene (checked below) from its
    // start, as on a fresh game.
    StartRow(0, 0, 0, "");
}

void TerrainController::StartRow(int scene, int run, float point, const std::string& codes) {
    if (!poolTerrains && Modules::poolTerrains.get())
        poolTerrains = Modules::poolTerrains.get()->GetComponent<CreatePoolTerrains>();
    CancelInvoke(&TerrainController::UpdateSpeedBack);
    CancelInvoke(&TerrainController::UpdateSpeedMap);
    oldIndexScenesNow = -1;
    if (auto* panelFakeCity = Modules::panelFakeCity.get()) panelFakeCity->SetActive(true);
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;
    indexScenesNow = scene;
    runCodeTerrain = run;
    pointCodeTerrain = point;
    listCodeTerrain = codes;
    runFront = 1;
    lap_ = 0;
    sceneChanges_ = 0;
    // Saved progress may name a scene the content no longer has: start that player from
    // the first normal scene rather than from nowhere.
    if (!IsValidScene(indexScenesNow) ||
        (!listIndexScenesNormal.empty() && !IsNormalScene(indexScenesNow))) {
        if (poolTerrains && !poolTerrains->listUseTerrain.empty())
            platform::Log::Get().warn("saved track scene {} is not a normal scene; starting over",
                                      indexScenesNow);
        indexScenesNow = listIndexScenesNormal.empty() ? 0 : listIndexScenesNormal.front();
        runCodeTerrain = 0;
        pointCodeTerrain = 0;
        listCodeTerrain.clear();
    }
    if (runCodeTerrain < 0) runCodeTerrain = 0;
    if (!std::isfinite(pointCodeTerrain)) pointCodeTerrain = 0;
    HideRow();
    for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(i != 0);
    Invoke(&TerrainController::UpdateSpeedMap, timeChangeSpeed);
}

void TerrainController::AddNewTerrain(bool handleSafe) {
    std::vector<GameObject*>* pool = ScenePool();
    if (!pool || pool->empty()) return;
    const int count = int(pool->size());

    if (runCodeTerrain >= count) {
        if (Modules::useBonus) return;  // the bonus road simply runs out
        runCodeTerrain = 0;
        ++lap_;
    }
    if (runCodeTerrain < 0) {
        // The backwards-streamed bonus scene reached its first code: turn round.
        runCodeTerrain = int(listShowTerrain.size());
        std::reverse(listShowTerrain.begin(), listShowTerrain.end());
        CancelInvoke(&TerrainController::UpdateSpeedBack);
        Modules::speedGame = oldSpeedGame;
        Modules::startBonusRoad = true;
        runFront = 1;
        AddNewTerrain(handleSafe);
        ShowMessageBonusRoad(2);
        return;
    }
    if (Modules::gameGuide == GameGuide::YES && runCodeTerrain >= maxShowTerrainFront) {
        runCodeTerrain = 0;
        ++lap_;
    }

    int k = runCodeTerrain;
    const uint64_t place = TrackRandom::PlaceKey(indexScenesNow, lap_, runCodeTerrain);
    if (runFront == 1) {
        TrackRandom::Scope draws(place, -1);
        TerrainInformation* natural = Info((*pool)[size_t(runCodeTerrain)]);
        static const std::vector<std::string> kNone;
        const std::vector<std::string>& ran = natural ? natural->listTerrainRan : kNone;
        int choice = -1;
        if (!listCodeTerrain.empty()) {
            std::vector<std::string> pieces = Split(listCodeTerrain, ';');
            if (!ran.empty()) {
                auto it = std::find(ran.begin(), ran.end(), pieces.front());
                if (it != ran.end()) choice = int(it - ran.begin());
            }
            listCodeTerrain.clear();
            for (size_t i = 1; i < pieces.size(); ++i) {
                if (i > 1) listCodeTerrain += ';';
                listCodeTerrain += pieces[i];
            }
        } else {
            const int r = TrackRandom::Range(0, 100);
            if (natural && r < natural->percentRan && !ran.empty())
                choice = TrackRandom::Range(0, int(ran.size()));
        }
        if (choice >= 0) {
            const std::string& code = ran[size_t(choice)];
            auto free = [&](int j) {
                GameObject* candidate = (*pool)[size_t(j)];
                TerrainInformation* info = Info(candidate);
                return info && info->codeTerrain == code && !candidate->activeSelf();
            };
            int found = -1;
            for (int j = 0; j < runCodeTerrain && found < 0; ++j)
                if (free(j)) found = j;
            for (int j = runCodeTerrain + maxShowTerrainFront; j < count && found < 0; ++j)
                if (free(j)) found = j;
            if (found >= 0) k = found;
        }
    }

    GameObject* segment = (*pool)[size_t(k)];
    TerrainInformation* info = Info(segment);
    if (!info || segment->activeSelf()) {
        // A scene shorter than its row would place a shown segment twice; skip the code
        // instead of tangling the row.
        platform::Log::Get().error("track scene {} position {}: no free segment to place",
                                   indexScenesNow, k);
        runCodeTerrain += runFront;
        return;
    }
    float z = pointCodeTerrain;
    if (!listShowTerrain.empty()) {
        GameObject* last = listShowTerrain.back();
        TerrainInformation* lastInfo = Info(last);
        const float lastLength = lastInfo ? lastInfo->lengthTerrain : 0;
        z = Z(last) + float(runFront) * 0.5f * lastLength +
            float(runFront) * 0.5f * info->lengthTerrain;
    }
    segment->transform().SetPosition(Vec3(0, 0, z));
    segment->SetActive(true);
    info->place = place;
    info->Restart(handleSafe);
    listShowTerrain.push_back(segment);
    runCodeTerrain += runFront;
}

void TerrainController::SetNewScene(int indexScene) {
    if (auto* panelFakeCity = Modules::panelFakeCity.get()) panelFakeCity->SetActive(true);
    maxShowTerrainFront = originMaxShowFront;
    maxShowTerrainBack = originMaxShowBack;
    runFront = 1;
    HideRow();
    const int before = indexScenesNow;
    if (oldIndexScenesNow != -1) {
        indexScenesNow = oldIndexScenesNow;
        oldIndexScenesNow = -1;
    } else {
        indexScenesNow = indexScene;
        if (indexScene < 0) {
            // Drawing until another scene comes up never ends when there is no other one:
            // draw among the others directly, and stay when there are none.
            std::vector<int> others;
            for (int s : listIndexScenesNormal)
                if (s != before) others.push_back(s);
            TrackRandom::Scope draws(TrackRandom::PlaceKey(before, -1, sceneChanges_++), -2);
            if (!others.empty())
                indexScenesNow = others[size_t(TrackRandom::Range(0, int(others.size())))];
            else
                indexScenesNow = listIndexScenesNormal.empty() ? before : listIndexScenesNormal[0];
        }
    }
    if (!IsValidScene(indexScenesNow)) {
        platform::Log::Get().error("track scene {} does not exist; staying in scene {}",
                                   indexScenesNow, before);
        indexScenesNow = before;
    }
    pointCodeTerrain = 0;
    listCodeTerrain.clear();
    lap_ = 0;
    for (int i = 0; i < maxShowTerrainFront; ++i) AddNewTerrain(true);
}

void TerrainController::SetBonusScene() {
    std::vector<int> bonus;
    for (int s : listIndexScenesBonus)
        if (IsValidScene(s)) bonus.push_back(s);
    if (bonus.empty()) {
        platform::Log::Get().error("no bonus scene to stream; the normal scene goes on");
        return;
    }
    if (auto* panelFakeCity = Modules::panelFakeCity.get()) panelFakeCity->SetActive(false);
    maxShowTerrainFront = originMaxShowFront + 1;
    maxShowTerrainBack = originMaxShowBack + 1;
    oldSpeedGame = Modules::speedGame;
    Modules::speedGame = 0;
    runFront = -1;
    HideRow();
    // A second bonus scene before the first one ended still returns to the normal scene.
    if (oldIndexScenesNow == -1) oldIndexScenesNow = indexScenesNow;
    {
        TrackRandom::Scope draws(TrackRandom::PlaceKey(indexScenesNow, -2, sceneChanges_++), -2);
        indexScenesNow = bonus[size_t(TrackRandom::Range(0, int(bonus.size())))];
    }
    lap_ = 0;
    runCodeTerrain = int(ScenePool()->size()) - 1;
    pointCodeTerrain = 0;
    listCodeTerrain.clear();
    for (int i = 0; i < maxShowTerrainBack; ++i) AddNewTerrain(true);
    Invoke(&TerrainController::UpdateSpeedBack, Modules::timeShowChest);
}

void TerrainController::UpdateSpeedMap() {
    if (Modules::statusGame == StatusGame::play) {
        if (Modules::speedGame > Modules::maxSpeedGame) {
            Modules::speedGame = Modules::maxSpeedGame;
            return;
        }
        Modules::speedGame += stepSpeedMove;
    }
    Invoke(&TerrainController::UpdateSpeedMap, timeChangeSpeed);
}

void TerrainController::UpdateSpeedBack() {
    Modules::speedGame += kBackSpeedStep;
    if (Modules::speedGame < kBackSpeedTop)
        Invoke(&TerrainController::UpdateSpeedBack, kBackSpeedPeriod);
}

void TerrainController::LateUpdate() {
    if (Modules::statusGame == StatusGame::over && !Modules::runGameOverEffect) {
        if (listShowTerrain.empty()) {
            Modules::runGameOverEffect = true;  // nothing to slide: do not hold the game over
        } else {
            if (!Modules::getPointFirst) {
                Modules::getPointFirst = true;
                pointFirst = Z(listShowTerrain.front());
            }
            for (GameObject* segment : listShowTerrain)
                segment->transform().Translate(Vec3(0, 0, speedEffect));
            if (Z(listShowTerrain.front()) > pointFirst + distanEffect)
                Modules::runGameOverEffect = true;
        }
    }
    if (Modules::statusGame != StatusGame::play && Modules::statusGame != StatusGame::bonusEffect)
        return;
    if (Shown(Modules::panelBGEffectBonus.get()) && !Modules::runAffterDownBonus) return;
    if (listShowTerrain.empty()) return;

    const float d = numEditSpeed * Modules::speedGame * Modules::speedAddMoreUse * Time::deltaTime;
    Modules::distanceRun += d;
    for (GameObject* segment : listShowTerrain)
        segment->transform().Translate(Vec3(0, 0, -float(runFront) * d));

    if (runFront == 1) {
        GameObject* rear = listShowTerrain.front();
        TerrainInformation* info = Info(rear);
        const float length = info ? info->lengthTerrain : 0;
        if (Z(rear) <= -0.5f * length - destanShowMore) {
            rear->SetActive(false);
            listShowTerrain.erase(listShowTerrain.begin());
            AddNewTerrain(true);
        }
    } else if (Z(listShowTerrain.back()) >= -destanShowMore) {
        listShowTerrain.front()->SetActive(false);
        listShowTerrain.erase(listShowTerrain.begin());
        AddNewTerrain(true);
    }

    if (Modules::gameGuide == GameGuide::YES || runFront == -1) return;
    CountScore(d);
    UpdateRivalAhead();
}

std::string TerrainController::ScoreText(float score) {
    const long long value = Modules::RoundHalfEven(score);
    std::string digits = std::to_string(value < 0 ? -value : value);
    // The sign is added after the padding, so 1235 becomes 0001235 and -42 becomes -0000042.
    if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
    return value < 0 ? "-" + digits : digits;
}

void TerrainController::CountScore(float distance) {
    Modules::scorePlayer += distance * pointBySpeed * float(Modules::xPointPlayer);
    std::string text = ScoreText(Modules::scorePlayer);
    if (text == lastScoreText) return;
    lastScoreText = std::move(text);
    if (auto* textScorePlay = Modules::textScorePlay.get()) textScorePlay->SetText(lastScoreText);
}

void TerrainController::UpdateRivalAhead() {
    GameObject* panel = Modules::panelHighScoreNow.get();
    if (!Shown(panel)) return;
    const float score = Modules::scorePlayer;
    if (score < Modules::totalScoreNow) {
        std::string text = std::to_string(Modules::RoundHalfEven(Modules::totalScoreNow - score));
        if (text != lastHighScoreText) {
            lastHighScoreText = std::move(text);
            if (auto* textHighScore = Modules::textHighScore.get())
                textHighScore->SetText(lastHighScoreText);
        }
        return;
    }
    GameObject* avatarObj = Modules::GetChildGameObject(panel, "Avatar");
    GameObject* nameObj = Modules::GetChildGameObject(panel, "TextHighScore");
    SpriteRef avatar = PictureOf(avatarObj);
    auto& scores = Modules::fbHighScore;
    auto& names = Modules::fbNameEnemy;
    auto& avatars = Modules::fbAvatarEnemy;
    if (scores.empty()) {
        CreateEffectAvatar(
            avatar, AllLanguages::playHighScore[std::min(size_t(Modules::indexLanguage),
                                                         AllLanguages::playHighScore.size() - 1)]);
        panel->SetActive(false);
        return;
    }
    auto* nameText = TextOn(nameObj);
    CreateEffectAvatar(avatar, nameText ? nameText->text : std::string());
    if (scores.size() == 1) {
        panel->SetActive(false);
    } else {
        // The lists come from the web: read each one only where it has the entry.
        const size_t next = scores.size() - 2;
        SetPicture(avatarObj, Modules::iconAvatarNull);
        if (next < avatars.size()) LoadImage(avatars[next]);
        if (next < names.size()) SetPlain(nameObj, Upper(names[next]));
        Modules::totalScoreNow = scores[next];
    }
    scores.pop_back();
    if (!names.empty()) names.pop_back();
    if (!avatars.empty()) avatars.pop_back();
}

void TerrainController::CreateEffectAvatar(SpriteRef newSprite, const std::string& newName) {
    // A request within 0.2 seconds of the last accepted one is dropped, so rivals passed in quick
    // succession do not pile up copies.
    if (Time::time - double(oldTimeEffect) < kEffectGap) return;
    oldTimeEffect = float(Time::time);
    if (!effectAvatar) return;
    GameObject* copy = platform::Instantiate(
        effectAvatar, containEffectAvatar ? &containEffectAvatar->transform() : nullptr);
    if (!copy) return;
    copy->transform().SetLocalPosition(Vec3(0));
    SetPicture(Modules::GetChildGameObject(copy, "Avatar"), newSprite);
    SetPlain(Modules::GetChildGameObject(copy, "TextHighScore"), newName);
    copy->AddComponent<DestroyAfter>(kEffectLife);
}

void TerrainController::LoadImage(const std::string& url) {
    if (Time::time - double(oldTimeLoad) < kEffectGap) return;
    oldTimeLoad = float(Time::time);
    if (!avatarDownloader) return;  // no picture service: the placeholder stays
    avatarDownloader->Download(url, [url](SpriteRef sprite) {
        if (!sprite || url == "Null") return;
        SetPicture(Modules::GetChildGameObject(Modules::panelHighScoreNow.get(), "Avatar"), sprite);
    });
}

Vec4 TerrainController::GetPointRunTerrain() {
    // A race runs its own track from its start: the player's place on their own track, as
    // saved, stays as it was (a negative code position is not saved).
    if (TrackRandom::Racing()) return Vec4(float(indexScenesNow), -1, 0, 0);
    if (!IsNormalScene(indexScenesNow)) return Vec4(0);
    const std::vector<GameObject*>* pool = ScenePool();
    const int count = pool ? int(pool->size()) : 0;
    const float x = float(indexScenesNow);
    int p = runCodeTerrain - maxShowTerrainFront;
    if (p < 0) p += Modules::gameGuide == GameGuide::YES ? maxShowTerrainFront : count;
    const float h = GroundNear();
    listCodeTerrain.clear();

    if (listShowTerrain.size() >= 2) {
        TerrainInformation* s0 = Info(listShowTerrain[0]);
        TerrainInformation* s1 = Info(listShowTerrain[1]);
        const bool s0Menu = s0 && s0->supportMenu;
        const bool s1Menu = s1 && s1->supportMenu;
        const bool s1Near = s1 && Z(listShowTerrain[1]) < 0.5f * s1->lengthTerrain + destanShowMore;
        if (!s0Menu || (!s1Menu && s1Near)) {
            if (s0Menu) {
                listCodeTerrain = RowCodes();
                return Vec4(x, float(p), 0, 0);
            }
            for (int j = std::min(p, count) - 1; j >= 0; --j)
                if (TerrainInformation* info = Info((*pool)[size_t(j)]); info && info->supportMenu)
                    return Vec4(x, float(j), 0, 0);
            return Vec4(x, -1, 0, 0);
        }
    }
    listCodeTerrain = RowCodes();
    const float z = listShowTerrain.empty() ? 0.0f : Z(listShowTerrain.front());
    return Vec4(x, float(p), z, h);
}

namespace {

// The display objects of a segment that are shown, by their index in its list.
std::vector<int> ShownObjects(const TerrainInformation& info) {
    std::vector<int> shown;
    for (size_t i = 0; i < info.listDisplays.size(); ++i)
        if (info.listDisplays[i] && info.listDisplays[i]->activeSelf()) shown.push_back(int(i));
    return shown;
}

}  // namespace

void TerrainController::NoteLaid(const TerrainInformation& segment) {
    // Only the layout both racers share: once a racer is out, nothing more is laid for it.
    constexpr size_t kMaxLaid = 400;
    if (!TrackRandom::Racing() || raceLaid_.size() >= kMaxLaid) return;
    if (Modules::statusGame == StatusGame::over || Modules::statusGame == StatusGame::stop) return;
    raceLaid_.push_back({segment.place, segment.codeTerrain, ShownObjects(segment)});
}

nlohmann::json TerrainController::TrackState() const {
    nlohmann::json segments = nlohmann::json::array();
    for (GameObject* segment : listShowTerrain) {
        TerrainInformation* info = Info(segment);
        nlohmann::json s{{"code", info ? info->codeTerrain : ""}, {"z", Z(segment)}};
        if (info) {
            s["place"] = info->place;
            s["shown"] = ShownObjects(*info);
        }
        segments.push_back(std::move(s));
    }
    nlohmann::json laid = nlohmann::json::array();
    for (const auto& s : raceLaid_)
        laid.push_back({{"place", s.place}, {"code", s.code}, {"shown", s.shown}});
    return {{"indexScenesNow", indexScenesNow},
            {"runCodeTerrain", runCodeTerrain},
            {"runFront", runFront},
            {"segments", std::move(segments)},
            {"raceLaid", std::move(laid)}};
}

void TerrainController::ShowMessageBonusRoad(int typeMessage) {
    GameObject* panel = Modules::panelTextEffectBonus.get();
    if (Shown(panel) && (Modules::oldTypeMessage == 0 || Modules::oldTypeMessage == 1)) return;
    platform::Color endColor{1, 0.59f, 0, 1};
    if (typeMessage == 1) endColor = {1, 0, 0, 1};
    if (typeMessage == 0) endColor = {0, 1, 0, 1};
    if (panel) {
        panel->SetActive(true);
        // The banner's second child holds the two lines; both take the kind's colour.
        const auto& children = panel->transform().children();
        if (children.size() > 1)
            for (auto* g :
                 children[1]->gameObject()->GetComponentsInChildren<platform::Gradient>(true))
                g->SetEndColor(endColor);
        if (auto* anim = panel->GetComponent<platform::Animator>())
            anim->Play("TextEffectBonusRoadRun");
    }
    Modules::oldTypeMessage = typeMessage;
}

}  // namespace zarvel
