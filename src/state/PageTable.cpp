#include "state/PageTable.h"

#include "state/Modules.h"

#include "platform/core/GameObject.h"

namespace zarvel {

namespace {

// The registry holds the containers under the names the game's code reads them by.
platform::GameObject* Field(PageId id) {
    switch (id) {
        case PageId::mainGame:
            return Modules::containMainGame.get();
        case PageId::heroConstruct:
            return Modules::containHeroConstruct.get();
        case PageId::shopItem:
            return Modules::containShopItem.get();
        case PageId::achievement:
            return Modules::containAchievement.get();
        case PageId::highScore:
            return Modules::containHighScore.get();
        case PageId::openBox:
            return Modules::containOpenBox.get();
    }
    return Modules::containMainGame.get();
}

}  // namespace

platform::GameObject* PageTable::Container(PageId id) {
    return Field(id);
}

bool PageTable::FindByName(std::string_view container, PageId& out) {
    for (const Entry& e : kPages)
        if (container == e.container) {
            out = e.id;
            return true;
        }
    return false;
}

bool PageTable::FindAfterOpenBox(std::string_view value, PageId& out) {
    for (const Entry& e : kPages)
        if (*e.afterOpenBox && value == e.afterOpenBox) {
            out = e.id;
            return true;
        }
    return false;
}

}  // namespace zarvel
