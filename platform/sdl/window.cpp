#include "platform/window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

WindowBackend backend = WindowBackend::sdl;
SDL_Window* window = nullptr;
bool video_started = false;
std::deque<Message> queue;
std::array<bool, 256> keys{};
// Whether the last activation we passed on was a gain: a window without a window manager to give
// it the focus back is activated by a click into it.
bool activated = false;
bool fake_pointer_known = false;
int fake_pointer_x = 0;
int fake_pointer_y = 0;

int virtual_key(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PRINTSCREEN:
            return VK_SNAPSHOT;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_KP_0:
            return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY:
            return VK_MULTIPLY;
        case SDLK_KP_PLUS:
            return VK_ADD;
        case SDLK_KP_MINUS:
            return VK_SUBTRACT;
        case SDLK_KP_PERIOD:
            return VK_DECIMAL;
        case SDLK_KP_DIVIDE:
            return VK_DIVIDE;
        case SDLK_EQUALS:
        case SDLK_PLUS:
            return VK_OEM_PLUS;
        case SDLK_COMMA:
            return VK_OEM_COMMA;
        case SDLK_MINUS:
            return VK_OEM_MINUS;
        case SDLK_PERIOD:
            return VK_OEM_PERIOD;
        default:
            return 0;
    }
}

constexpr int kWheelDelta = 120;

int mouse_button(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 3;
        default:
            return 0;
    }
}

// Decodes one UTF-8 sequence of SDL's text input into a code point.
void push_text(const char* text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        uint32_t c = *s++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) c &= 0x3F >> extra;
        for (; extra > 0 && (*s & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*s++ & 0x3F);
        queue.push_back({MessageKind::text_char, int32_t(c), 0, 0});
    }
}

void translate(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            queue.push_back({MessageKind::close});
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    activated = true;
                    queue.push_back({MessageKind::activate, 1});
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Keys released while another window has the focus never reach us.
                    keys.fill(false);
                    activated = false;
                    queue.push_back({MessageKind::activate, 0});
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    queue.push_back({MessageKind::close});
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    queue.push_back({MessageKind::paint});
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int vk = virtual_key(e.key.keysym.sym);
            if (vk == 0) break;
            bool down = e.type == SDL_KEYDOWN;
            keys[size_t(vk)] = down;
            queue.push_back({down ? MessageKind::key_down : MessageKind::key_up, vk,
                             down && e.key.repeat ? 1 : 0});
            break;
        }
        case SDL_TEXTINPUT:
            push_text(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            queue.push_back({MessageKind::mouse_move, 0, e.motion.x, e.motion.y});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A second click in quick succession arrives as a plain press, as it does for a
            // window that asks for no double-click messages.
            int button = mouse_button(e.button.button);
            if (button == 0) break;
            if (e.type == SDL_MOUSEBUTTONDOWN && !activated) {
                activated = true;
                queue.push_back({MessageKind::activate, 1});
            }
            queue.push_back(
                {e.type == SDL_MOUSEBUTTONDOWN ? MessageKind::mouse_down : MessageKind::mouse_up,
                 button, e.button.x, e.button.y});
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) queue.push_back({MessageKind::mouse_wheel, notches * kWheelDelta});
            break;
        }
        default:
            break;
    }
}

// Whether the X server has no window manager (none has put its check window on the root). Asked
// through the X library that SDL has loaded already, so the program does not link it.
bool x11_without_window_manager() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return false;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return false;
    using XId = unsigned long;
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using InternAtom = XId (*)(void*, const char*, int);
    using RootWindow = XId (*)(void*);
    using GetProperty = int (*)(void*, XId, XId, long, long, int, XId, XId*, int*, unsigned long*,
                                unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    const auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
    const auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    const auto root = reinterpret_cast<RootWindow>(dlsym(x11, "XDefaultRootWindow"));
    const auto property = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
    const auto release = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    bool bare = false;
    if (open && close && intern && root && property && release) {
        if (void* display = open(nullptr)) {
            constexpr XId kAnyPropertyType = 0;
            const XId check = intern(display, "_NET_SUPPORTING_WM_CHECK", 0);
            XId type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const int status = property(display, root(display), check, 0, 1, 0, kAnyPropertyType,
                                        &type, &format, &items, &after, &data);
            bare = status == 0 && items == 0;
            if (data) release(data);
            close(display);
        }
    }
    dlclose(x11);
    return bare;
}

// Whether the machine has a graphics device (a kernel display node, NVIDIA's or WSL's): without
// one OpenGL can only be a software rasteriser, which frames pass by anyway (screen.cpp), so the
// window is not made ready for it and the OpenGL driver (a tenth of a second and more to load and
// set up) is never loaded.
bool graphics_device_present() {
    for (const char* node : {"/dev/dri", "/dev/nvidiactl", "/dev/nvidia0", "/dev/dxg"})
        if (access(node, F_OK) == 0) return true;
    return false;
}

// Where the D-Bus library looks for dbus-launch before the folders of PATH.
constexpr const char* kInstalledDbusLaunch = "/usr/bin/dbus-launch";

bool executable_file(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

// When the window's events were last taken in, in SDL's milliseconds.
uint32_t last_pump_ms = 0;
bool pumped = false;

void pump() {
    animate_cursor();
    if (backend != WindowBackend::sdl || !video_started) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        translate(e);
    last_pump_ms = SDL_GetTicks();
    pumped = true;
}

}  // namespace

