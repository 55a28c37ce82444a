#pragma once
// Screens of the real game shown in each of the eleven languages, headless: the walk the
// text-fit and the layout scenarios share. Each asks its own question of every screen.
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace zarvel::test {

struct Screen {
    const char* name;
    double seconds;
    const char* script;
    std::vector<std::string> extra;
};

// What is wrong with one screen's state (empty when nothing), each line prefixed by where.
using ScreenCheck = std::function<std::string(const std::string& where, const nlohmann::json&)>;

// Every screen in every language (the languages in parallel, as a first launch takes each
// from its system locale); the failures of all, one a line.
inline std::string CheckEveryLanguage(const std::vector<Screen>& screens, const ScreenCheck& check) {
    static const char* kLocales[] = {"en_US", "ru_RU", "fr_FR", "de_DE", "es_ES", "pt_BR",
                                     "ar_SA", "ja_JP", "ko_KR", "zh_CN", "vi_VN"};
    auto language = [&](int index) {
        std::string failures;
        for (const Screen& screen : screens) {
            TempDir dir;
            std::vector<std::string> args = {"--headless",
                                             "--data-dir",
                                             dir.path() + "/data",
                                             "--seconds",
                                             std::to_string(screen.seconds),
                                             "--input",
                                             dir.File("input.txt", screen.script),
                                             "--dump-state"};
            args.insert(args.end(), screen.extra.begin(), screen.extra.end());
            auto run = RunGame(args, {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                      std::string("LANG=") + kLocales[index] + ".UTF-8"});
            const std::string where = std::string(kLocales[index]) + " " + screen.name + ": ";
            if (run.status != 0) {
                failures += where + "exit " + std::to_string(run.status) + " " + run.err + "\n";
                continue;
            }
            auto state = run.State();
            if (state["Modules"]["indexLanguage"] != index)
                failures += where + "language " + state["Modules"]["indexLanguage"].dump() + "\n";
            failures += check(where, state);
        }
        return failures;
    };
    std::vector<std::future<std::string>> languages;
    for (int i = 0; i < 11; ++i) languages.push_back(std::async(std::launch::async, language, i));
    std::string failures;
    for (auto& l : languages) failures += l.get();
    return failures;
}

}  // namespace zarvel::test
