#pragma once
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/RectTransform.h"

namespace zarvel::platform {

class Graphic;

// The root of an interface tree. Its reference size is 480 by 800 (portrait); the scale
// factor is the smaller of width / 480 and height / 800, so the whole reference area
// always fits the window and the longer side gains room (anchored widgets follow it).
// Canvases are drawn in ascending sortingOrder, each in hierarchy order.
class Canvas : public Component {
public:
    static inline Vec2 referenceResolution{480, 800};
    int sortingOrder = 0;

    float scaleFactor() const;
    // The canvas's own frame: reference units scaled to the screen.
    RectTransform::Frame RootFrame() const;

    // What a walk of the tree sees at each live object.
    struct Node {
        GameObject* object;
        RectTransform* rect;  // null for objects without one: they take their parent's
        RectTransform::Frame frame;
        UiRect clip;  // screen pixels; everything outside is cut
        bool clipped;
        float alpha;  // product of the group alphas above
        bool interactable;
        bool blocksRaycasts;
        float canvasScale;  // screen pixels per reference unit
    };
    // Depth first, parents before children, in drawing order. Inactive objects are skipped.
    void Walk(const std::function<void(const Node&)>& visit) const;

    // Enabled canvases on active objects, in drawing order.
    static std::vector<Canvas*> Active();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
};

}  // namespace zarvel::platform