bool session_bus_launch_futile(const char* address, const char* runtime_folder,
                               const char* search_path, const char* installed_launcher) {
    if (address && *address) return false;
    if (runtime_folder && *runtime_folder &&
        access((std::string(runtime_folder) + "/bus").c_str(), F_OK) == 0)
        return false;
    if (installed_launcher && executable_file(installed_launcher)) return false;
    const std::string folders = search_path ? search_path : "";
    for (size_t from = 0; from <= folders.size();) {
        size_t to = folders.find(':', from);
        if (to == std::string::npos) to = folders.size();
        const std::string folder = to > from ? folders.substr(from, to - from) : ".";
        if (executable_file(folder + "/dbus-launch")) return false;
        from = to + 1;
    }
    return true;
}

SDL_Window* sdl_window() {
    return window;
}

bool sdl_video_start() {
    if (video_started) return true;
    // A press in the window already holds the pointer to it until the release (the window
    // system's own grab); SDL's grab on top of it asks the window server twice per click and
    // waits for its answer.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // SDL asks the session bus for input methods and the screen saver. With no bus named in the
    // environment nor at the user's runtime folder, the D-Bus library would fork this process to
    // have dbus-launch start one; with no dbus-launch installed that fork can only fail, after
    // copying the page tables of the whole process. An address that is no bus fails the same
    // way at once.
    if (session_bus_launch_futile(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                  std::getenv("XDG_RUNTIME_DIR"), std::getenv("PATH"),
                                  kInstalledDbusLaunch))
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
    }
    video_started = true;
    return true;
}

void set_window_backend(WindowBackend b) {
    backend = b;
}
WindowBackend window_backend() {
    return backend;
}

bool create_window(const std::string& title, int width, int height) {
    if (backend == WindowBackend::null) return true;
    if (window) return true;
    if (!sdl_video_start()) return false;
    // The window is made ready for the renderer's OpenGL context; otherwise the renderer makes it
    // again, and the second switch to full screen costs a noticeable part of start-up. Where
    // OpenGL is missing, or could only run on the processor, a plain window does. Without a
    // window manager nobody answers the request
    // for full screen, and SDL waits a tenth of a second for the answer when the window opens and
    // again when it closes; a borderless window over the whole desktop looks the same there.
    const bool bare = x11_without_window_manager();
    const uint32_t flags =
        SDL_WINDOW_SHOWN | (bare ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN_DESKTOP);
    const int at = bare ? 0 : int(SDL_WINDOWPOS_CENTERED);
    if (graphics_device_present())
        window = SDL_CreateWindow(title.c_str(), at, at, width, height, flags | SDL_WINDOW_OPENGL);
    if (!window) window = SDL_CreateWindow(title.c_str(), at, at, width, height, flags);
    if (!window) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return false;
    }
    SDL_StartTextInput();
    // The window opens full screen in front, active from the start. The window server may never
    // say so: a focus change made while a button is held can be dropped, and without a window
    // manager nothing gives the focus again, so the game would wait for it for ever.
    activated = true;
    queue.push_back({MessageKind::activate, 1});
    return true;
}

void destroy_window() {
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
        activated = false;
    }
}

bool window_exists() {
    return backend == WindowBackend::null || window != nullptr;
}

void resize_window(int width, int height) {
    if (window) SDL_SetWindowSize(window, width, height);
}

bool message_waiting() {
    pump();
    return !queue.empty();
}

bool get_message(Message& message) {
    while (queue.empty()) {
        if (backend != WindowBackend::sdl || !video_started) {
            message = {MessageKind::quit};
            return false;
        }
        SDL_Event e;
        if (SDL_WaitEvent(&e)) translate(e);
    }
    message = queue.front();
    queue.pop_front();
    return message.kind != MessageKind::quit;
}

void wait_message(uint32_t timeout_ms) {
    animate_cursor();
    if (!queue.empty() || backend != WindowBackend::sdl || !video_started) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, int(timeout_ms))) translate(e);
}

void post_message(const Message& message) {
    queue.push_back(message);
}
void post_quit() {
    queue.push_back({MessageKind::quit});
}

void clear_messages() {
    queue.clear();
    keys.fill(false);
    fake_pointer_known = false;
}

bool key_is_down(int vk) {
    // A frame asks for several keys in a row, just after the loop took the events in: each
    // taking-in asks the window server for news, so the keys read within the same millisecond
    // share one.
    if (!pumped || backend != WindowBackend::sdl || !video_started ||
        SDL_GetTicks() != last_pump_ms)
        pump();
    return vk >= 0 && vk < 256 && keys[size_t(vk)];
}

bool global_mouse_position(int& x, int& y) {
    if (backend == WindowBackend::sdl && video_started) {
        // Over our window its own pointer state is the fresher one (the global query may only
        // learn of moves that the window server reports as raw motion).
        if (window && SDL_GetMouseFocus() == window) {
            int wx = 0, wy = 0;
            SDL_GetWindowPosition(window, &wx, &wy);
            SDL_GetMouseState(&x, &y);
            x += wx;
            y += wy;
        } else {
            SDL_GetGlobalMouseState(&x, &y);
        }
        return true;
    }
    x = fake_pointer_x;
    y = fake_pointer_y;
    return fake_pointer_known;
}

void fake_key_state(int vk, bool down) {
    if (vk >= 0 && vk < 256) keys[size_t(vk)] = down;
}

void fake_global_mouse_position(int x, int y) {
    fake_pointer_known = true;
    fake_pointer_x = x;
    fake_pointer_y = y;
}

}  // namespace platform
