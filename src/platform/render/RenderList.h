#pragma once
#include <cstddef>
#include <vector>

namespace zarvel::platform {

// The live components of one kind (enabled, on active objects), kept by the components
// themselves from OnEnable/OnDisable so the renderer never walks the scene graph.
// Removal swaps with the last entry: O(1), order not kept.
template <class T>
class RenderList {
public:
    void Add(T* item, size_t* slot) {
        if (*slot != kNone) return;
        *slot = items_.size();
        items_.push_back(item);
    }
    void Remove(size_t* slot) {
        if (*slot == kNone || *slot >= items_.size()) {
            *slot = kNone;
            return;
        }
        T* last = items_.back();
        items_[*slot] = last;
        last->renderSlot_ = *slot;
        items_.pop_back();
        *slot = kNone;
    }
    const std::vector<T*>& items() const { return items_; }
    static constexpr size_t kNone = size_t(-1);

private:
    std::vector<T*> items_;
};

}  // namespace zarvel::platform
