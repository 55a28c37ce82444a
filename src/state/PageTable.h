#pragma once
#include <array>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvel::platform {
class GameObject;
}

namespace zarvel {

// The six full-screen pages. Code names a page by its id; its container's name, what the
// back key does on it and where the mystery box page returns to come from the one table
// below, and every list of pages derives from that table.
enum class PageId { mainGame, heroConstruct, shopItem, achievement, highScore, openBox };

// What the back key does on a page.
enum class PageBack {
    mainMenu,       // the main page's own: closes a dialog, pauses a run, opens the settings
    goHome,         // ButtonGoHomeClick (a purchase being asked for is cancelled first)
    tapToContinue,  // TapToContinue: on to the mystery boxes or the rankings
    none,           // nothing
};

class PageTable {
public:
    struct Entry {
        PageId id;
        const char* container;  // the container object's name ("ContainShopItem")
        PageBack back;
        // Where the mystery box page goes once its boxes are open, as
        // Modules::nextPageOpenBox holds it; "" for a page it never returns to.
        const char* afterOpenBox;
    };
    // In the order the state dump lists the shown page; every page but the main one can be
    // reached from the main page (--show-page).
    static constexpr auto kPages = std::to_array<Entry>({
        {PageId::mainGame, "ContainMainGame", PageBack::mainMenu, ""},
        {PageId::heroConstruct, "ContainHeroConstruct", PageBack::goHome, ""},
        {PageId::shopItem, "ContainShopItem", PageBack::goHome, "ShopItems"},
        {PageId::achievement, "ContainAchievement", PageBack::goHome, "ShowAchievement"},
        {PageId::highScore, "ContainHighScore", PageBack::tapToContinue, ""},
        {PageId::openBox, "ContainOpenBox", PageBack::none, ""},
    });

    static constexpr const Entry& Of(PageId id) {
        for (const Entry& e : kPages)
            if (e.id == id) return e;
        return kPages[0];
    }
    static constexpr const char* ContainerName(PageId id) { return Of(id).container; }
    static constexpr const char* AfterOpenBox(PageId id) { return Of(id).afterOpenBox; }

    // The registry's container of a page (null until the page is built).
    static platform::GameObject* Container(PageId id);
    // The page whose container has that name; false when none has.
    static bool FindByName(std::string_view container, PageId& out);
    // The page a Modules::nextPageOpenBox value names; false when none.
    static bool FindAfterOpenBox(std::string_view value, PageId& out);
};

// Where the mystery box page goes once its boxes are open (Modules::nextPageOpenBox): a
// page, saved in the dump as its entry's afterOpenBox text. A text that names no such page
// holds the main page, which the box page never goes to: it goes home instead.
class PageAfterOpenBox {
public:
    constexpr PageAfterOpenBox(PageId page) : page_(page) {}
    PageAfterOpenBox(std::string_view text) : page_(PageId::mainGame) {
        PageTable::FindAfterOpenBox(text, page_);
    }
    PageAfterOpenBox(const char* text) : PageAfterOpenBox(std::string_view(text ? text : "")) {}
    PageAfterOpenBox(const std::string& text) : PageAfterOpenBox(std::string_view(text)) {}

    constexpr PageId page() const { return page_; }
    constexpr std::string_view Text() const { return PageTable::AfterOpenBox(page_); }

    friend constexpr bool operator==(PageAfterOpenBox a, PageAfterOpenBox b) {
        return a.page_ == b.page_;
    }
    friend std::ostream& operator<<(std::ostream& os, PageAfterOpenBox p) { return os << p.Text(); }

private:
    PageId page_;
};

// Every page has one entry, at the place of its id.
static_assert([] {
    for (size_t i = 0; i < PageTable::kPages.size(); ++i)
        if (size_t(PageTable::kPages[i].id) != i) return false;
    return true;
}());

}  // namespace zarvel
