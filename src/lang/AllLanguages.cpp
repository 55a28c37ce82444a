#include "lang/AllLanguages.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>

#include "platform/assets/AssetPaths.h"

namespace zarvel {

namespace {

using nlohmann::json;

// The text file is ours, but a file that is not plainly a text table is refused before it
// is parsed.
constexpr size_t kMaxFileBytes = 4u << 20;

// Placeholders the loader fills; any other "{word}" is a typo in the file.
constexpr std::string_view kGameNameSlot = "{gameName}";
constexpr std::string_view kCoinSlot = "{coinBonusInvite}";

std::string ReadFile(const std::string& file, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = "cannot be read";
        return {};
    }
    std::string data;
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, size_t(in.gcount()));
        if (data.size() > kMaxFileBytes) {
            err = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
            return {};
        }
    }
    return data;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void ReplaceAll(std::string& s, std::string_view what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
}

// Joins the build-time values into one string; "" or the unknown placeholder found.
std::string Join(std::string& s, int coinBonusInvite) {
    ReplaceAll(s, kGameNameSlot, AllLanguages::gameName);
    ReplaceAll(s, kCoinSlot, std::to_string(coinBonusInvite));
    for (size_t open = s.find('{'); open != std::string::npos; open = s.find('{', open + 1)) {
        size_t end = open + 1;
        while (end < s.size() && IsWordChar(s[end])) ++end;
        if (end > open + 1 && end < s.size() && s[end] == '}')
            return s.substr(open, end - open + 1);
    }
    return {};
}

// One list of eleven strings; "" or what is wrong with it.
std::string ReadList(const json& value, int coinBonusInvite, TextList& out) {
    if (!value.is_array()) return "is not a list of strings";
    if (value.size() != size_t(AllLanguages::kLanguageCount))
        return "has " + std::to_string(value.size()) + " strings, expected " +
               std::to_string(AllLanguages::kLanguageCount);
    out.clear();
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string lang =
            "string " + std::to_string(i) + " (" + AllLanguages::listLangShort[i] + ")";
        if (!value[i].is_string()) return lang + " is not a string";
        std::string s = value[i].get<std::string>();
        if (s.empty()) return lang + " is empty";
        if (std::string slot = Join(s, coinBonusInvite); !slot.empty())
            return lang + " has the unknown placeholder " + slot;
        out.push_back(std::move(s));
    }
    return {};
}

}  // namespace

std::array<TextList, size_t(AllLanguages::TextIndex::count)> AllLanguages::texts_;
std::array<TextFamily, size_t(AllLanguages::FamilyIndex::count)> AllLanguages::families_;
std::string AllLanguages::loadError_;

#define ZARVEL_LANG_DEFINE_TEXT(key) \
    const TextList& AllLanguages::key = AllLanguages::texts_[size_t(TextIndex::key)];
#define ZARVEL_LANG_DEFINE_FAMILY(key, items) \
    const TextFamily& AllLanguages::key = AllLanguages::families_[size_t(FamilyIndex::key)];
ZARVEL_LANG_KEYS(ZARVEL_LANG_DEFINE_TEXT, ZARVEL_LANG_DEFINE_FAMILY)
#undef ZARVEL_LANG_DEFINE_TEXT
#undef ZARVEL_LANG_DEFINE_FAMILY

const std::string AllLanguages::gameName = "Zarvel";

namespace {

TextList Column(const char* platform::LanguageTable::Entry::*field) {
    TextList list;
    for (const auto& language : platform::LanguageTable::kLanguages)
        list.push_back(language.*field);
    return list;
}

}  // namespace

const TextList AllLanguages::listLanguage = Column(&platform::LanguageTable::Entry::name);
const TextList AllLanguages::listLangShort = Column(&platform::LanguageTable::Entry::code);

// The parentheses matter: they pick the count-and-value constructor and give eleven true flags.
// Braces would be read as a list of elements instead.
std::vector<bool> AllLanguages::listSupport(kLanguageCount, true);

// These three vectors start empty, so indexing them by language is out of range until start-up has
// filled them. Holding shared_ptr lets this file create and destroy them with Sprite and Font only
// forward-declared.
std::vector<std::shared_ptr<platform::Sprite>> AllLanguages::listIconLang;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangA;
std::vector<std::shared_ptr<platform::Font>> AllLanguages::listFontLangB;

