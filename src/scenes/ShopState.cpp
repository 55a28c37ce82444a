#include "scenes/ShopState.h"

#include <nlohmann/json.hpp>

#include "platform/app/StateDump.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "progression/BuyFeedback.h"
#include "progression/ChangeImageClick.h"
#include "progression/MessageConfirmBuy.h"
#include "progression/PageConstructHero.h"
#include "run/HeroController.h"
#include "run/PanelShowUseItem.h"
#include "run/SkisController.h"
#include "state/Modules.h"

namespace zarvel {

using namespace platform;
using nlohmann::json;

namespace {

json Runner() {
    auto* hero = Modules::mainCharacter && !Modules::mainCharacter.get()->IsDestroyed()
                     ? Modules::mainCharacter.get()->GetComponent<HeroController>()
                     : nullptr;
    if (!hero) return nullptr;
    auto* skis = hero->mySkis ? hero->mySkis->GetComponent<SkisController>() : nullptr;
    return {{"idHero", hero->idHero}, {"idSkis", skis ? json(skis->idSkis) : json(nullptr)}};
}

json PowerUps() {
    json out = json::array();
    // codeItemNow is used as an index into the name table, so it must be a valid item code. The
    // pair timeUseItem becomes an array of two numbers.
    for (auto* p : PanelShowUseItem::All())
        out.push_back({{"codeItem", kTypeItemsNames[size_t(p->codeItemNow)]},
                       {"timeUseItem", {p->timeUseItem.x, p->timeUseItem.y}},
                       {"totalTime", p->totalTime},
                       {"stepsLeft", p->StepsLeft()}});
    return out;
}

json Entries(GameObject* content) {
    json out = json::array();
    if (!content) return out;
    // true takes in inactive entries too, so the list of the hidden tab is reported as well.
    for (auto* click : content->GetComponentsInChildren<ChangeImageClick>(true)) {
        json e = {
            {"code", click->codeObject}, {"front", click->front()}, {"turned", click->turned()}};
        // These three keys exist only while the entry has a live model. activeSelf is the model's
        // own switch, so it can be true inside a hidden panel.
        if (click->thumbnail && !click->thumbnail->IsDestroyed()) {
            e["thumbnail"] = click->thumbnail->name();
            e["layer"] = Layers::LayerToName(click->thumbnail->layer());
            e["thumbnailShown"] = click->thumbnail->activeSelf();
        }
        out.push_back(e);
    }
    return out;
}

json HeroPage(const PageConstructHero* page) {
    if (!page) return nullptr;
    auto name = [](GameObject* go) {
        return go && !go->IsDestroyed() ? json(go->name()) : json(nullptr);
    };
    json j = {{"codeHeroChoose", page->codeHeroChoose()},
              {"codeSkisChoose", page->codeSkisChoose()},
              {"heroChooseShow", name(page->heroChooseShow())},
              {"skisChooseShow", name(page->skisChooseShow())},
              {"listBuilding", page->listBuilding()},
              {"voicesPlaying", page->voicesPlaying()},
              {"entriesHero", Entries(page->contentHero)},
              {"entriesSkis", Entries(page->contentSkis)}};
    for (auto [key, scroll] :
         {std::pair{"scrollHero", page->scrollHero}, {"scrollSkis", page->scrollSkis}})
        j[key] = scroll ? json(scroll->verticalNormalizedPosition()) : json(nullptr);
    if (GameObject* shown = page->heroChooseShow(); shown && !shown->IsDestroyed())
        j["showYaw"] = shown->transform().localEulerAngles().y;
    return j;
}

// The shown texts of the shop and the characters page by path, as the player reads them.
json VisibleTexts() {
    json texts = json::object();
    for (GameObject* page : {Modules::containShopItem.get(), Modules::containHeroConstruct.get()}) {
        Transform* canvas =
            page && !page->IsDestroyed() ? page->transform().Find("Canvas") : nullptr;
        if (!canvas || !canvas->gameObject()->activeInHierarchy()) continue;
        for (auto* text : canvas->gameObject()->GetComponentsInChildren<Text>(false))
            if (!text->text.empty()) texts[text->gameObject()->Path()] = text->text;
    }
    return texts;
}

// The shop's buy buttons that refused a press, by path, and the question before a costly
// purchase.
json Purchase() {
    json refused = json::object();
    json confirm = {{"shown", false}, {"price", nullptr}};
    for (GameObject* page : {Modules::containShopItem.get(), Modules::containHeroConstruct.get()}) {
        Transform* canvas =
            page && !page->IsDestroyed() ? page->transform().Find("Canvas") : nullptr;
        if (!canvas) continue;
        for (auto* f : canvas->gameObject()->GetComponentsInChildren<BuyFeedback>(true)) {
            if (f->refusals == 0) continue;
            const Color c = f->textCost ? f->textCost->color : Color{};
            refused[f->gameObject()->Path()] = {{"refusals", f->refusals},
                                                {"showing", f->showing()},
                                                {"offsetX", f->transform().localPosition().x},
                                                {"priceColor", {c.r, c.g, c.b}}};
        }
        if (auto* box = canvas->Find("ConfirmBuyBox");
            box && box->gameObject()->activeInHierarchy()) {
            confirm["shown"] = true;
            if (auto* price = box->Find("Panel/TextPrice"))
                if (auto* text = price->gameObject()->GetComponent<Text>())
                    confirm["price"] = text->text;
        }
    }
    return {{"refused", refused}, {"confirm", confirm}};
}

}  // namespace

void ShopState::Install(const PageConstructHero* heroPage) {
    StateDump::AddSection("progression", [heroPage] {
        return json{{"runner", Runner()},
                    {"powerUps", PowerUps()},
                    {"heroPage", HeroPage(heroPage)},
                    {"purchase", Purchase()},
                    {"visibleTexts", VisibleTexts()}};
    });
}

}  // namespace zarvel
