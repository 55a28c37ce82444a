#pragma once
#include "online/ResultBackdrop.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace zarvel {

// The race result's background and glow in the winner's or the loser's colours.
class ColorBGWinLose : public platform::Behaviour, public ResultBackdrop {
public:
    platform::MaterialPtr matBackground, matGlow;
    platform::Color winBackground = platform::Color::FromHex(0x2a9d8f);
    platform::Color loseBackground = platform::Color::FromHex(0x6d597a);
    platform::Color winGlow = platform::Color::FromHex(0xffd166);
    platform::Color loseGlow = platform::Color::FromHex(0x8d99ae);

    void SetColor(bool winStatus) override;
};

}  // namespace zarvel
