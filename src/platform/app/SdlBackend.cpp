#include "platform/app/SdlBackend.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace zarvel::platform {
namespace {
using Clock = std::chrono::steady_clock;

std::string NoDisplayMessage(const std::string& why) {
    return "cannot open a window (" + why +
           "); there is no display. Run the game from a desktop session, or without one "
           "under a virtual display: xvfb-run -a make play";
}

bool Has(const char* var) {
    const char* v = std::getenv(var);
    return v && *v;
}

#if defined(__SANITIZE_ADDRESS__)
#define ZARVEL_KEEP_GL_DRIVER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARVEL_KEEP_GL_DRIVER 1
#endif
#endif

// Mesa's driver keeps caches for the life of the process, held by its own globals. SDL
// unloads the driver at shutdown, before LeakSanitizer looks at exit: those globals are gone
// by then, so the caches show as leaks, from unnamed frames no suppression can match. With
// the sanitizers, every library loaded once the context exists (the driver among them) stays
// loaded until the process ends, and the caches stay reachable, as they are.
void KeepGlDriverLoaded() {
#ifdef ZARVEL_KEEP_GL_DRIVER
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    for (const std::string& name : names)
        if (void* lib = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(lib);
#endif
}
}  // namespace

struct SdlBackend::Impl {
    Options options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    Clock::time_point last{}, nextFrame{};
    bool firstFrame = true;
    SDL_FingerID finger = 0;
    bool fingerDown = false;

    // Scales window units to drawable pixels, which differ on high-DPI displays, and flips y
    // because SDL counts from the top. With a 540x960 window and a 1080x1920 drawable, (100, 200)
    // becomes (200, 1920 - 400) = (200, 1520). The fallback to 1 avoids a division by zero.
    Vec2 ToPixels(float wx, float wy) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        float sx = float(Screen::width) / float(ww > 0 ? ww : 1);
        float sy = float(Screen::height) / float(wh > 0 ? wh : 1);
        return {wx * sx, float(Screen::height) - wy * sy};
    }
    void UpdateScreen() {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        // An empty drawable keeps the last good size, so code that divides by the screen size does
        // not meet a zero from here.
        if (w > 0 && h > 0) {
            Screen::width = w;
            Screen::height = h;
        }
    }
};

SdlBackend::SdlBackend() : SdlBackend(Options{}) {}
SdlBackend::SdlBackend(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// Goes in reverse order of creation, since the context belongs to the window and both need the
// video subsystem. Each step is checked because Init may have stopped halfway.
SdlBackend::~SdlBackend() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string SdlBackend::Init() {
    Impl& s = *impl_;
    if (s.window) return {};
    // With no display and no driver asked for, say plainly what to do instead of passing
    // on a driver error. An explicit SDL_VIDEODRIVER (offscreen, kmsdrm...) is tried as is.
    if (!Has("SDL_VIDEODRIVER") && !Has("DISPLAY") && !Has("WAYLAND_DISPLAY"))
        return NoDisplayMessage("neither DISPLAY nor WAYLAND_DISPLAY is set");
    // Touch arrives as finger events; SDL's mouse copies of them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return NoDisplayMessage(SDL_GetError());
    s.sdlStarted = true;
    // SDL falls back to a driver without a window when no window system answers; a
    // player would see nothing at all.
    if (!Has("SDL_VIDEODRIVER")) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (name == "offscreen" || name == "dummy" || name == "evdev")
            return NoDisplayMessage("no window system answers; only SDL's " + name +
                                    " driver started");
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, s.options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        s.options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.options.hidden) flags |= SDL_WINDOW_HIDDEN;
    int w = Screen::width > 0 ? Screen::width : 540, h = Screen::height > 0 ? Screen::height : 960;
    s.window = SDL_CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!s.window) return NoDisplayMessage(std::string("no window: ") + SDL_GetError());
    s.context = SDL_GL_CreateContext(s.window);
    if (!s.context)
        return std::string("cannot create an OpenGL ") + (s.options.gles ? "ES 3.0" : "3.3 core") +
               " context: " + SDL_GetError();
    KeepGlDriverLoaded();
    SDL_GL_MakeCurrent(s.window, s.context);
    if (epoxy_gl_version() < (s.options.gles ? 30 : 33))
        return std::string("OpenGL ") + (s.options.gles ? "ES 3.0" : "3.3") +
               " is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
               std::to_string(epoxy_gl_version() % 10);
    SDL_GL_SetSwapInterval(Time::vSync ? 1 : 0);
    s.UpdateScreen();
    SDL_StartTextInput();
    s.last = Clock::now();
    s.nextFrame = s.last;
    Log::Get().info("window {}x{} on {} ({})", Screen::width, Screen::height, videoDriver(),
                    glDescription());
    return {};
}

