#pragma once

namespace zarvel {

// The load state of one advert kind.
enum class AdsState { None = 0, Created = 1, Loading = 2, Loaded = 3, Error = 4 };

}  // namespace zarvel
