/*
 * Shows timeBegin and lowers it by one per beat; from 3, the third beat reaches zero, sets the
 * time scale back to 1, hides the parent and destroys the number.
 */
#include "ui/UpdateCountTime.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace zarvel {

using namespace platform;

UpdateCountTime::UpdateCountTime() {
    RegisterMethod("UpdateValueCount", [this] { UpdateValueCount(); });
}

void UpdateCountTime::Start() {
    // A text assigned beforehand is kept.
    if (!text) text = gameObject()->GetComponent<Text>();
    Show();
}

void UpdateCountTime::Show() {
    if (text) text->SetText(std::to_string(timeBegin));
}

void UpdateCountTime::UpdateValueCount() {
    --timeBegin;
    Show();
    if (timeBegin > 0) return;
    Time::timeScale = 1;
    if (parentMe) parentMe->SetActive(false);
    GameObject::Destroy(gameObject());
}

}  // namespace zarvel
