// The SDL window's activation messages under SDL's dummy video driver (ctest sets it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "platform/window.h"

namespace window_test {

namespace {

using platform::Message;
using platform::MessageKind;

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        platform::set_window_backend(platform::WindowBackend::sdl);
        platform::clear_messages();
        ASSERT_TRUE(platform::create_window("window test", 800, 600));
    }
    void TearDown() override {
        platform::destroy_window();
        platform::clear_messages();
        platform::set_window_backend(platform::WindowBackend::null);
    }
    static std::vector<Message> drain() {
        std::vector<Message> out;
        Message m;
        while (platform::message_waiting() && platform::get_message(m))
            out.push_back(m);
        return out;
    }
    static void push_focus(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }
    static void push_button(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 5;
        e.button.y = 6;
        SDL_PushEvent(&e);
    }
    // The activations among the messages, with each left press as -1.
    static std::vector<int32_t> activations(const std::vector<Message>& messages) {
        std::vector<int32_t> out;
        for (const Message& m : messages) {
            if (m.kind == MessageKind::activate) out.push_back(m.value);
            if (m.kind == MessageKind::mouse_down) out.push_back(-1);
        }
        return out;
    }
};

// The game runs its frames only while active; a window that waited for the window server to
// say so could wait for ever.
TEST_F(SdlWindowTest, ANewWindowIsActiveWithoutWaitingForTheFocus) {
    const std::vector<int32_t> seen = activations(drain());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1);
}

TEST_F(SdlWindowTest, AClickActivatesAWindowThatLostTheFocus) {
    drain();
    push_focus(SDL_WINDOWEVENT_FOCUS_LOST);
    push_button(SDL_MOUSEBUTTONDOWN);
    push_button(SDL_MOUSEBUTTONUP);
    push_button(SDL_MOUSEBUTTONDOWN);  // already active again: nothing more
    EXPECT_EQ(activations(drain()), (std::vector<int32_t>{0, 1, -1, -1}));
    // The focus given back by the window server is passed on as ever.
    push_focus(SDL_WINDOWEVENT_FOCUS_LOST);
    push_focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    push_button(SDL_MOUSEBUTTONDOWN);
    EXPECT_EQ(activations(drain()), (std::vector<int32_t>{0, 1, -1}));
}

// A key is down from its press to its release, read afresh once a millisecond has passed since
// the window's events were last taken in, and at once after the loop takes them in.
TEST_F(SdlWindowTest, AKeyIsDownBetweenItsPressAndItsRelease) {
    drain();
    auto push_key = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_LCTRL;
        SDL_PushEvent(&e);
    };
    EXPECT_FALSE(platform::key_is_down(platform::VK_CONTROL));
    push_key(SDL_KEYDOWN);
    SDL_Delay(2);
    EXPECT_TRUE(platform::key_is_down(platform::VK_CONTROL));
    EXPECT_TRUE(platform::key_is_down(platform::VK_CONTROL));
    push_key(SDL_KEYUP);
    EXPECT_TRUE(platform::message_waiting());
    EXPECT_FALSE(platform::key_is_down(platform::VK_CONTROL));
}

// A folder under the test's temporary folder holding the named files; an executable file when
// `runnable`.
std::string folder_with(const std::string& name, std::vector<std::string> files, bool runnable) {
    const std::string folder = ::testing::TempDir() + "window_test_" + name;
    mkdir(folder.c_str(), 0755);
    for (const std::string& file : files) {
        const std::string path = folder + "/" + file;
        std::ofstream(path) << "#!/bin/sh\nexit 1\n";
        chmod(path.c_str(), runnable ? 0755 : 0644);
    }
    return folder;
}

// Starting a session bus is futile only when nothing could give one: no address, no socket in
// the runtime folder, no dbus-launch installed or anywhere on the search path.
TEST(SessionBusTest, AStartIsFutileOnlyWithNoBusAndNoLauncherAnywhere) {
    const std::string empty = folder_with("empty", {}, false);
    const std::string runtime = folder_with("runtime", {"bus"}, false);
    const std::string tools = folder_with("tools", {"dbus-launch"}, true);
    const std::string unrunnable = folder_with("unrunnable", {"dbus-launch"}, false);
    const std::string installed = tools + "/dbus-launch";
    const std::string missing = empty + "/dbus-launch";
    struct Case {
        const char* what;
        const char* address;
        std::string runtime, path, launcher;
        bool futile;
    };
    const std::vector<Case> cases = {
        {"nothing anywhere", nullptr, empty, empty, missing, true},
        {"nothing, empty settings", "", "", empty + ":" + unrunnable, missing, true},
        {"an address set", "unix:path=/run/bus", empty, empty, missing, false},
        {"a socket in the runtime folder", nullptr, runtime, empty, missing, false},
        {"the installed launcher", nullptr, empty, empty, installed, false},
        {"a launcher on the path", nullptr, empty, empty + ":" + tools, missing, false},
        {"a launcher in the last folder", nullptr, empty, unrunnable + ":" + tools, missing, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::session_bus_launch_futile(c.address, c.runtime.c_str(), c.path.c_str(),
                                                      c.launcher.c_str()),
                  c.futile)
            << c.what;
    }
    // An empty entry of the path is the current folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(tools);
    const bool with_current = platform::session_bus_launch_futile(
        nullptr, empty.c_str(), (empty + ":").c_str(), missing.c_str());
    std::filesystem::current_path(here);
    EXPECT_FALSE(with_current);
}

// The video start names a bus that is none when starting one is futile, so the D-Bus library does
// not fork the game to try; with a bus of the player's the address is left alone. A process of
// its own for each, as video starts once.
TEST(SessionBusTest, TheVideoStartSetsAnAddressOnlyWhereNoBusCouldBeHad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string empty = folder_with("bare", {}, false);
    const bool launcher_installed = access("/usr/bin/dbus-launch", X_OK) == 0;
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
            setenv("PATH", empty.c_str(), 1);
            if (!platform::sdl_video_start()) std::exit(3);
            const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            const bool named = set && std::string(set) == platform::kNoSessionBus;
            std::exit(named == !launcher_installed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/players/bus", 1);
            setenv("PATH", empty.c_str(), 1);
            if (!platform::sdl_video_start()) std::exit(3);
            const char* set = std::getenv("DBUS_SESSION_BUS_ADDRESS");
            std::exit(set && std::string(set) == "unix:path=/players/bus" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace window_test
