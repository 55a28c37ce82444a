#include "progression/ButtonDownItem.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace zarvel {

using namespace platform;

RectTransform* ButtonDownItem::Row() const {
    // The button sits two levels below its row; with either parent missing the result is null and
    // the button does nothing.
    Transform* up = transform().parent();
    Transform* row = up ? up->parent() : nullptr;
    return row ? row->gameObject()->GetComponent<RectTransform>() : nullptr;
}

void ButtonDownItem::Start() {
    if (myScrollrect) {
        originElas_ = myScrollrect->elasticity;
        originDeceler_ = myScrollrect->decelerationRate;
    }
    // Height change per step: (160 - 80) / 10 = 8 with the defaults. A timeRun of 0 would divide
    // by zero, so the step is 0 and FixedUpdate jumps straight to the final height.
    stepRun_ = timeRun > 0 ? (maxHeightItem - minHeightItem) / float(timeRun) : 0;
    layoutEdit_ = Row();
}

void ButtonDownItem::ButtonClick() {
    if (statusOpen)
        ButtonUp();
    else
        ButtonDown();
}

void ButtonDownItem::ButtonDown() {
    if (mesRun_ || !layoutEdit_) return;
    typeRun_ = 1;
    runTime_ = 0;
    mesRun_ = true;
    if (myScrollrect) {
        myScrollrect->elasticity = 0;
        myScrollrect->decelerationRate = 0;
        myScrollrect->StopMovement();
    }
    // A row near the bottom of the view pulls the list up as it opens, so it stays whole.
    pullUp_ = false;
    if (myScrollrect && myScrollrect->viewport) {
        const UiRect view = myScrollrect->viewport->CanvasRect();
        const UiRect row = layoutEdit_.get()->CanvasRect();
        const float grow = maxHeightItem - minHeightItem;
        pullUp_ = row.min.y - grow < view.min.y + pointWorld;
    }
    if (!listItems) return;
    for (Transform* other : listItems->transform().children()) {
        Transform* but = other->Find("AllElements/ButDown");
        auto* down = but ? but->gameObject()->GetComponent<ButtonDownItem>() : nullptr;
        if (down && down != this && down->statusOpen) down->ButtonUp();
    }
}

void ButtonDownItem::ButtonUp() {
    if (mesRun_ || !layoutEdit_) return;
    typeRun_ = -1;
    runTime_ = 0;
    mesRun_ = true;
    pullUp_ = false;
}

void ButtonDownItem::FixedUpdate() {
    RectTransform* row = mesRun_ ? layoutEdit_.get() : nullptr;
    if (!row) return;
    if (runTime_ < timeRun) {
        ++runTime_;
        row->sizeDelta.y += float(typeRun_) * stepRun_;
        if (typeRun_ > 0 && pullUp_ && objParent)
            if (auto* content = objParent->GetComponent<RectTransform>())
                content->anchoredPosition.y += stepRun_;
    }
    if (runTime_ >= timeRun) {
        statusOpen = typeRun_ > 0;
        row->sizeDelta.y = statusOpen ? maxHeightItem : minHeightItem;
        mesRun_ = false;
        if (myScrollrect) {
            myScrollrect->elasticity = originElas_;
            myScrollrect->decelerationRate = originDeceler_;
        }
    }
    StackRows(listItems, spaceItem);
}

void ButtonDownItem::StackRows(GameObject* listItems, float spaceItem) {
    if (!listItems) return;
    float y = 0;
    for (Transform* child : listItems->transform().children()) {
        auto* rt = child->gameObject()->GetComponent<RectTransform>();
        // Rows already destroyed but still listed must not leave a gap.
        if (!rt || child->gameObject()->IsDestroyed()) continue;
        rt->anchoredPosition.y = -y;
        y += rt->sizeDelta.y + spaceItem;
    }
    // The gap after the last row counts too: heights 80 and 160 with a gap of 8 put the rows at 0
    // and -88 and make the list 256 tall.
    if (auto* list = listItems->GetComponent<RectTransform>()) list->sizeDelta.y = y;
}

}  // namespace zarvel
