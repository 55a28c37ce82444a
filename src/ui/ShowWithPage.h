#pragma once
#include <vector>

#include "platform/core/Behaviour.h"

namespace zarvel {

// Shows and hides other objects with its own (the main page's interface goes with the
// main page's container).
class ShowWithPage : public platform::Behaviour {
public:
    std::vector<platform::GameObject*> linked;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Show(bool shown);
};

}  // namespace zarvel