std::string SdlBackend::videoDriver() const {
    const char* d = impl_->sdlStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

std::string SdlBackend::glDescription() const {
    if (!impl_->context) return {};
    auto str = [](GLenum e) {
        // glGetString can return null, from which a std::string must not be built.
        auto* p = reinterpret_cast<const char*>(glGetString(e));
        return std::string(p ? p : "?");
    };
    return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

// Empties the whole queue even after a close request, so the events behind it still reach Input
// before false is returned.
bool SdlBackend::PumpEvents() {
    Impl& s = *impl_;
    if (!s.window) return false;
    bool running = true;
    SDL_Event e;
    // Maps several keys to one action, such as the arrows and WASD. Returns false and leaves the
    // output unwritten for other keys, so callers must test the result before using it.
    auto key = [](SDL_Keycode k, Key* out) {
        switch (k) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                *out = Key::Back;
                return true;
            case SDLK_LEFT:
            case SDLK_a:
                *out = Key::Left;
                return true;
            case SDLK_RIGHT:
            case SDLK_d:
                *out = Key::Right;
                return true;
            case SDLK_UP:
            case SDLK_w:
                *out = Key::Up;
                return true;
            case SDLK_DOWN:
            case SDLK_s:
                *out = Key::Down;
                return true;
            case SDLK_SPACE:
                *out = Key::Space;
                return true;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                *out = Key::Enter;
                return true;
            case SDLK_BACKSPACE:
                *out = Key::Backspace;
                return true;
            case SDLK_TAB:
                *out = Key::Tab;
                return true;
            default:
                return false;
        }
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                running = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                // Keys and the pointer released while away would stay held otherwise.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    Input::PointerUp();
                    s.fingerDown = false;
                    for (Key k : {Key::Back, Key::Left, Key::Right, Key::Up, Key::Down, Key::Space,
                                  Key::Enter, Key::Backspace, Key::Tab})
                        Input::KeyUp(k);
                }
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED)
                    s.UpdateScreen();
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerDown(s.ToPixels(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEWHEEL:
                // A flipped wheel reports the opposite sign; negating it gives Input one direction
                // whatever the system's scroll setting.
                Input::Scroll(
                    float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    Input::PointerMove(s.ToPixels(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::PointerUp();
                break;
            // The first finger is the pointer; others are ignored until it lifts.
            case SDL_FINGERDOWN:
                // Finger positions are fractions of the window from 0 to 1, so they are multiplied
                // by the screen size directly rather than passed through ToPixels. At a height of
                // 1920, y = 0.25 from the top becomes 0.75 * 1920 = 1440 from the bottom.
                if (!s.fingerDown) {
                    s.fingerDown = true;
                    s.finger = e.tfinger.fingerId;
                    Input::PointerDown({e.tfinger.x * float(Screen::width),
                                        (1 - e.tfinger.y) * float(Screen::height)});
                }
                break;
            case SDL_FINGERMOTION:
                if (s.fingerDown && e.tfinger.fingerId == s.finger)
                    Input::PointerMove({e.tfinger.x * float(Screen::width),
                                        (1 - e.tfinger.y) * float(Screen::height)});
                break;
            case SDL_FINGERUP:
                if (s.fingerDown && e.tfinger.fingerId == s.finger) {
                    s.fingerDown = false;
                    Input::PointerUp();
                }
                break;
            case SDL_KEYDOWN: {
                Key k;
                // Auto-repeat is dropped so that holding a key counts as one press. Typed
                // characters take the separate SDL_TEXTINPUT route.
                if (!e.key.repeat && key(e.key.keysym.sym, &k)) Input::KeyDown(k);
                break;
            }
            case SDL_KEYUP: {
                Key k;
                if (key(e.key.keysym.sym, &k)) Input::KeyUp(k);
                break;
            }
            case SDL_TEXTINPUT:
                Input::TextTyped(e.text.text);
                break;
            default:
                break;
        }
    }
    return running;
}

double SdlBackend::FrameDelta() {
    Impl& s = *impl_;
    auto now = Clock::now();
    double dt = std::chrono::duration<double>(now - s.last).count();
    // Moved on before the first-frame return, so the second frame is measured from the first one
    // and not from Init.
    s.last = now;
    // The time since Init is mostly loading, so the first step is a nominal one: 1/60 s when no
    // target rate is set.
    if (s.firstFrame) {
        s.firstFrame = false;
        int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
        return 1.0 / fps;
    }
    // A stall (window dragged, debugger) must not send the game a huge step.
    return dt > 0.25 ? 0.25 : dt;
}

void SdlBackend::Present() {
    Impl& s = *impl_;
    if (!s.window) return;
    SDL_GL_SwapWindow(s.window);
    if (!s.options.pace || Time::targetFrameRate <= 0) return;
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / Time::targetFrameRate));
    auto now = Clock::now();
    // The deadline advances from the previous deadline, not from now, so small oversleeps do not
    // add up. With a 20 ms period and a deadline of 100 ms, arriving at 110 skips the sleep and
    // the next deadline is 120; arriving at 125 is more than a period late, so the deadline
    // becomes 125.
    s.nextFrame += period;
    // Late by more than a frame: start counting again from now instead of rushing.
    if (s.nextFrame < now - period) s.nextFrame = now;
    if (s.nextFrame > now) std::this_thread::sleep_until(s.nextFrame);
}

}  // namespace zarvel::platform
