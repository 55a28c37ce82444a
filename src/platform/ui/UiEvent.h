#pragma once
#include <functional>
#include <vector>

namespace zarvel::platform {

// A list of callbacks a widget calls when something happens (a click, a new value).
template <class... Args>
class UiEvent {
public:
    void AddListener(std::function<void(Args...)> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        auto copy = listeners_;  // a listener may change the list
        for (auto& f : copy) f(args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace zarvel::platform
