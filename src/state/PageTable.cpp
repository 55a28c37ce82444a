#include "state/PageTable.h"

#include "state/Modules.h"

namespace zarvel {

namespace {

// The registry holds the containers under the names the game's code reads them by.
platform::GameObject* Field(PageId id) {
    switch (id) {
        case PageId::mainGame:
            return Modules::containMainGame;
        case PageId::heroConstruct:
            return Modules::containHeroConstruct;
        case PageId::shopItem:
            return Modules::containShopItem;
        case PageId::achievement:
            return Modules::containAchievement;
        case PageId::highScore:
            return Modules::containHighScore;
        case PageId::openBox:
            return Modules::containOpenBox;
    }
    return Modules::containMainGame;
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
