/*
 * Recolours two materials for a win or a loss, skipping whichever one is unset.
 */
#include "ui/ColorBGWinLose.h"

namespace zarvel {

void ColorBGWinLose::SetColor(bool winStatus) {
    if (matBackground) matBackground->color = winStatus ? winBackground : loseBackground;
    if (matGlow) matGlow->color = winStatus ? winGlow : loseGlow;
}

}  // namespace zarvel
