/*
 * Turns the live state of the network session and the game tables into rows of text and draws
 * them. The two builders fill a RunList, which remembers the current row and font, and hand back
 * its runs; draw_runs then paints them from the corner the NetSession draw methods receive. The
 * builders only read shared state such as net_session and object_checksums and keep nothing
 * between calls, so each draw shows the values of that moment. A run marked kContinue depends on
 * the one drawn before it, so the order of the runs matters.
 */
#include "net/debug_page.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "chimps/chimp_table.h"
#include "chimps/tribe_table.h"
#include "engine/core/random_table.h"
#include "engine/files/engine_saved_state.h"
#include "engine/text/fonts.h"
#include "engine/text/text_resources.h"
#include "net/net_session.h"
#include "rules/game_session.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"
#include "ui/local_view.h"

namespace {

constexpr int32_t kLineX = 2;
// Takes the place of an offset that is known only while drawing, so no run may really start at -1.
constexpr int32_t kContinue = -1;
// Text colours are Windows colour values: red in the low byte.
constexpr int32_t kRed = 0x0000FF, kWhite = 0xFFFFFF;
// The checksums are shown by their low bits: enough to tell two machines apart at a glance.
constexpr int32_t kShownBits = 0xFFF;
// Column c starts at 12 + 40 * c, so the ten columns run from 12 to 372.
constexpr int32_t kBoxColumns = 10, kBoxColumnX = 12, kBoxColumnStep = 40;
constexpr int32_t kBoxFirstSlot = 1, kBoxSecondSlot = 2;

std::string number(int32_t value) {
    return std::to_string(value);
}

// Rows of labels and values that follow each other from the left edge.
class RunList {
public:
    // Must come before the runs of a row: it sets the height and font they take and makes the next
    // add start at the left edge.
    void row(int32_t y, int32_t font = FONT_SMALL) { y_ = y, font_ = font, first_ = true; }
    void add(std::string text, bool red = false) {
        runs_.push_back({first_ ? kLineX : kContinue, y_, font_, red, std::move(text)});
        first_ = false;
    }
    // Leaves first_ alone, so an add that follows on the same fresh row would still start at
    // kLineX.
    void at(int32_t x, std::string text, bool red) {
        runs_.push_back({x, y_, font_, red, std::move(text)});
    }
    // Moves the runs out, so it is the last call made on a list.
    std::vector<DebugTextRun> take() { return std::move(runs_); }

private:
    std::vector<DebugTextRun> runs_;
    int32_t y_ = 0, font_ = FONT_SMALL;
    bool first_ = true;
};

bool holds_player(int32_t slot) {
    return net_session.slot_player_ids[size_t(slot)] != kNoPlayerId;
}

// " p<slot>:<value>" for every slot a machine holds.
std::string per_slot(const std::array<int32_t, kSlotCount>& values, int32_t mask) {
    std::string out;
    // A mask of -1 keeps the whole value, while kShownBits cuts 0x12345 to 0x345, which is printed
    // in decimal as 837. Slot 0 is passed over.
    for (int32_t s = 1; s < kSlotCount; ++s)
        if (holds_player(s)) out += " p" + number(s) + ":" + number(values[size_t(s)] & mask);
    return out;
}

// Pairs each label with the next category number, counting up from first_category. The labels must
// therefore follow the order of the SPLINTER_ values, or totals appear under the wrong names.
void category_row(RunList& runs, int32_t y, std::initializer_list<const char*> labels,
                  int32_t first_category) {
    const NetSession& n = net_session;
    // The clamp keeps the lookup inside category_totals when local_slot is no valid slot: -1 reads
    // row 0.
    const auto& totals = n.category_totals[size_t(std::clamp(n.local_slot, 0, kSlotCount - 1))];
    runs.row(y, FONT_TINY);
    int32_t category = first_category;
    for (const char* label : labels)
        runs.add(label + number(totals[size_t(category++)] & kShownBits));
}

void draw_runs(const std::vector<DebugTextRun>& runs, int32_t x, int32_t y) {
    for (const DebugTextRun& r : runs) {
        const bool continues = r.x == kContinue;
        // A continuing run starts where the row's last one ended, measured from the row's start.
        text_resources.draw_text(r.text.c_str(), continues ? x + kLineX : x + r.x, y + r.y, 0,
                                 r.red ? kRed : kWhite, r.font, continues ? 1 : 0, 0);
    }
}

}  // namespace

