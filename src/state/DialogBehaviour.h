#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// A dialog's behaviour, for rooms below the dialogs that open one (the revive dialog
// opening the too-few-keys dialog): fills its texts and opens it.
class DialogBehaviour : public platform::Behaviour {
public:
    virtual void StartShowMessage() = 0;
};

}  // namespace zarvel
