#include "run/CharacterCatalogue.h"

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/anim/Animation.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/GltfLoader.h"
#include "platform/assets/GltfModel.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "run/CheckUseSkis.h"
#include "run/EnemyController.h"
#include "run/HeroController.h"
#include "run/ShadowFixed.h"
#include "run/SkisController.h"
#include "state/Modules.h"

namespace zarvel {

using json = nlohmann::json;
using platform::GameObject;
using platform::ModelDataPtr;
using platform::Transform;
using platform::Vec3;

namespace {

// The runner's clips outside its mode-keyed table (HeroClipTable), by the clip's name in the
// generated models.
const std::map<std::string, HeroClip HeroController::*>& ClipFields() {
    using H = HeroController;
    static const std::map<std::string, HeroClip H::*> m = {
        {"aniDieFront", &H::aniDieFront},
        {"aniDieBack", &H::aniDieBack},
        {"aniDieBackScene", &H::aniDieBackScene},
        {"aniDieCatch", &H::aniDieCatch},
        {"aniMoveUp", &H::aniMoveUp},
        {"aniMoveDown", &H::aniMoveDown},
        {"aniDriver", &H::aniDriver},
        {"aniIdleMenu", &H::aniIdleMenu},
        {"aniActionMenu", &H::aniActionMenu},
        {"aniOhNoMenu", &H::aniOhNoMenu},
        {"aniSideLeft", &H::aniSideLeft},
        {"aniSideRight", &H::aniSideRight},
        {"aniCallSkis", &H::aniCallSkis},
    };
    return m;
}

const std::map<std::string, float HeroController::*>& TuningFields() {
    using H = HeroController;
    // This table is also Load's list of accepted tuning keys: a value missing here makes the
    // catalogue fail to load instead of being ignored.
    static const std::map<std::string, float H::*> m = {
        {"numSpeedAni", &H::numSpeedAni},         {"numSpeedAct", &H::numSpeedAct},
        {"moveLeftRight", &H::moveLeftRight},     {"speedMoveLeftRight", &H::speedMoveLeftRight},
        {"speedMoveBack", &H::speedMoveBack},     {"jumpNormalHeight", &H::jumpNormalHeight},
        {"speedJumpNormal", &H::speedJumpNormal}, {"jumpPowerHeight", &H::jumpPowerHeight},
        {"speedJumpPower", &H::speedJumpPower},   {"jumpRocketHeight", &H::jumpRocketHeight},
        {"speedJumpRocket", &H::speedJumpRocket}, {"jumpJumperHeight", &H::jumpJumperHeight},
        {"speedJumpJumper", &H::speedJumpJumper}, {"jumpCableHeight", &H::jumpCableHeight},
        {"speedJumpCable", &H::speedJumpCable},   {"jumpBonusHeight", &H::jumpBonusHeight},
        {"speedJumpBonus", &H::speedJumpBonus},   {"balloonHeight", &H::balloonHeight},
        {"speedBalloonFly", &H::speedBalloonFly},
    };
    return m;
}

// Returns null with err filled in when the file is missing or can't be loaded, so callers can
// return at once. On success err is left as it was.
ModelDataPtr LoadModel(const std::string& name, std::string& err) {
    std::string path = platform::AssetPaths::FindGenerated("models/" + name + ".glb");
    if (path.empty()) {
        err = "model " + name + ".glb not found; run the asset generator";
        return nullptr;
    }
    std::string why;
    ModelDataPtr m = platform::GltfLoader::Load(path, why);
    if (!m) err = "model " + name + ": " + why;
    return m;
}

int LayerOr(const char* name, int fallback) {
    int l = platform::Layers::NameToLayer(name);
    return l >= 0 ? l : fallback;
}

bool HasClip(const platform::ModelData& m, const std::string& name) {
    for (const auto& c : m.clips)
        if (c.name == name) return true;
    return false;
}

// A still copy of the character's model playing one looped clip (no physics, no runner).
platform::Prefab IdleModel(const ModelDataPtr& model, const std::string& clip) {
    // The model is captured by value, since the prefab builds its copies after the caller's
    // variables are gone. A model without this clip still comes out, just without playing it.
    return platform::Prefab(clip, [model, clip](Transform* parent) {
        GameObject* root = platform::ModelInstantiate(model, parent);
        if (!root) return root;
        if (auto* anim = root->GetComponent<platform::Animation>())
            if (auto* state = anim->GetState(clip)) {
                state->wrapMode = platform::WrapMode::Loop;
                anim->Play(clip);
            }
        return root;
    });
}

// Everything one character's prefab needs at build time, with shared and per-character values
// already merged, so that BuildHero doesn't have to go back to the JSON files.
struct HeroRecipe {
    ModelDataPtr model;
    json tuning;
    std::string id, codeBody;
    float cost = 0;
    int note = 0;
    float radius = 0.6f, height = 2.6f, centerY = 1.3f, rayPointY = 1.0f;
    platform::Prefab shadow;
    std::vector<SetupItemBody> spareBoard;
    std::string skisBone;  // where this body wears the board in use
};

// Throws when an element is missing or not a number, which Load turns into its error message.
Vec3 Vec3Of(const json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

// All five keys are required; a missing one throws and fails the whole load.
std::vector<SetupItemBody> SetupList(const json& list) {
    std::vector<SetupItemBody> out;
    for (const json& e : list) {
        SetupItemBody s;
        s.codeBody = e.at("codeBody").get<std::string>();
        s.nameBoneAdd = e.at("nameBoneAdd").get<std::string>();
        s.localPoint = Vec3Of(e.at("localPoint"));
        s.localAngle = Vec3Of(e.at("localAngle"));
        s.localScale = Vec3Of(e.at("localScale"));
        out.push_back(std::move(s));
    }
    return out;
}

GameObject* BuildHero(const HeroRecipe& r, Transform* parent) {
    GameObject* root = platform::ModelInstantiate(r.model, parent);
    if (!root) return nullptr;
    const int heroLayer = LayerOr("MCG-Hero", platform::Layers::kDefault);
    root->SetLayer(heroLayer);

    GameObject* col = GameObject::Create("ColliderHero", &root->transform());
    col->SetLayer(heroLayer);
    col->transform().SetLocalPosition({0, r.centerY, 0});
    auto* capsule = col->AddComponent<platform::CapsuleCollider>();
    capsule->SetRadius(r.radius);
    capsule->SetHeight(r.height);
    GameObject* ray = GameObject::Create("PointCheckRay", &root->transform());
    ray->transform().SetLocalPosition({0, r.rayPointY, 0});
    GameObject* show = GameObject::Create("PointShowHero", &root->transform());
    show->transform().SetLocalPosition({0, 0, -8});

    auto* rb = root->AddComponent<platform::Rigidbody>();
    rb->SetFreezeRotation(true);
    rb->SetInterpolation(true);

    auto* hero = root->AddComponent<HeroController>();
    hero->idHero = r.id;
    hero->codeBody = r.codeBody;
    hero->costHero = r.cost;
    hero->noteHero = r.note;
    hero->myCollider = col;
    hero->pointCheckRay = ray;
    hero->pointShowHero = show;
    hero->aniHero = root->GetComponent<platform::Animation>();
    hero->modelIdelWin = IdleModel(r.model, "aniIdleWin");
    hero->modelIdelLose = IdleModel(r.model, "aniIdleLose");
    for (const auto& [name, field] : TuningFields())
        if (r.tuning.contains(name)) hero->*field = r.tuning[name].get<float>();
    for (const auto& [name, field] : ClipFields())
        if (HasClip(*r.model, name)) hero->*field = name;
    // The mode-keyed clips; a family of variants: "aniJumpNormal", "aniJumpNormal_2", ...
    for (const HeroClipTable::Row& row : HeroClipTable::Rows()) {
        const std::string name = row.name;
        if (!row.variants) {
            if (HasClip(*r.model, name)) hero->clipTable.One(row) = name;
            continue;
        }
        HeroClipList list;
        if (HasClip(*r.model, name)) list.push_back(name);
        for (int i = 2; HasClip(*r.model, name + "_" + std::to_string(i)); ++i)
            list.push_back(name + "_" + std::to_string(i));
        hero->clipTable.Many(row) = list;
    }

    auto* skis = root->AddComponent<CheckUseSkis>();
    skis->boneControllSkis = Modules::GetChildGameObject(root, r.skisBone);
    skis->setupShowSkis = r.spareBoard;

    auto* shadow = root->AddComponent<ShadowFixed>();
    shadow->fakeShadow = r.shadow;
    shadow->pointRaycast = ray;
    shadow->colliderAllow = platform::Layers::GetMask({"MCG-Terrain", "MCG-Barrier"});
    return root;
}

}  // namespace

// Returns false with err set on failure. Model failures return at once, because LoadModel has
// already written err; bad or missing data throws and ends in the catch below. The new lists are
// built in locals and stored only after the last section has been read.
bool CharacterCatalogue::Load(std::string& err) {
    // Cleared up front so that an early return can't leave characters of a previous load behind.
    characters_.clear();
    std::string path = platform::AssetPaths::FindSource("characters/catalogue.json");
    if (path.empty()) {
        err = "characters/catalogue.json not found";
        return false;
    }
    json doc;
    try {
        std::ifstream in(path);
        // A file that can't be opened also ends here, since parsing an empty stream throws.
        doc = json::parse(in);
        // The blob shadow is a marker object the renderer draws as a soft dark disc.
        blobShadow_ = platform::Prefab("BlobShadow", [](Transform* parent) {
            return GameObject::Create("BlobShadow", parent);
        });
        // The worn models: the power-ups', and where each body wears a board.
        std::string itemsPath = platform::AssetPaths::FindSource("models/items.json");
        if (itemsPath.empty()) throw std::runtime_error("models/items.json not found");
        std::ifstream itemsIn(itemsPath);
        json items;
        // Caught separately so that the message names items.json and not just the catalogue.
        try {
            items = json::parse(itemsIn);
        } catch (const json::exception& ex) {
            throw std::runtime_error("models/items.json: " + std::string(ex.what()));
        }
        std::vector<WornItem> worn;
        for (const json& it : items.at("items")) {
            WornItem w;
            w.field = it.at("field").get<std::string>();
            w.name = it.at("name").get<std::string>();
            w.setupItem = SetupList(it.at("setupItem"));
            ModelDataPtr model = LoadModel(it.at("model").get<std::string>(), err);
            if (!model) return false;
            w.prefab =
                platform::Prefab(it.at("model").get<std::string>(), [model](Transform* parent) {
                    platform::ModelInstantiateOptions o;
                    o.addAnimation = false;
                    return platform::ModelInstantiate(model, parent, o);
                });
            worn.push_back(std::move(w));
        }
        // One setup list serves all boards, so a board's fit depends on the body wearing it and
        // not on the board.
        std::vector<SetupItemBody> boardSetup = SetupList(items.at("hoverboard").at("setupItem"));
        std::vector<SetupItemBody> spareBoard = SetupList(items.at("spareBoard").at("setupItem"));

        std::vector<Character> out;
        const json& col = doc.at("collider");
        for (const json& c : doc.at("characters")) {
            HeroRecipe r;
            r.model = LoadModel(c.at("model").get<std::string>(), err);
            if (!r.model) return false;
            // Shared tuning comes first and the character's own values overwrite it key by key: a
            // shared jumpNormalHeight of 4 with 5 in the character gives 5, while keys the
            // character omits stay shared.
            r.tuning = doc.contains("tuning") ? doc["tuning"] : json::object();
            if (c.contains("tuning"))
                for (auto& [k, v] : c["tuning"].items()) r.tuning[k] = v;
            // Checked after merging, so both sources are covered. A misspelled key stops the load
            // rather than being silently skipped by BuildHero, which reads known names only.
            for (auto& [k, v] : r.tuning.items())
                if (!TuningFields().count(k) || !v.is_number())
                    throw std::runtime_error("unknown or non-numeric tuning value " + k);
            r.id = c.at("id").get<std::string>();
            r.codeBody = c.value("codeBody", "N01");
            r.cost = c.value("costHero", 0.f);
            r.note = c.value("noteHero", 0);
            // Read from the catalogue's shared collider block, so all characters get the same
            // capsule.
            r.radius = col.value("radius", 0.6f);
            r.height = col.value("height", 2.6f);
            r.centerY = col.value("centerY", 1.3f);
            r.rayPointY = col.value("rayPointY", 1.0f);
            r.shadow = blobShadow_;
            r.spareBoard = spareBoard;
            // The first entry for this body decides; later entries with the same codeBody are
            // ignored.
            for (const SetupItemBody& b : boardSetup)
                if (b.codeBody == r.codeBody) {
                    r.skisBone = b.nameBoneAdd;
                    break;
                }
            // The copies from r have to be taken before it is moved into the recipe below.
            Character ch;
            ch.id = r.id;
            ch.title = c.value("title", "");
            ch.model = c.at("model").get<std::string>();
            ch.codeBody = r.codeBody;
            ch.costHero = r.cost;
            ch.noteHero = r.note;
            // Held by shared_ptr so that copies of the prefab share one recipe instead of
            // duplicating it.
            auto recipe = std::make_shared<HeroRecipe>(std::move(r));
            ch.prefab = platform::Prefab(
                ch.model, [recipe](Transform* parent) { return BuildHero(*recipe, parent); });
            out.push_back(std::move(ch));
        }

        const json& e = doc.at("chaser");
        ModelDataPtr enemyModel = LoadModel(e.at("model").get<std::string>(), err);
        if (!enemyModel) return false;
        // Copied because e refers into doc, which is destroyed when Load returns, while the prefab
        // runs later.
        auto enemyData = std::make_shared<json>(e);
        platform::Prefab shadow = blobShadow_;
        chaser_ = platform::Prefab(
            e.at("model").get<std::string>(), [enemyModel, enemyData, shadow](Transform* parent) {
                GameObject* root = platform::ModelInstantiate(enemyModel, parent);
                if (!root) return root;
                auto* enemy = root->AddComponent<EnemyController>();
                const json& d = *enemyData;
                enemy->aniEnemy = root->GetComponent<platform::Animation>();
                // Clip names are set without looking them up in the model, so it is up to the
                // chaser's model to provide all six.
                enemy->aniRun = "aniRun";
                enemy->aniJump = "aniJump";
                enemy->aniFall = "aniFall";
                enemy->aniStan = "aniStan";
                enemy->aniAttack = "aniAttack";
                enemy->aniIdleStart = "aniIdleStart";
                enemy->numEditSpeed = d.value("numEditSpeed", 0.75f);
                enemy->timeDelayFollow = d.value("timeDelayFollow", 10);
                enemy->speedMoveNearFar = d.value("speedMoveNearFar", 15);
                enemy->pointX = d.value("pointX", 0.f);
                enemy->pointZNear = d.value("pointZNear", -7.f);
                enemy->pointZFar = d.value("pointZFar", -26.f);
                return root;
            });

        const json& pc = doc.at("policeCar");
        ModelDataPtr carModel = LoadModel(pc.at("model").get<std::string>(), err);
        if (!carModel) return false;
        Vec3 size{pc.at("size")[0].get<float>(), pc.at("size")[1].get<float>(),
                  pc.at("size")[2].get<float>()};
        // Defaults to half the height, which rests the box on the root's origin: a height of 3
        // gives a centre at 1.5 and a span from 0 to 3.
        float centerY = pc.value("centerY", size.y * 0.5f);
        policeCar_ = platform::Prefab(
            pc.at("model").get<std::string>(), [carModel, size, centerY](Transform* parent) {
                GameObject* root = platform::ModelInstantiate(carModel, parent);
                if (!root) return root;
                auto* box = root->AddComponent<platform::BoxCollider>();
                box->SetSize(size);
                box->SetCenter({0, centerY, 0});
                return root;
            });
        std::vector<Board> boards;
        for (const json& b : doc.at("hoverboards")) {
            Board board;
            board.id = b.at("id").get<std::string>();
            board.model = b.at("model").get<std::string>();
            board.costSkis = b.value("costSkis", 0.f);
            board.noteSkis = b.value("noteSkis", 0);
            ModelDataPtr model = LoadModel(board.model, err);
            if (!model) return false;
            // The captures copy id, cost and note because board itself is moved into the list
            // right after.
            board.prefab =
                platform::Prefab(board.model, [model, id = board.id, cost = board.costSkis,
                                               note = board.noteSkis](Transform* parent) {
                    GameObject* root = platform::ModelInstantiate(model, parent);
                    if (!root) return root;
                    auto* skis = root->AddComponent<SkisController>();
                    skis->idSkis = id;
                    skis->costSkis = cost;
                    skis->noteSkis = note;
                    return root;
                });
            boards.push_back(std::move(board));
        }
        characters_ = std::move(out);
        boards_ = std::move(boards);
        wornItems_ = std::move(worn);
        boardSetup_ = std::move(boardSetup);
    } catch (const std::exception& ex) {
        // Parse errors, missing keys and the explicit throws all arrive here. The lists are
        // emptied so that a failed load leaves no entries from an earlier one.
        err = "characters/catalogue.json: " + std::string(ex.what());
        characters_.clear();
        boards_.clear();
        wornItems_.clear();
        return false;
    }
    return true;
}

// Templates are stored with the index of their character because a failed build is skipped: if the
// second of three fails, the second template belongs to index 2. The indexes refer to characters_,
// so make the templates again after another Load.
std::vector<GameObject*> CharacterCatalogue::MakeTemplates(Transform* parent) const {
    // Built under an inactive holder, so no template ever wakes, simulates or draws.
    GameObject* holder = GameObject::Create("HeroTemplates", parent);
    holder->SetActive(false);
    // The catalogue outlives the engine: templates of an earlier boot are gone, and a new
    // template made where one of them lay must not lead to that one's character.
    templates_.clear();
    std::vector<GameObject*> out;
    for (size_t i = 0; i < characters_.size(); ++i) {
        GameObject* t = characters_[i].prefab.Build(&holder->transform());
        if (!t) continue;
        out.push_back(t);
        templates_.emplace_back(t, i);
    }
    return out;
}

// Unlike the hero templates, these are not recorded; the ItemAddHero on each carries the prefab
// needed to make copies.
std::vector<GameObject*> CharacterCatalogue::MakeBoardTemplates(Transform* parent) const {
    GameObject* holder = GameObject::Create("SkisTemplates", parent);
    holder->SetActive(false);
    std::vector<GameObject*> out;
    for (const auto& b : boards_)
        if (GameObject* t = b.prefab.Build(&holder->transform())) {
            // Worn under the runner's feet as "Skis", and on its back as the spare.
            auto* add = t->AddComponent<ItemAddHero>();
            add->setupItem = boardSetup_;
            add->model = b.prefab;
            out.push_back(t);
        }
    return out;
}

std::vector<GameObject*> CharacterCatalogue::MakeItemTemplates(Transform* parent) const {
    GameObject* holder = GameObject::Create("ItemTemplates", parent);
    holder->SetActive(false);
    std::vector<GameObject*> out;
    for (const auto& w : wornItems_) {
        GameObject* t = w.prefab.Build(&holder->transform());
        // A failed build is replaced by an empty object, so the result keeps the order and length
        // of wornItems_.
        if (!t) t = GameObject::Create(w.prefab.name(), &holder->transform());
        auto* add = t->AddComponent<ItemAddHero>();
        add->setupItem = w.setupItem;
        add->model = w.prefab;
        out.push_back(t);
    }
    return out;
}

// Matches by address, so only objects from the latest MakeTemplates call are found; anything else
// gives null.
const platform::Prefab* CharacterCatalogue::PrefabOf(const GameObject* templateObject) const {
    for (const auto& [t, i] : templates_)
        if (t == templateObject) return &characters_[i].prefab;
    return nullptr;
}

GameObject* CharacterCatalogue::CopyChosen(Transform* parent, Vec3 position,
                                           platform::Quat rotation) const {
    for (const GameObjectRef& heroRef : Modules::listHeroUse) {
        GameObject* hero = heroRef.get();
        auto* controller = hero ? hero->GetComponent<HeroController>() : nullptr;
        if (!controller || controller->idHero != Modules::codeHeroUse) continue;
        const platform::Prefab* prefab = PrefabOf(hero);
        if (!prefab || !*prefab) return nullptr;
        return Instantiate(*prefab, parent, position, rotation);
    }
    return nullptr;
}

void CharacterCatalogue::RemoveCopy(platform::Handle<GameObject>& copy) {
    GameObject* live = copy.get();
    RemoveCopy(live);
    copy.reset();
}

// Takes the pointer by reference and nulls it, so calling it again or with null does nothing.
void CharacterCatalogue::RemoveCopy(GameObject*& copy) {
    if (copy && !copy->IsDestroyed()) {
        // The shadow goes first, while its component can still be reached through the copy.
        if (auto* shadow = copy->GetComponentInChildren<ShadowFixed>(true)) shadow->RemoveShadow();
        GameObject::Destroy(copy);
    }
    copy = nullptr;
}

// The pointer refers into characters_ and is valid only until the next Load.
const CharacterCatalogue::Character* CharacterCatalogue::Find(const std::string& idHero) const {
    for (const auto& c : characters_)
        if (c.id == idHero) return &c;
    return nullptr;
}

}  // namespace zarvel
