#pragma once
#include <memory>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "run/TypeItems.h"

namespace zarvel::platform {
class GameObject;
class Image;
struct Sprite;
}  // namespace zarvel::platform

namespace zarvel {

// One on-screen power-up timer under Modules::containMesItems: counts its power-up down in
// physics steps and ends it. Timers sit in two columns; even slots left, odd slots right.
class PanelShowUseItem : public platform::Behaviour {
public:
    int numberSlot = 0;
    TypeItems codeItemNow = TypeItems::hoverboard;
    platform::Vec2 timeUseItem{0};
    int totalTime = 0;
    int runTimeCool = 0;
    platform::Image* imgProgressBar = nullptr;
    bool handleContent = true;

    void Start() override;
    void FixedUpdate() override;

    // A fresh duration drawn from the range, in physics steps.
    void ResetTime(platform::Vec2 newTime);
    // The timer closes on the next step; with handleContentInput it also ends its power-up.
    void RemovePanel(bool handleContentInput);
    // Steps left, for the state dump.
    int StepsLeft() const { return totalTime > runTimeCool ? totalTime - runTimeCool : 0; }

    // The duration range of a power-up: its base range plus timeAddPerLevel per level.
    static platform::Vec2 GetTimeItemUse(TypeItems codeItem);
    // Starts (or restarts) the timer of a power-up.
    static PanelShowUseItem* SetPanelShowItem(TypeItems codeItem,
                                              const std::shared_ptr<platform::Sprite>& icon);
    static void RemoveProgress(TypeItems codeItem);
    static std::vector<PanelShowUseItem*> All();
    static bool Shown(TypeItems codeItem);

private:
    void SetClosePanel();
    void DestroyPanel();
    bool closing_ = false;
};

}  // namespace zarvel
