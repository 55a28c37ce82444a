#include "platform/device/Device.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"

// Passed to posix_spawnp so that the child gets this process's environment, including the display
// variables it needs to open a window.
extern char** environ;

namespace zarvel::platform {
namespace {

// Replacements for the system's answers. An empty member means that the real source is used.
struct Sources {
    Device::EnvLookup env;
    std::string machineIdPath;
    std::string userName;
    std::function<DateTime()> clock;
    std::string idOverride;
};

// Built on first use, so it also works when called during another file's static initialisation.
Sources& Src() {
    static Sources s;
    return s;
}

constexpr std::string_view kIdAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kIdPunctuation = ",-./;";

std::optional<std::string> Env(const char* name) {
    // A replacement lookup takes over fully: a name it does not know stays unset and is not looked
    // up with getenv.
    if (Src().env) return Src().env(name);
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

std::string Trim(std::string s) {
    // Takes unsigned char because isspace is undefined for negative values, which bytes above 127
    // would give as plain char.
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse iterator points just past the last non-space character, which is where
    // the tail to erase begins.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The machine id is a short hex line; anything longer is not one.
std::string ReadMachineId(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    char buf[256];
    // A file shorter than the buffer ends the read early and sets the fail state, so gcount, not
    // the stream state, tells how much arrived.
    in.read(buf, sizeof buf);
    return Trim(std::string(buf, size_t(in.gcount())));
}

std::string MachineId() {
    // A path that was set is final: if its file is missing or blank the result is empty, with no
    // fallback to the system files.
    if (!Src().machineIdPath.empty()) return ReadMachineId(Src().machineIdPath);
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"})
        if (std::string id = ReadMachineId(path); !id.empty()) return id;
    // The last byte is held back and stays zero, so a host name cut to fit still ends properly.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0]) {
        Log::Get().warn("no machine id found; the device id comes from the host name");
        return host;
    }
    return {};
}

// Tries the replacement, the password entry of the effective user, then USER. The last resort is
// the number itself, such as "uid1000", so the result is never empty.
std::string UserName() {
    if (!Src().userName.empty()) return Src().userName;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return pw->pw_name;
    if (auto user = Env("USER"); user && !user->empty()) return *user;
    return "uid" + std::to_string(geteuid());
}

// FNV-1a, then a finaliser so that every input bit reaches every output character.
uint64_t Hash(std::string_view text, uint64_t basis) {
    uint64_t h = basis;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// Writes the least significant digit first and always exactly count characters: 125 with count 3
// gives "120", since 125 is 2 * 62 + 1 and the rest is padded with zeros.
void AppendBase62(std::string& out, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) {
        out += kIdAlphabet[v % kIdAlphabet.size()];
        v /= kIdAlphabet.size();
    }
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = char(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Keys are lower case, so callers must lower the code before the lookup. "iw" and "in" are the
// older codes for Hebrew and Indonesian, which some systems still report.
const std::unordered_map<std::string, SystemLanguage>& LanguageCodes() {
    using L = SystemLanguage;
    static const std::unordered_map<std::string, SystemLanguage> codes = {
        {"af", L::Afrikaans},     {"ar", L::Arabic},        {"eu", L::Basque},
        {"be", L::Belarusian},    {"bg", L::Bulgarian},     {"ca", L::Catalan},
        {"zh", L::Chinese},       {"cs", L::Czech},         {"da", L::Danish},
        {"nl", L::Dutch},         {"en", L::English},       {"et", L::Estonian},
        {"fo", L::Faroese},       {"fi", L::Finnish},       {"fr", L::French},
        {"de", L::German},        {"el", L::Greek},         {"he", L::Hebrew},
        {"iw", L::Hebrew},        {"hu", L::Hungarian},     {"is", L::Icelandic},
        {"id", L::Indonesian},    {"in", L::Indonesian},    {"it", L::Italian},
        {"ja", L::Japanese},      {"ko", L::Korean},        {"lv", L::Latvian},
        {"lt", L::Lithuanian},    {"nb", L::Norwegian},     {"nn", L::Norwegian},
        {"no", L::Norwegian},     {"pl", L::Polish},        {"pt", L::Portuguese},
        {"ro", L::Romanian},      {"ru", L::Russian},       {"sh", L::SerboCroatian},
        {"sr", L::SerboCroatian}, {"hr", L::SerboCroatian}, {"bs", L::SerboCroatian},
        {"sk", L::Slovak},        {"sl", L::Slovenian},     {"es", L::Spanish},
        {"sv", L::Swedish},       {"th", L::Thai},          {"tr", L::Turkish},
        {"uk", L::Ukrainian},     {"vi", L::Vietnamese},
    };
    return codes;
}

}  // namespace

bool Device::IsValidDeviceId(std::string_view id) {
    if (id.size() < kMinIdLength || id.size() > kMaxIdLength) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return kIdAlphabet.find(c) != std::string_view::npos ||
               kIdPunctuation.find(c) != std::string_view::npos;
    });
}

// Returns an empty string on success and the message to show on failure. A refused id leaves the
// earlier override in place; an empty id clears it, so the derived id applies again.
std::string Device::SetDeviceIdOverride(std::string_view id) {
    if (!id.empty() && !IsValidDeviceId(id))
        return "The device id must be 5 to 64 letters, digits or any of , - . / ;";
    Src().idOverride = std::string(id);
    return {};
}

// The same machine and user give the same twelve letters and digits. Changing the prefix, the
// separators, the order, either basis or the alphabet would give existing devices new ids.
std::string Device::DeriveDeviceId(std::string_view machineId, std::string_view userName) {
    std::string material = "zarvel-device";
    // The separator keeps the field borders in the hash: "ab" with "c" and "a" with "bc" would
    // otherwise be the same text.
    material += '\x1f';
    material += machineId;
    material += '\x1f';
    material += userName;
    std::string id;
    AppendBase62(id, Hash(material, 0xcbf29ce484222325ull), 6);
    // A second basis over the same text supplies the other six characters.
    AppendBase62(id, Hash(material, 0x84222325cbf29ce4ull), 6);
    return id;
}

std::string Device::UniqueIdentifier() {
    if (!Src().idOverride.empty()) return Src().idOverride;
    return DeriveDeviceId(MachineId(), UserName());
}

std::string Device::LocaleName() {
    // LANGUAGE is a colon-separated list in order of preference. The first entry that is not empty
    // wins, so ":de:en" gives "de"; an empty list falls through to the variables below.
    if (auto list = Env("LANGUAGE")) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            std::string_view entry = rest.substr(0, colon);
            if (!entry.empty()) return std::string(entry);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    // The usual POSIX order of precedence; a variable set to an empty string counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto v = Env(name); v && !v->empty()) return *v;
    return {};
}

SystemLanguage Device::LanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier], or the dashed form "pt-BR", "zh-Hant-TW".
    locale = locale.substr(0, locale.find_first_of(".@"));
    // The codeset is cut off by now, so "C.UTF-8" arrives here as "C".
    if (locale.empty() || locale == "C" || locale == "POSIX") return SystemLanguage::Unknown;
    std::vector<std::string> parts;
    size_t start = 0;
    // The first pass always adds a part, so parts[0] exists. With <=, a trailing separator as in
    // "en_" adds an empty part, which matches nothing later.
    while (start <= locale.size()) {
        const size_t sep = locale.find_first_of("_-", start);
        // Without a further separator, sep - start is a huge count, which substr cuts to the end
        // of the text.
        parts.push_back(std::string(locale.substr(start, sep - start)));
        if (sep == std::string_view::npos) break;
        start = sep + 1;
    }
    const std::string lang = Lower(parts[0]);
    const auto it = LanguageCodes().find(lang);
    if (it == LanguageCodes().end()) return SystemLanguage::Unknown;
    if (it->second != SystemLanguage::Chinese) return it->second;
    // Parts are read from left to right, so a script decides before the territory after it:
    // "zh-Hans-HK" is Simplified although HK alone means Traditional. A bare "zh" stays plain
    // Chinese.
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string p = Upper(parts[i]);
        if (p == "HANS" || p == "CN" || p == "SG") return SystemLanguage::ChineseSimplified;
        if (p == "HANT" || p == "TW" || p == "HK" || p == "MO")
            return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

SystemLanguage Device::GetSystemLanguage() {
    return LanguageFromLocale(LocaleName());
}

DateTime Device::Now() {
    if (Src().clock) return Src().clock();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0. It may report second 60 for a leap second,
    // which DateTime::IsValid would refuse, so that is held at 59.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
            tm.tm_hour,        tm.tm_min,     std::min(tm.tm_sec, 59)};
}

