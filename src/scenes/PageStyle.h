#pragma once
#include "platform/core/Math.h"

namespace zarvel::pagestyle {

// The colours every page and dialog shares: green to play, gold to buy, blue for the
// rest, red to share or warn, white text and pale notes.
inline const platform::Color kGreen = platform::Color::FromHex(0x38b000);
inline const platform::Color kBlue = platform::Color::FromHex(0x3a86ff);
inline const platform::Color kGold = platform::Color::FromHex(0xffb703);
inline const platform::Color kRed = platform::Color::FromHex(0xef476f);
inline const platform::Color kWhite = platform::Color::FromHex(0xffffff);
inline const platform::Color kPale = platform::Color::FromHex(0xcfe6f5);

}  // namespace zarvel::pagestyle
