/*
 * Draws chat from the ring in net_session in two forms: a short overlay of the newest messages and
 * a scrollable history. Both step back from the newest entry through ring_entry and share each
 * entry's shown flag, which the overlay clears once a message has aged out. Names are clipped to a
 * fixed width and coloured by player slot, and the overlay also marks a sender whose lord is gone.
 */
#include "ui/chat_drawing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "chimps/chimp_table.h"
#include "engine/gfx/draw2d.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/chat.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "ui/ui_saved_state.h"

namespace {

constexpr int32_t kOverlayRows = 4, kOverlayStep = 14;
constexpr uint32_t kOverlayShownMs = 10000;
constexpr int32_t kLordGoneAfterTurns = 200;
constexpr int32_t kDeadMarkText = 44;
constexpr int32_t kHistoryRows = 5, kHistoryStep = 17, kTwoRowLift = 18, kOneRowHeight = 24;
// Five single rows reach 4 * 17 = 68 above the lowest, which fits within the 72 allowed.
constexpr int32_t kHistoryTop = 72, kHistoryBottom = 18;
constexpr int32_t kTextGap = 6;
constexpr int32_t kProgramColour = 0xD0D0D0;
// Each slot's colour as its people wear it (player colour = slot), as text colours (0xBBGGRR, as
// the fonts take them), a little lighter where the dark ones would not read on the shade.
constexpr std::array<int32_t, 9> kSlotColours = {
    kProgramColour, 0x3C3CE6, 0x1E8CF0, 0x32D7EB, 0xF07850, 0xA0A0A0, 0xDC5AB4, 0xE6BE5A, 0x50BE50};

const ChatText& text_of(const std::array<ChatText, kChatRingSize>& ring, size_t i) {
    return ring[i];
}

int32_t width_of(const char* text, int32_t font) {
    return text && text[0] ? text_resources.text_width(text, font) : 0;
}

// Counts back from the newest entry. The second modulo is needed because % keeps the sign in C++:
// with newest 1 and back 3 the difference is -2, which becomes kChatRingSize - 2.
size_t ring_entry(int32_t back) {
    const int32_t newest = std::clamp(net_session.chat_ring_index, 0, kChatRingSize - 1);
    return size_t(((newest - back) % kChatRingSize + kChatRingSize) % kChatRingSize);
}

// An entry older than ten seconds is let go for good, by the overlay and the box alike.
bool still_shown(ChatEntry& e, uint32_t now) {
    if (!e.shown) return false;
    if (now - e.time <= kOverlayShownMs) return true;
    // Clearing the flag is what reaches the history too, since that checks only shown and never
    // the time.
    e.shown = 0;
    return false;
}

void draw_overlay_entry(size_t i, int32_t x, int32_t y) {
    const NetSession& n = net_session;
    const ChatEntry& e = n.chat_entries[i];
    const std::string sender =
        clip_to_width(n.chat_ring_sender[i].data(), kChatNameWidth, FONT_TINY);
    const char* text = text_of(n.chat_ring_text, i).data();
    const std::string recipient =
        e.recipient ? clip_to_width(n.chat_ring_recipient[i].data(), kChatNameWidth, FONT_TINY)
                    : std::string();
    const bool gone = chat_sender_lord_gone(e.sender);
    const char* mark = text_resources.get_text(kNetTextGroup, kDeadMarkText);
    const std::string dead = gone && mark ? mark : "";
    // The shade's width has to match the steps of at below. Its 12 is the gap after the sender
    // plus a margin of 6 at the right; a recipient brings one more gap, making 18, and the dead
    // mark adds its own width and a gap.
    int32_t width = width_of(sender.c_str(), FONT_TINY) + width_of(text, FONT_TINY) +
                    (e.recipient ? width_of(recipient.c_str(), FONT_TINY) + 18 : 12);
    if (gone) width += width_of(dead.c_str(), FONT_TINY) + kTextGap;
    draw2d.shade_rect(x - 5, y - 4, x + width, y + 9, 16);
    int32_t at = x;
    text_resources.draw_text(sender.c_str(), at, y, 0, player_text_colour(e.sender), FONT_TINY, 0,
                             0);
    at += width_of(sender.c_str(), FONT_TINY);
    if (gone) {
        text_resources.draw_text(dead.c_str(), at + kTextGap / 2, y, 0, kProgramColour, FONT_TINY,
                                 0, 0);
        at += width_of(dead.c_str(), FONT_TINY) + kTextGap;
    }
    at += kTextGap;
    text_resources.draw_text(text, at, y, 0, kProgramColour, FONT_TINY, 0, 0);
    if (!e.recipient) return;
    at += width_of(text, FONT_TINY) + kTextGap;
    text_resources.draw_text(recipient.c_str(), at, y, 0, player_text_colour(e.recipient),
                             FONT_TINY, 0, 0);
}

}  // namespace

