// The chimp page of the developer's overlay: the watched chimp's words, or the table's totals
// when none is watched. The page is a list of labelled values first, so that what it shows can
// be checked without drawing.
#include "chimps/chimp_table.h"
#include "engine/text/text_resources.h"
#include "rules/players.h"
#include "world/fly_table.h"
#include "world/map_search.h"

namespace {

// Builds the chimp overlay page in two stages, so the contents can be inspected without any
// drawing. A const method collects labelled values into a vector, choosing between one chimp's
// fields and the table-wide totals by whether the watched index is a valid row. The draw method
// then walks that vector and adds the caller's origin to each entry's page-relative position. The
// list is rebuilt from live state on every draw, so nothing is cached between calls.
constexpr int32_t kPageFont = 18;
constexpr int32_t kLabelColour = 16777215;  // white
constexpr int32_t kValueColour = 33023;
constexpr int32_t kRow = 14;
constexpr int32_t kColumn = 30, kFirstColumn = 2;

// Turns a grid cell into an offset from the page origin: column 4, row 2 gives x = 2 + 4 * 30 =
// 122 and y = 2 * 14 = 28. It always marks the entry as having a value, so a zero is still drawn.
ChimpDebugField field(int32_t column, int32_t row, const char* label, int32_t value) {
    return {kFirstColumn + column * kColumn, row * kRow, label, value, true};
}

void watched_fields(std::vector<ChimpDebugField>& f, int32_t w, const Chimp& c) {
    f.push_back(field(0, 0, "Watching chimp: ", w));
    f.push_back(field(1, 0, "type: ", c.type));
    f.push_back(field(2, 0, "player: ", c.player));
    f.push_back(field(3, 0, "status: ", c.status));
    f.push_back(field(0, 1, "dying: ", c.dying));
    f.push_back(field(1, 1, "next_chimp: ", c.next_chimp));
    f.push_back(field(2, 1, "using teleport: ", c.using_teleport));
    f.push_back(field(3, 1, "elbowed: ", c.elbowed));
    f.push_back(field(4, 1, "sloth: ", c.sloth));
    f.push_back(field(0, 2, "enemyD ", c.enemyD));
    f.push_back(field(1, 2, "enemies ", players.enemy_list_count(c.player)));
    f.push_back(field(2, 2, "facing ", c.facing));
    f.push_back(field(3, 2, "jump ", c.jump));
    f.push_back(field(4, 2, "z ", c.z));
    f.push_back(field(0, 3, "ai_status ", c.ai_status));
    f.push_back(field(1, 3, "anim_frame_no ", c.anim_frame_no));
    f.push_back(field(2, 3, "gfx_no ", c.gfx_no));
    f.push_back(field(0, 4, "Look 4 enemy ", c.look_4_enemy));
    f.push_back(field(1, 4, "Attacked By ", c.attacked_by));
    f.push_back(field(2, 4, "Hps ", c.hps));
    f.push_back(field(3, 4, "Hunted By ", c.hunted_by));
    f.push_back(field(0, 5, "target type ", c.target_type));
    f.push_back(field(1, 5, "seated ", c.seated));
    f.push_back(field(2, 5, "vanish ", c.vanish));
    f.push_back(field(3, 5, "was on stone gate ", c.was_on_stone_gate));
    f.push_back(field(0, 6, "Idle ", c.idle));
    f.push_back(field(1, 6, "Target ", c.target));
    f.push_back(field(2, 6, "Banked ", c.banked));
    // The mask keeps the subscript within 0 to 3 whatever the index holds; 5 reads entry 1, for
    // example.
    f.push_back(field(0, 7, "Working ", c.working[size_t(c.working_index & 3)]));
    f.push_back(field(1, 7, "Av ", c.av));
    f.push_back(field(2, 7, "Bless ", c.bless));
    f.push_back(field(3, 7, "Tribe ", c.tribe));
    f.push_back(field(4, 7, "SA ", c.pursuit_allowed));
}

}  // namespace

std::vector<ChimpDebugField> ChimpTable::chimp_debug_fields() const {
    std::vector<ChimpDebugField> f;
    // The check must come before the row is read, since an index that fails it falls through to
    // the totals instead of subscripting rows.
    if (valid_row(watched_chimp)) {
        watched_fields(f, watched_chimp, rows[size_t(watched_chimp)]);
        return f;
    }
    // Built by hand because field() would set the value flag; with it false, the placeholder 0 is
    // never drawn.
    f.push_back({kFirstColumn, 0, "Not watching a chimp ", 0, false});
    f.push_back(field(0, 1, "Total chimps: ", live_count));
    f.push_back(field(1, 1, "Total flies: ", fly_table.active_count));
    f.push_back(field(0, 2, "No of teleports: ", map_search.active_links));
    f.push_back(field(4, 2, "greatest loading: ", map_search.longest_link_queue));
    f.push_back(field(0, 3, "total zones: ", map_search.region_count));
    f.push_back(field(0, 6, "Lost chimps: ", lost_chimps));
    return f;
}

void ChimpTable::chimp_debug_page(int32_t x, int32_t y) const {
    for (const ChimpDebugField& f : chimp_debug_fields()) {
        // The label goes first, at the same coordinates the number is given below.
        text_resources.draw_text(f.label, x + f.x, y + f.y, 0, kLabelColour, kPageFont, 0, 0);
        // The value follows its label on the same line.
        if (f.has_value)
            text_resources.draw_number(f.value, x + f.x, y + f.y, 0, kValueColour, kPageFont, 1, 0);
    }
}
