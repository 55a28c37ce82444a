#pragma once
#include <nlohmann/json.hpp>

namespace zarvel {

// Every plain registry field (numbers, flags, texts and lists of them) under its own name;
// StatusGame as its name, pairs of floats as two-element arrays.
nlohmann::json ModulesToJson();

}  // namespace zarvel
