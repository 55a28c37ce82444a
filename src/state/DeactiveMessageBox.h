#pragma once
#include "platform/core/Behaviour.h"

namespace zarvel {

// On every dialog: its opening animation plays the show sound, its closing animation
// hides it. Also the one way every dialog is opened and closed.
class DeactiveMessageBox : public platform::Behaviour {
public:
    DeactiveMessageBox();
    void DeactiveBox();
    void PlayAudioShow();

    // Active, "TriOpen", the button sound.
    static void OpenBox(platform::GameObject* box);
    // "TriClose": the closing animation hides the dialog when it ends.
    static void CloseBox(platform::GameObject* box);
    static bool IsOpen(const platform::GameObject* box);
    // The button sound: every button plays it, never as a coin sound.
    static void PlayButtonSound();
};

}  // namespace zarvel