std::vector<DebugTextRun> debug_page_runs() {
    const NetSession& n = net_session;
    RunList runs;
    runs.row(0);
    runs.add("Packets in: " + number(n.packets_in));
    std::string leads;
    // Unlike per_slot, this prints its four slots whether or not a machine holds them.
    for (int32_t s = 1; s <= 4; ++s)
        leads += " " + number(n.min_lead[size_t(s)]);
    runs.add(" Chores used: " + number(n.next_free_chore_index()) + " Adv:" + leads);
    runs.row(14);
    runs.add("Timings" + per_slot(n.heartbeat_turns, -1));
    runs.row(28);
    runs.add("Relative time: ");
    // The number is a run of its own because colour belongs to a whole run: only the value turns
    // red when it is negative, not its label.
    runs.add(number(n.relative_turns), n.relative_turns < 0);
    runs.add(" Logical speed: " + number(local_view.ticks_last_frame));
    runs.row(42);
    runs.add("Crcs" + per_slot(n.reported_checksums, kShownBits));
    runs.row(56);
    runs.add("Crc times" + per_slot(n.reported_turns, -1));
    runs.row(70, FONT_NORMAL);
    if (n.splinter_state != SPLINTER_STATE_IDLE)
        runs.add("GAME SPLINTERED - Resyncing", true);
    else
        runs.add("Game in sync");
    category_row(runs, 98, {"CHI:", "  STR:", "  VEG:", "  TRI:", "  PLA:", "GAM:"}, SPLINTER_CHI);
    category_row(runs, 112, {"  LAY:", "  FLY:", "  MOAT:", "  TELE:", "  PIDI:", "  ZONE:"},
                 SPLINTER_LAY);
    runs.row(126);
    runs.add("Chimps: " + number(chimp_table.live_count) +
             " Structs: " + number(structure_table.live_count) +
             " id_count: " + number(players_saved_state.serial_counter) +
             " random no: " + number(random_table.secondary_value));
    runs.row(140);
    runs.add("chore_latency: " + number(n.chore_latency) +
             " pending_chores: " + number(n.count_pending_chores()));
    runs.row(154);
    runs.add("cl time_diff: " + number(n.lag) + " Clans: " + number(tribe_table.tribes_in_use));
    runs.row(168);
    const MusicDirectorState& music = engine_saved_state.music_director_state;
    runs.add("Battle Level: " + number(music.music_phase) + ", " + number(music.battle_step) +
             " Multi Op: " + number(n.net_mode) + " GT: " + number(game_session.game_mode));
    return runs.take();
}

std::vector<DebugTextRun> splinter_box_runs() {
    RunList runs;
    runs.row(0, FONT_NORMAL);
    runs.add("Splinter box ");
    runs.add(" - Chimps");
    const int32_t* first = object_checksums.row(SPLINTER_CHI, kBoxFirstSlot);
    const int32_t* second = object_checksums.row(SPLINTER_CHI, kBoxSecondSlot);
    for (const auto& [y, values] : {std::pair{70, first}, std::pair{84, second}}) {
        runs.row(y);
        // The colour goes by the full checksums while the digits show only the low 12 bits, so
        // 0x1005 and 0x2005 both read 5 and yet are red on both rows.
        for (int32_t c = 0; c < kBoxColumns; ++c)
            runs.at(kBoxColumnX + c * kBoxColumnStep, number(values[c] & kShownBits),
                    first[c] != second[c]);
    }
    return runs.take();
}

void NetSession::draw_debug_page(int32_t x, int32_t y) {
    draw_runs(debug_page_runs(), x, y);
}

void NetSession::draw_splinter_box(int32_t x, int32_t y) {
    draw_runs(splinter_box_runs(), x, y);
}
