#pragma once
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "lang/AllLanguages.h"
#include "platform/assets/AssetPaths.h"

namespace zarvel::test {

// Every list of the table, texts and family items alike, with a name for messages
// ("menuTapToPlay", "heroInfoHero[3]").
inline void ForEachList(const std::function<void(const std::string&, const TextList&)>& visit) {
    for (const auto& e : AllLanguages::Entries()) {
        if (e.text) {
            visit(e.name, *e.text);
            continue;
        }
        for (size_t i = 0; i < e.family->size(); ++i)
            visit(std::string(e.name) + "[" + std::to_string(i) + "]", (*e.family)[i]);
    }
}

// "DE (3)" for messages.
inline std::string LanguageName(size_t lang) {
    return AllLanguages::listLangShort.at(lang) + " (" + std::to_string(lang) + ")";
}

// The text file the game loads at start-up, and a JSON file of the source assets.
inline std::string TextFilePath() {
    return platform::AssetPaths::FindSource(AllLanguages::kTextsFile);
}
inline nlohmann::json ReadSourceJson(const std::string& relative) {
    std::ifstream in(platform::AssetPaths::FindSource(relative));
    return nlohmann::json::parse(in);
}

}  // namespace zarvel::test
