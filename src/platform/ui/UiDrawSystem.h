#pragma once
#include "platform/anim/AnimatedProperties.h"
#include "platform/core/EngineSystem.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiMesh.h"

namespace zarvel::platform {

// Builds the interface's draw list once a frame, after LateUpdate, from every active
// canvas, and offers it to the renderer through UiOverlay. Also writes the interface
// properties that animator clips drive.
class UiDrawSystem : public EngineSystem, public AnimatedProperties, public UiOverlay {
public:
    UiDrawSystem();
    ~UiDrawSystem() override;
    int order() const override { return 100; }
    void Render() override;
    void SetAnimated(GameObject& go, AnimatorProperty property, Vec4 value) override;
    const DrawList* Overlay() const override { return &list_; }

    // Builds the list now (tests and the benchmark call it without a frame).
    static const DrawList& Build();
    static const DrawList& drawList() { return list_; }

private:
    static void Emit(const UiMesh& mesh, const Canvas::Node& node);
    static void EmitCopy(const UiMesh& mesh, const Canvas::Node& node, Vec2 offset, const Color& c);
    static inline DrawList list_;
    static inline UiMesh scratch_;
    static inline UiMesh copy_;
};

}  // namespace zarvel::platform