const std::vector<AllLanguages::Entry>& AllLanguages::Entries() {
    static const std::vector<Entry> entries = {
#define ZARVEL_LANG_ENTRY_TEXT(key) {#key, &AllLanguages::key, nullptr, 0},
#define ZARVEL_LANG_ENTRY_FAMILY(key, items) {#key, nullptr, &AllLanguages::key, items},
        ZARVEL_LANG_KEYS(ZARVEL_LANG_ENTRY_TEXT, ZARVEL_LANG_ENTRY_FAMILY)
#undef ZARVEL_LANG_ENTRY_TEXT
#undef ZARVEL_LANG_ENTRY_FAMILY
    };
    return entries;
}

std::string AllLanguages::Load(const std::string& file, int coinBonusInvite) {
    if (file.empty()) return std::string(kTextsFile) + ": not found in the asset folders";
    auto fail = [&file](const std::string& where, const std::string& what) {
        return file + ": " + (where.empty() ? "" : where + " ") + what;
    };
    std::string err;
    std::string data = ReadFile(file, err);
    if (!err.empty()) return fail("", err);
    json doc;
    try {
        doc = json::parse(data);
    } catch (const json::exception& e) {
        return fail("", std::string("is not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) return fail("", "is not a JSON object of text keys");

    // The order of the strings is the game's language order; a file written for another
    // order would put every text in the wrong language.
    if (!doc.contains("_languages") || doc["_languages"] != json(listLangShort)) {
        std::string codes;
        for (const std::string& code : listLangShort) codes += " " + code;
        return fail("_languages", "must list the language codes" + codes);
    }

    // Entries() lists the texts and the families each in the order of their storage.
    std::set<std::string> known;
    decltype(texts_) texts;
    decltype(families_) families;
    size_t textAt = 0, familyAt = 0;
    for (const Entry& entry : Entries()) {
        known.insert(entry.name);
        if (!doc.contains(entry.name)) return fail(entry.name, "is missing");
        const json& value = doc[entry.name];
        if (entry.text) {
            if (std::string e = ReadList(value, coinBonusInvite, texts[textAt++]); !e.empty())
                return fail(entry.name, e);
            continue;
        }
        if (!value.is_array() || value.size() != entry.items)
            return fail(entry.name,
                        "must be a list of " + std::to_string(entry.items) + " lists of strings");
        TextFamily& family = families[familyAt++];
        family.resize(entry.items);
        for (size_t item = 0; item < entry.items; ++item)
            if (std::string e = ReadList(value[item], coinBonusInvite, family[item]); !e.empty())
                return fail(std::string(entry.name) + "[" + std::to_string(item) + "]", e);
    }

    // A key the game does not know is most likely a misspelt one whose text would be lost.
    for (const auto& [key, value] : doc.items())
        if (!key.starts_with('_') && !known.count(key))
            return fail(key, "is not a text key of the game");

    texts_ = std::move(texts);
    families_ = std::move(families);
    return {};
}

const std::string& AllLanguages::LoadError() {
    return loadError_;
}

std::string AllLanguages::DumpTexts() {
    using ordered = nlohmann::ordered_json;
    ordered out;
    out["_languages"] = listLangShort;
    for (const Entry& e : Entries()) out[e.name] = e.text ? ordered(*e.text) : ordered(*e.family);
    return out.dump(2, ' ', false) + "\n";
}

std::string AllLanguages::IconFile(int index) {
    const std::string badge = platform::LanguageTable::BadgeName(index);
    return badge.empty() ? std::string() : "ui/" + badge + ".png";
}

bool AllLanguages::BuildAtStart() {
    loadError_ = Load(platform::AssetPaths::FindSource(kTextsFile), kCoinBonusInviteDefault);
    if (loadError_.empty()) return true;
    std::fprintf(stderr, "zarvel: the text table was not loaded: %s\n", loadError_.c_str());
    for (auto& list : texts_) list.assign(kLanguageCount, std::string());
    size_t familyAt = 0;
    for (const Entry& entry : Entries())
        if (entry.family) families_[familyAt++].assign(entry.items, TextList(kLanguageCount));
    return false;
}

// Defined last: the build reads the language codes and the game name defined above.
const bool AllLanguages::builtAtStart_ = AllLanguages::BuildAtStart();

}  // namespace zarvel
