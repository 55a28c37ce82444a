#include "online/GetCountryPlayer.h"

namespace zarvel {

std::string GetCountryPlayer::nameVarCodeCountry = "CodeCountry";

}  // namespace zarvel
