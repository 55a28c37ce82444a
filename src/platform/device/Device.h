#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/DateTime.h"
#include "platform/device/SystemLanguage.h"

namespace zarvel::platform {

// Facts about the machine the game runs on: a stable device id, the system language and
// the local clock. Each source can be replaced, so tests and a second local player can
// run as another device.
class Device {
public:
    static constexpr size_t kMinIdLength = 5;
    static constexpr size_t kMaxIdLength = 64;

    // The id of this machine and user, the same at every launch: derived from
    // /etc/machine-id and the user name, or the override when one is set.
    static std::string UniqueIdentifier();
    // Letters, digits and ",-./;", 5 to 64 characters.
    static bool IsValidDeviceId(std::string_view id);
    // Sets the id that replaces the derived one; an empty id goes back to the derived one.
    // Returns an error message (and changes nothing) when the id is not valid.
    static std::string SetDeviceIdOverride(std::string_view id);
    // Twelve letters and digits from a hash of both inputs.
    static std::string DeriveDeviceId(std::string_view machineId, std::string_view userName);

    // The locale naming the language of messages: the first entry of LANGUAGE, else
    // LC_ALL, LC_MESSAGES, LANG, whichever is first set and not empty.
    static std::string LocaleName();
    // "cs_CZ.UTF-8" -> Czech, "zh_TW" -> ChineseTraditional. "C", "POSIX" and anything
    // unlisted say nothing about the player's language and give Unknown.
    static SystemLanguage LanguageFromLocale(std::string_view locale);
    static SystemLanguage GetSystemLanguage();

    // The local date and time now.
    static DateTime Now();

    // Replaceable sources. A null function (or empty text) restores the real one.
    using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
    static void SetEnvironment(EnvLookup lookup);
    static void SetMachineIdPath(std::string path);
    static void SetUserName(std::string userName);
    static void SetClock(std::function<DateTime()> clock);
    // Real sources again and no override.
    static void ResetSources();

    // Opens a web address (http or https only) in the system browser: xdg-open started
    // with an argument vector, never through a shell. Returns false when the address is
    // refused or the browser could not be started.
    static bool OpenURL(const std::string& url);
    static bool IsWebAddress(std::string_view url);
    // Opens an existing folder of this machine in the file manager, the same way.
    static bool OpenFolder(const std::string& path);
    // Replaces the browser (headless runs record the address instead); null restores it.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);
    // Ends the application after the current frame, through the handler the runner sets.
    static void Quit();
    static void SetQuitHandler(std::function<void()> handler);
};

}  // namespace zarvel::platform
