// The SDL window's activation messages under SDL's dummy video driver (ctest sets it).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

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

}  // namespace

}  // namespace window_test
