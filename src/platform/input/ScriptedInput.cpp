#include "platform/input/ScriptedInput.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/GestureSynth.h"
#include "platform/input/Input.h"
#include "platform/input/ScreenLocator.h"
#include "platform/prefs/PlayerPrefs.h"

namespace zarvel::platform {
namespace {

constexpr size_t kMaxScriptBytes = 4 << 20;

// The whole word has to be a number: 1.5 passes, while 1.5x stops early and fails the p == end
// test. from_chars also reads inf and nan, which isfinite turns away.
bool ParseNumber(const std::string& s, double& out) {
    auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

std::string Check(const ScriptedInput::Event& e) {
    auto need = [&](size_t n) { return e.args.size() == n; };
    double x, y;
    if (e.kind == "down" || e.kind == "move" || e.kind == "tap") {
        if (!need(2) || !ParseNumber(e.args[0], x) || !ParseNumber(e.args[1], y))
            return e.kind + " needs two numbers X Y";
    } else if (e.kind == "up" || e.kind == "doubletap" || e.kind == "settle") {
        if (!need(0)) return e.kind + " takes no arguments";
    } else if (e.kind == "swipe") {
        GestureSynth::Swipe s;
        if (!need(1) || !GestureSynth::ParseSwipe(e.args[0], s))
            return "swipe needs left, right, up or down";
    } else if (e.kind == "key") {
        Key k;
        if (!need(1) || !Input::KeyFromName(e.args[0], k))
            return "key needs back, tab, enter, space, left, right, up or down";
    } else if (e.kind == "wheel") {
        if (!need(1) || !ParseNumber(e.args[0], x)) return "wheel needs a number of notches";
    } else if (e.kind == "click" || e.kind == "tryclick") {
        if (!need(1) || e.args[0].empty() || e.args[0][0] != '/')
            return e.kind + " needs a /PATH";
    } else if (e.kind == "disk") {
        if (!need(1) || (e.args[0] != "full" && e.args[0] != "free"))
            return "disk needs full or free";
    } else {
        return "unknown event '" + e.kind + "'";
    }
    return {};
}

}  // namespace

std::string ScriptedInput::Load(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "not a file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read input file " + path;
    std::string text;
    text.resize(kMaxScriptBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(in.gcount()));
    if (text.size() > kMaxScriptBytes) return "input file larger than 4 MiB: " + path;
    return Parse(text);
}

std::string ScriptedInput::Parse(const std::string& text) {
    events_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double last = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        Event e;
        e.line = number;
        if (!ParseNumber(first, e.time) || e.time < 0)
            return "line " + std::to_string(number) + ": a line starts with its time in seconds";
        if (!(words >> e.kind)) return "line " + std::to_string(number) + ": no event";
        std::string arg;
        while (words >> arg) e.args.push_back(arg);
        if (auto err = Check(e); !err.empty()) return "line " + std::to_string(number) + ": " + err;
        // Apply stops at the first event that is not due yet, so the list has to be in time order.
        // Equal times are fine and keep their order in the file.
        if (e.time < last)
            return "line " + std::to_string(number) + ": times must not go backwards";
        last = e.time;
        events_.push_back(std::move(e));
    }
    return {};
}

std::string ScriptedInput::Apply(double now) {
    while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
        const Event& e = events_[next_++];
        auto num = [&](int i) { return float(std::stod(e.args[size_t(i)])); };
        if (e.kind == "down") {
            Input::PointerDown({num(0), num(1)});
        } else if (e.kind == "move") {
            Input::PointerMove({num(0), num(1)});
        } else if (e.kind == "up") {
            Input::PointerUp();
        } else if (e.kind == "tap") {
            GestureSynth::QueueTap({num(0), num(1)});
        } else if (e.kind == "doubletap") {
            GestureSynth::QueueDoubleTap();
        } else if (e.kind == "settle") {
            settle_ = true;
        } else if (e.kind == "swipe") {
            GestureSynth::Swipe s{};
            GestureSynth::ParseSwipe(e.args[0], s);
            GestureSynth::QueueSwipe(s);
        } else if (e.kind == "key") {
            Key k = Key::Back;
            Input::KeyFromName(e.args[0], k);
            Input::KeyDown(k);
            Input::KeyUp(k);
        } else if (e.kind == "wheel") {
            Input::Scroll(num(0));
        } else if (e.kind == "disk") {
            PlayerPrefs::SimulateFullDisk(e.args[0] == "full");
        } else if (e.kind == "click" || e.kind == "tryclick") {
            // A soak script presses buttons at moments the game does not wait for: its
            // tryclick on a button that is not up at that moment is simply not made.
            const bool optional = e.kind == "tryclick";
            GameObject* target = GameObject::Find(e.args[0]);
            if (!target && optional) continue;
            if (!target)
                return "line " + std::to_string(e.line) + ": click: " + e.args[0] +
                       " is not an active object";
            const auto* locator = Engine::Get().GetSystem<ScreenLocator>();
            std::optional<Vec2> at = locator ? locator->ScreenCentreOf(target) : std::nullopt;
            if (!at && optional) continue;
            if (!at)
                return "line " + std::to_string(e.line) + ": click: " + e.args[0] +
                       " is not an interface object";
            GestureSynth::QueueTap(*at);
        }
    }
    return {};
}

}  // namespace zarvel::platform
