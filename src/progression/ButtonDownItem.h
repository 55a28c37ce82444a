#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace zarvel::platform {
class RectTransform;
class ScrollRect;
}  // namespace zarvel::platform

namespace zarvel {

// The open-and-close arrow of an upgrade row: the row grows from its short to its tall
// height (showing its note) over a few physics steps, closing every other open row, and
// the rows below move down with it.
class ButtonDownItem : public platform::Behaviour {
public:
    platform::GameObject* listItems = nullptr;  // the container of all rows
    float minHeightItem = 80, maxHeightItem = 160;
    int timeRun = 10;  // physics steps
    bool statusOpen = false;
    platform::GameObject* objParent = nullptr;  // the scrolled content
    platform::ScrollRect* myScrollrect = nullptr;
    float pointWorld = -1;
    // Gap between stacked rows.
    float spaceItem = 8;

    void Start() override;
    void FixedUpdate() override;
    void ButtonClick();
    void ButtonDown();
    void ButtonUp();
    bool running() const { return mesRun_; }

    // Stacks the rows of a list from its top by their heights and sizes the list to fit.
    static void StackRows(platform::GameObject* listItems, float spaceItem);

private:
    platform::RectTransform* Row() const;
    float originElas_ = 0.1f, originDeceler_ = 0.135f;
    platform::Handle<platform::RectTransform> layoutEdit_;
    float stepRun_ = 0;
    bool mesRun_ = false, pullUp_ = false;
    int runTime_ = 0, typeRun_ = 1;
};

}  // namespace zarvel
