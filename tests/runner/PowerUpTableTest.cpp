// Each timed power-up, taken on a real runner: it lasts its own base range plus its own
// upgrade level, wears its own models, shows its own timer icon, counts its own shop row,
// and ends as its kind does (with its timer, or by falling after it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "progression/ShopLedger.h"
#include "run/PanelShowUseItem.h"
#include "runner/RunnerFixture.h"

namespace zarvel::test {
namespace {

using platform::GameObject;
using platform::Vec2;

struct TimedCase {
    const char* name;
    TypeItems kind;
    bool* flag;     // the registry's; null: the runner keeps it
    Vec2* timeUse;  // null: not in the registry, nor upgraded
    int* levelUpgrade;
    // A base range and a level different for every kind, and the range they give.
    Vec2 base;
    int level;
    Vec2 lasts;
    int iconIndex;  // in Modules::listIconItem: 0 hoverboard ... 5 hoverbike
    int shopRow;    // the upgrade row: 0 jetpack ... 5 hoverboard; -1 none
    std::vector<std::string> worn;
    bool endsWithTimer;  // otherwise by the fall that follows it
};

// timeAddPerLevel is 3 seconds.
// clang-format off
const TimedCase kTimed[] = {
    {"sneaker", TypeItems::sneaker, &Modules::usePower, &Modules::timeUsePower,
     &Modules::levelUpgradePower, {1, 2}, 2, {7, 8}, 1, 1, {"ShoeLeft", "ShoeRight"}, true},
    {"magnet", TypeItems::magnet, &Modules::useMagnet, &Modules::timeUseMagnet,
     &Modules::levelUpgradeMagnet, {2, 3}, 3, {11, 12}, 2, 2, {"Magnet"}, true},
    {"jetpack", TypeItems::jetpack, &Modules::useRocket, &Modules::timeUseRocket,
     &Modules::levelUpgradeRocket, {3, 4}, 1, {6, 7}, 3, 0, {"Rocket"}, false},
    {"xpoint", TypeItems::xpoint, &Modules::useXPoint, &Modules::timeUseXPoint,
     &Modules::levelUpgradeXPoint, {4, 5}, 4, {16, 17}, 4, 3, {}, true},
    {"hoverbike", TypeItems::hoverbike, &Modules::useCable, &Modules::timeUseCable,
     &Modules::levelUpgradeCable, {5, 6}, 5, {20, 21}, 5, 4, {"Cable"}, false},
    {"hoverboard", TypeItems::hoverboard, &Modules::useSkis, &Modules::timeUseSkis,
     &Modules::levelUpgradeSkis, {6, 7}, 6, {24, 25}, 0, 5, {"Skis"}, true},
};
// clang-format on

void PrintTo(const TimedCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerUpTable : public RunnerTest, public ::testing::WithParamInterface<TimedCase> {
public:
    void SetUp() override {
        RunnerTest::SetUp();
        Modules::containMesItems = GameObject::Create("ContainMesItems");
        Modules::containEffectAddPoint = GameObject::Create("ContainEffectAddPoint");
        const auto worn = catalogue.MakeItemTemplates(nullptr);
        for (size_t i = 0; i < worn.size(); ++i) {
            const std::string& field = catalogue.wornItems()[i].field;
            for (auto [name, slot] : {std::pair{"itemShoeLeft", &Modules::itemShoeLeft},
                                      {"itemShoeRight", &Modules::itemShoeRight},
                                      {"itemMagnet", &Modules::itemMagnet},
                                      {"itemRocket", &Modules::itemRocket},
                                      {"itemCable", &Modules::itemCable}})
                if (field == name) *slot = worn[i];
        }
        // Icons told apart by their rectangle's x.
        Modules::listIconItem.clear();
        for (int i = 0; i < 8; ++i)
            Modules::listIconItem.push_back(
                std::make_shared<platform::Sprite>(nullptr, glm::ivec4{i, 0, 1, 1}));
        for (const TimedCase& c : kTimed) {
            if (c.timeUse) *c.timeUse = c.base;
            if (c.levelUpgrade) *c.levelUpgrade = c.level;
        }
    }
    static int Named(platform::Transform* t, const std::string& name) {
        int n = 0;
        for (auto* c : t->children()) n += (c->gameObject()->name() == name) + Named(c, name);
        return n;
    }
    static PanelShowUseItem* Timer(TypeItems kind) {
        for (auto* p : PanelShowUseItem::All())
            if (p->codeItemNow == kind) return p;
        return nullptr;
    }
};

TEST_P(PowerUpTable, TakenItLastsWearsShowsAndEndsAsItsKindDoes) {
    const TimedCase& c = GetParam();
    EXPECT_EQ(PanelShowUseItem::GetTimeItemUse(c.kind), c.lasts);
    if (c.shopRow >= 0) {
        EXPECT_EQ(ShopLedger::UpgradeLevel(c.shopRow), c.level) << "its upgrade row";
    }

    HeroController* hero = SpawnRunner();
    bool* flag = c.flag ? c.flag : &hero->powerUps.Flag(c.kind);
    if (c.kind == TypeItems::hoverboard) {
        Modules::totalSkis = 3;
        hero->UseSkis();
    } else {
        hero->RunFunctionItem(c.kind, 0, false);
    }
    ASSERT_TRUE(*flag);
    for (const TimedCase& o : kTimed)
        if (const TypeItems other = o.kind; other != c.kind) {
            EXPECT_EQ(Timer(other), nullptr) << "no timer of another kind";
        }

    PanelShowUseItem* timer = Timer(c.kind);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->timeUseItem, c.lasts);
    auto* icon = timer->transform().Find("Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->gameObject()->GetComponent<platform::Image>()->sprite.rect.x, c.iconIndex);
    for (const std::string& name : c.worn)
        EXPECT_NE(Modules::GetChildGameObject(hero->gameObject(), name), nullptr) << name;

    // Taken again: no second model, the same timer.
    if (c.kind != TypeItems::hoverboard) {
        hero->RunFunctionItem(c.kind, 0, false);
        EXPECT_EQ(PanelShowUseItem::All().size(), 1u);
        Frames(1);
        for (const std::string& name : c.worn) {
            EXPECT_EQ(Named(&hero->transform(), name), 1) << name;
        }
    }

    // Its time runs out.
    timer->runTimeCool = timer->totalTime;
    FramesUntil([&] { return Timer(c.kind) == nullptr; }, 60);
    ASSERT_EQ(Timer(c.kind), nullptr);
    if (!c.endsWithTimer) {
        EXPECT_TRUE(*flag) << "a flight outlasts its timer until it comes down";
        FramesUntil([&] { return !*flag; }, 60 * 10);
    }
    EXPECT_FALSE(*flag);
    Frames(1);
    for (const std::string& name : c.worn)
        EXPECT_EQ(Modules::GetChildGameObject(hero->gameObject(), name), nullptr) << name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PowerUpTable, ::testing::ValuesIn(kTimed),
                         [](const ::testing::TestParamInfo<TimedCase>& p) {
                             return std::string(p.param.name);
                         });

// Kinds with no range of their own time like the hoverboard.
using PowerUpDurations = RunnerTest;
TEST_F(PowerUpDurations, KindsWithoutARangeOfTheirOwnLastLikeTheHoverboard) {
    Modules::timeUseSkis = {6, 7};
    Modules::levelUpgradeSkis = 2;
    for (TypeItems kind : {TypeItems::coin, TypeItems::key, TypeItems::trampoline,
                           TypeItems::balloon, TypeItems::roadBonus, TypeItems::mysteryBox})
        EXPECT_EQ(PanelShowUseItem::GetTimeItemUse(kind), Vec2(12, 13)) << TypeItemsName(kind);
}

}  // namespace
}  // namespace zarvel::test
