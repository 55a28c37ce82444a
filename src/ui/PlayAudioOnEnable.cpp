/*
 * Hands the shared bonus clip to Modules on every enable.
 */
#include "ui/PlayAudioOnEnable.h"

#include "state/Modules.h"

namespace zarvel {

void PlayAudioOnEnable::OnEnable() {
    Modules::PlayAudioClipFree(Modules::audioBonusText, false);
}

}  // namespace zarvel
