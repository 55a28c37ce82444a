#pragma once
#include <map>
#include <string>
#include <vector>

namespace zarvel::platform {

// The player's settings: declared keys with defaults, overridden by the settings file
// (TOML) and then by command-line flags of the same names.
class Settings {
public:
    struct Entry {
        std::string key;
        std::string value;
        std::string defaultValue;
        std::string help;
        // The only values a setting of a few choices takes; empty: any text.
        std::vector<std::string> choices;
    };

    static void Declare(const std::string& key, const std::string& defaultValue,
                        const std::string& help);
    // A setting that takes one of a few values; anything else is refused by Set.
    static void DeclareChoice(const std::string& key, const std::string& defaultValue,
                              std::vector<std::string> choices, const std::string& help);
    // Reads a TOML file of string (or number/bool) values at the top level or in tables
    // ("[score] url = ..." sets "score.url"). A missing file is fine; a broken one or an
    // unknown key is an error naming the file and line.
    static std::string LoadFile(const std::string& path);
    // Empty when taken; otherwise why not (an unknown key, a value outside its choices).
    static std::string Set(const std::string& key, const std::string& value);
    static const std::string& Get(const std::string& key);
    static int GetInt(const std::string& key, int fallback);
    static std::vector<Entry> All();
    static void Reset();

    // $XDG_CONFIG_HOME/zarvel/zarvel.toml (or ~/.config/zarvel/zarvel.toml).
    static std::string DefaultFile();
    // $XDG_DATA_HOME/zarvel (or ~/.local/share/zarvel).
    static std::string DefaultDataDir();

private:
    static std::map<std::string, Entry>& Map();
};

}  // namespace zarvel::platform