void Device::SetEnvironment(EnvLookup lookup) {
    Src().env = std::move(lookup);
}
void Device::SetMachineIdPath(std::string path) {
    Src().machineIdPath = std::move(path);
}
void Device::SetUserName(std::string userName) {
    Src().userName = std::move(userName);
}
void Device::SetClock(std::function<DateTime()> clock) {
    Src().clock = std::move(clock);
}
namespace {
std::function<bool(const std::string&)>& UrlOpener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}
std::function<void()>& QuitHandler() {
    static std::function<void()> handler;
    return handler;
}
// Empty when the browser took the address, else why not.
std::string SpawnBrowser(const std::string& url) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (int err = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ); err != 0)
        return err == ENOENT ? "xdg-open is not installed"
                             : std::string("xdg-open: ") + std::strerror(err);
    // xdg-open hands over to the browser and exits at once; reap it so no zombie stays.
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "xdg-open did not finish";
    if (!WIFEXITED(status)) return "xdg-open ended abnormally";
    if (WEXITSTATUS(status) != 0)
        return "xdg-open found no browser for it (exit status " +
               std::to_string(WEXITSTATUS(status)) + ")";
    return {};
}
}  // namespace

bool Device::IsWebAddress(std::string_view url) {
    // substr stops at the end of the text, so an address shorter than the prefix just fails to
    // match.
    auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
    if (!starts("http://") && !starts("https://")) return false;
    // No control characters or spaces: the address goes to another program whole.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return url.size() > 8 && url.size() < 2048;
}