int32_t game_age_turns() {
    return game_session.turn - screen_saved_words.second_turn;
}

// Answers false for a slot outside the players and during the first 200 turns of the game, so a
// lord who can't be found that early is not reported as gone.
bool chat_sender_lord_gone(int32_t sender) {
    if (sender < 1 || sender >= kSlotCount || game_age_turns() <= kLordGoneAfterTurns) return false;
    return chimp_table.find_lord_chimp(sender) == 0;
}

// Slot 0 and anything out of range get the neutral colour, so a message from no player is still
// drawn.
int32_t player_text_colour(int32_t slot) {
    return slot >= 1 && slot < kSlotCount ? kSlotColours[size_t(slot)] : kProgramColour;
}

std::string clip_to_width(const char* text, int32_t width, int32_t font) {
    if (!text) return {};
    // The scan stops after kChatTextBytes, so a text without a terminator is not followed further.
    // A null text gives an empty string.
    const int32_t length = int32_t(strnlen(text, kChatTextBytes));
    return std::string(text, size_t(text_resources.fitting_length(text, length, width, font)));
}

void draw_chat_overlay(int32_t x, int32_t y) {
    const uint32_t now = platform::clock_ms();
    for (int32_t k = 0; k < kOverlayRows; ++k) {
        const size_t i = ring_entry(k);
        if (!still_shown(net_session.chat_entries[i], now)) continue;
        // The row depends on k alone: the newest sits at y and the fourth 42 above it. An expired
        // entry leaves its row empty and the others don't move.
        draw_overlay_entry(i, x, y - kOverlayStep * k);
    }
}

void draw_chat_overlay_cb(int32_t x, int32_t y, int32_t) {
    // Text and shapes have separate target switches, and both must point to the map buffer or the
    // words and their shade would part. The text target is restored to what it was, whereas the
    // shapes' switch is always left at 0.
    const int32_t saved = text_resources.draw_target;
    text_resources.draw_target = 1;
    draw2d.to_map_buffer = 1;
    draw_chat_overlay(x, y);
    draw2d.to_map_buffer = 0;
    text_resources.draw_target = saved;
}

// Works upwards from y, starting scroll entries back from the newest; a negative scroll counts as
// 0.
void draw_chat_history(int32_t x, int32_t y, int32_t scroll) {
    const NetSession& n = net_session;
    const int32_t top = y - kHistoryTop, bottom = y + kHistoryBottom;
    int32_t row_y = y, rows = 0;
    for (int32_t k = 0; k < kHistoryRows && rows < kHistoryRows; ++k) {
        const size_t i = ring_entry(std::max(scroll, 0) + k);
        const ChatEntry& e = n.chat_entries[i];
        if (!e.shown) {
            // A hidden entry still uses up a row, leaving a blank line.
            row_y -= kHistoryStep, ++rows;
            continue;
        }
        const std::string name =
            clip_to_width(n.chat_ring_sender[i].data(), kChatNameWidth, FONT_SMALL);
        const int32_t name_width = width_of(name.c_str(), FONT_SMALL);
        const int32_t wrap = chat_wrap_width(name_width);
        const char* text = n.chat_ring_text[i].data();
        const int32_t lines = text_resources.wrap_text(text, wrap, FONT_SMALL);
        const int32_t height = lines * text_resources.font(FONT_SMALL).line_step();
        // A wrapped message is drawn downwards from its first line, so it starts 18 higher and
        // counts as two rows. Three such messages start at y - 18, y - 53 and y - 88; the last
        // lies beyond the 72 allowed, so the loop stops before drawing it.
        if (height > kOneRowHeight) row_y -= kTwoRowLift, ++rows;
        if (row_y < top || row_y > bottom) break;
        text_resources.draw_text(name.c_str(), x, row_y, 0, player_text_colour(e.sender),
                                 FONT_SMALL, 0, 0);
        text_resources.draw_text_block(text, x + name_width + kTextGap, row_y, wrap, kProgramColour,
                                       FONT_SMALL, 0);
        row_y -= kHistoryStep, ++rows;
    }
}
