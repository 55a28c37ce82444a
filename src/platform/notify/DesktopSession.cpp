/*
 * Finds out what the desktop session can do and shows a notification by running notify-send. Probe
 * gathers Facts from the environment and from short runs of gdbus and systemctl; Show relies on
 * those facts and builds its arguments with ShowCommand and IconPath. The facts are a snapshot, so
 * a session that changes later needs a new Probe.
 */
#include "platform/notify/DesktopSession.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/assets/AssetPaths.h"
#include "platform/notify/Subprocess.h"

namespace zarvel::platform {

namespace {

constexpr double kProbeTimeout = 2;

bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A non-empty address counts as a bus without trying to connect; otherwise a socket named bus
    // in the runtime directory is looked for.
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st;
    return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

bool BusKnowsNotifications(const std::string& gdbus) {
    auto ask = [&](const std::string& method, const std::vector<std::string>& extra) {
        std::vector<std::string> argv = {gdbus,
                                         "call",
                                         "--session",
                                         "--dest",
                                         "org.freedesktop.DBus",
                                         "--object-path",
                                         "/org/freedesktop/DBus",
                                         "--method",
                                         "org.freedesktop.DBus." + method};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::string out;
        // A call that does not end with status 0 gives an empty string, which matches neither test
        // below and so counts as no.
        return Subprocess::Run(argv, kProbeTimeout, &out) == 0 ? out : std::string();
    };
    // A running server, or one the bus starts on the first notification.
    if (ask("NameHasOwner", {"org.freedesktop.Notifications"}).starts_with("(true,")) return true;
    // The quotes are part of the search, so a longer name that merely starts the same way does not
    // match.
    return ask("ListActivatableNames", {}).find("'org.freedesktop.Notifications'") !=
           std::string::npos;
}

}  // namespace

DesktopSession::Facts DesktopSession::Probe() {
    Facts f;
    f.notifySend = Subprocess::FindProgram("notify-send");
    f.sessionBus = HasSessionBus();
    // Leaves both later facts false and starts no programs.
    if (!f.sessionBus) return f;
    std::string gdbus = Subprocess::FindProgram("gdbus");
    // Without gdbus nothing can tell; notify-send then finds out when it runs.
    f.notificationService = gdbus.empty() || BusKnowsNotifications(gdbus);
    std::string systemctl = Subprocess::FindProgram("systemctl");
    if (!systemctl.empty()) {
        std::string state;
        // The exit status is ignored because systemctl also reports failure for degraded, a state
        // in which the user manager still runs; the printed word decides.
        Subprocess::Run({systemctl, "--user", "is-system-running"}, kProbeTimeout, &state);
        state = Trim(state);
        f.userManager = state == "running" || state == "degraded";
    }
    return f;
}

std::vector<std::string> DesktopSession::ShowCommand(const LocalNotification& n,
                                                     const std::string& notifySend,
                                                     const std::string& iconPath) {
    std::vector<std::string> argv = {notifySend, "--app-name=Zarvel"};
    if (!iconPath.empty()) argv.push_back("--icon=" + iconPath);
    if (!n.sound) argv.push_back("--hint=boolean:suppress-sound:true");
    argv.push_back("--");
    argv.push_back(n.title);
    argv.push_back(n.message);
    return argv;
}

std::string DesktopSession::IconPath(const std::string& name) {
    if (name.empty()) return {};
    // PNG wins when both exist: app_icon is looked up as ui/app_icon.png, then as ui/app_icon.svg.
    for (const char* ext : {".png", ".svg"})
        if (auto p = AssetPaths::Find("ui/" + name + ext); !p.empty()) return p;
    return {};
}

bool DesktopSession::Show(const LocalNotification& n, const Facts& facts) {
    if (!facts.CanShow()) return false;
    return Subprocess::Run(ShowCommand(n, facts.notifySend, IconPath(n.largeIcon)), 5) == 0;
}

}  // namespace zarvel::platform