bool Device::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Get().warn("refused to open {}: not a web address", url);
        return false;
    }
    Log::Get().info("opening {}", url);
    if (UrlOpener()) return UrlOpener()(url);
    const std::string why = SpawnBrowser(url);
    if (why.empty()) return true;
    Log::Get().warn("could not open {}: {}", url, why);
    return false;
}

bool Device::OpenFolder(const std::string& path) {
    std::error_code ec;
    if (path.empty() || path.front() != '/' || !std::filesystem::is_directory(path, ec)) {
        Log::Get().warn("refused to open {}: not a folder", path);
        return false;
    }
    for (unsigned char c : path)
        if (c < ' ' || c == 0x7f) return false;
    Log::Get().info("opening {}", path);
    if (UrlOpener()) return UrlOpener()(path);
    const std::string why = SpawnBrowser(path);
    if (why.empty()) return true;
    Log::Get().warn("could not open {}: {}", path, why);
    return false;
}

void Device::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    UrlOpener() = std::move(opener);
}

void Device::Quit() {
    // Does nothing until a handler is set.
    if (QuitHandler()) QuitHandler()();
}

void Device::SetQuitHandler(std::function<void()> handler) {
    QuitHandler() = std::move(handler);
}

// Puts every source back to the system's own and drops the id override too.
void Device::ResetSources() {
    Src() = Sources{};
}

}  // namespace zarvel::platform
