/*
 * Fills a controller with inactive coins and power-ups that are made ahead of time. Each object
 * comes from one helper, which describes it, tags it as a high item and applies its decoration;
 * the controller keeps coins and power-ups in separate lists under a common holder.
 */
#include "scenes/AirItemsBuilder.h"

#include "platform/core/GameObject.h"
#include "run/HighItemsController.h"
#include "run/ItemInformation.h"
#include "run/TrackLibrary.h"

namespace zarvel {

using platform::Color;
using platform::GameObject;

namespace {

// All forty are created up front, as children of the holder.
constexpr int kAirCoins = 40;

GameObject* Make(GameObject* parent, const char* kind, TypeItems type, platform::Vec3 size,
                 Color color) {
    TrackObjectDesc d;
    d.kind = kind;
    d.name = type == TypeItems::coin ? "AirCoin" : "AirItem";
    d.size = size;
    d.color = color;
    // Type and height flag are written twice, to the description used for decoration and to the
    // component on the object, and the two must agree.
    d.item = TrackItemData{};
    d.item->typeItem = type;
    d.item->heightItem = true;
    auto* go = GameObject::Create(d.name, &parent->transform());
    auto* item = go->AddComponent<ItemInformation>();
    item->typeItem = type;
    item->heightItem = true;
    TrackDecoration::Apply(go, d);
    // Switched off last, once the object is complete.
    go->SetActive(false);
    return go;
}

}  // namespace

void AirItemsBuilder::Build(GameObject* poolOthers) {
    if (!poolOthers || HighItemsController::Current()) return;  // built once per game
    auto* holder = GameObject::Create("HighItems", &poolOthers->transform());
    auto* high = holder->AddComponent<HighItemsController>();
    // At the runners' flight height (20) plus half their height, where they can be reached.
    high->heighItems = 21.2f;
    for (int i = 0; i < kAirCoins; ++i)
        high->listCoins.push_back(
            Make(holder, "coin", TypeItems::coin, {1, 1, 0.2f}, Color::FromHex(0xffd60a)));
    // Rarer power-ups once each, the common ones twice.
    const std::pair<TypeItems, int> items[] = {{TypeItems::magnet, 2},    {TypeItems::sneaker, 2},
                                               {TypeItems::xpoint, 1},    {TypeItems::jetpack, 1},
                                               {TypeItems::hoverbike, 1}, {TypeItems::key, 1}};
    // The counts add up to eight objects. Two copies let the same power-up be out twice at once;
    // keys differ only in the kind they are built as.
    for (auto [type, count] : items)
        for (int i = 0; i < count; ++i)
            high->listItems.push_back(Make(holder, type == TypeItems::key ? "key" : "powerUp", type,
                                           {1.4f, 1.4f, 1.4f}, Color::FromHex(0x80ed99)));
}

}  // namespace zarvel
