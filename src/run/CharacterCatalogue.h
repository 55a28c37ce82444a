#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Prefab.h"
#include "state/ItemAddHero.h"

namespace zarvel {

// The seven runners, the chaser and the police car as templates, built from the generated
// models with their clips, the runner's capsule, ray point and rigid body, and the tuning
// in assets/characters/catalogue.json.
class CharacterCatalogue {
public:
    struct Character {
        std::string id, title, model, codeBody;
        float costHero = 0;
        int noteHero = 0;
        platform::Prefab prefab;
    };

    // Reads the catalogue and the models. False with a reason when a file is missing or
    // malformed; what loaded before the fault is dropped.
    bool Load(std::string& err);

    const std::vector<Character>& characters() const { return characters_; }
    // The character with that idHero, or null.
    const Character* Find(const std::string& idHero) const;
    struct Board {
        std::string id, model;
        float costSkis = 0;
        int noteSkis = 0;
        platform::Prefab prefab;
    };
    const std::vector<Board>& boards() const { return boards_; }
    // One inactive template per hoverboard, in catalogue order (Modules::listSkisUse).
    std::vector<platform::GameObject*> MakeBoardTemplates(platform::Transform* parent) const;

    // The models the runner wears for its power-ups (models/items.json), each with its
    // registry field, the name it is worn under and where each body wears it.
    struct WornItem {
        std::string field, name;
        platform::Prefab prefab;
        std::vector<SetupItemBody> setupItem;
    };
    const std::vector<WornItem>& wornItems() const { return wornItems_; }
    // One inactive template per worn model (with its ItemAddHero), in wornItems order,
    // under an inactive holder made under parent.
    std::vector<platform::GameObject*> MakeItemTemplates(platform::Transform* parent) const;

    const platform::Prefab& chaser() const { return chaser_; }
    const platform::Prefab& policeCar() const { return policeCar_; }
    // The blob shadow copied under each character.
    const platform::Prefab& blobShadow() const { return blobShadow_; }

    // One inactive template object per character, in catalogue order, under an inactive
    // holder made under parent: the lists the menus read (Modules::listHeroUse). Copies
    // are made from the prefab of a template (PrefabOf), never from the object itself.
    std::vector<platform::GameObject*> MakeTemplates(platform::Transform* parent) const;
    // The prefab a template of MakeTemplates was built from, or null.
    const platform::Prefab* PrefabOf(const platform::GameObject* templateObject) const;
    // A showcase copy of the chosen character (Modules::codeHeroUse among
    // Modules::listHeroUse) for a page, or null when it has no template.
    platform::GameObject* CopyChosen(platform::Transform* parent, platform::Vec3 position,
                                     platform::Quat rotation) const;
    // Takes a showcase copy away with its shadow; copy becomes null.
    static void RemoveCopy(platform::GameObject*& copy);
    static void RemoveCopy(platform::Handle<platform::GameObject>& copy);

private:
    std::vector<Character> characters_;
    std::vector<Board> boards_;
    std::vector<WornItem> wornItems_;
    std::vector<SetupItemBody> boardSetup_;
    platform::Prefab chaser_, policeCar_, blobShadow_;
    mutable std::vector<std::pair<const platform::GameObject*, size_t>> templates_;
};

}  // namespace zarvel
