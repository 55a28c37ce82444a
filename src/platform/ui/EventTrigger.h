#pragma once
#include "platform/ui/PointerTarget.h"
#include "platform/ui/UiEvent.h"

namespace zarvel::platform {

// Pointer events handed to callbacks bound in the scene: the run's full-screen input
// area uses it for its pressed, held and released calls.
class EventTrigger : public PointerTarget {
public:
    UiEvent<const PointerEventData&> onPointerDown;
    UiEvent<const PointerEventData&> onPointerHeld;
    UiEvent<const PointerEventData&> onPointerUp;
    UiEvent<const PointerEventData&> onPointerClick;

    void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(e); }
    void OnPointerHeld(const PointerEventData& e) override { onPointerHeld.Invoke(e); }
    void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(e); }
    void OnPointerClick(const PointerEventData& e) override { onPointerClick.Invoke(e); }
};

}  // namespace zarvel::platform
