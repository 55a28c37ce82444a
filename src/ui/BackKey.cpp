/*
 * Remembers the frame in which the press was taken, so the mark lapses by itself on the next
 * frame.
 */
#include "ui/BackKey.h"

#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace zarvel {

using namespace platform;

namespace {
long takenFrame = -1;
}

bool BackKey::Pressed() {
    return Input::GetKeyDown(Key::Back) && takenFrame != Time::frameCount;
}

void BackKey::Take() {
    takenFrame = Time::frameCount;
}

}  // namespace zarvel
