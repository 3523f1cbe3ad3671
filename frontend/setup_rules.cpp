/*
 * Holds the state of a game being set up and the rules for changing it: who sits in which slot,
 * start positions, teams, options and the chosen map. Edits go into setup_options and net_session;
 * store_setup_options copies the options into game_setup, whose words the settings chore carries,
 * and take_setup_options reads them back on a joiner. Slots and positions count from 1, with 0 for
 * none, while position_owner stores the slot less one. A start must pass setup_can_start, then
 * either loads the map locally or sends the host's final state to every machine.
 */
#include "frontend/setup_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/ai_lords.h"
#include "engine/core/random_table.h"
#include "engine/files/file_manager.h"
#include "engine/text/text_resources.h"
#include "frontend/front_end_state.h"
#include "frontend/game_start.h"
#include "frontend/map_lists.h"
#include "net/game_setup.h"
#include "net/net_session.h"
#include "net/teams.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "ui/interface_services.h"
#include "ui/ui_saved_state.h"
#include "world/world_map.h"

SetupOptions setup_options;

namespace {

// The three upper bounds are inclusive. Handicap and resources start at 1, the game type at 0.
constexpr int32_t kMaxHandicap = 5;
constexpr int32_t kMaxResources = 3;
constexpr int32_t kMaxGameType = 5;
constexpr int32_t kDefaultGameSpeed = 40;
constexpr int32_t kDefaultHillPoints = 20000;
constexpr int32_t kLordNameGroup = 79, kLordNameBase = 111;
// Minutes between saves, 0 for off. The place in this list also picks the text in
// option_value_word, so a new step needs a matching text there.
constexpr std::array<int32_t, 4> kAutosaveSteps = {0, 5, 10, 20};

// Fixes a value outside [low, high] to `reset`; counts the fix.
template <typename T>
void hold(T& value, int32_t low, int32_t high, int32_t reset, int32_t& fixes) {
    // Both bounds are accepted values, and a value already in range is left untouched and not
    // counted.
    if (value >= low && value <= high) return;
    value = T(reset);
    ++fixes;
}

}  // namespace

// ---- Start positions ----------------------------------------------------------------------

int32_t start_position_of_slot(int32_t slot) {
    // The owner entries count slots from 0, so slot 3 is found where the entry is 2; the answer is
    // turned back into a position counted from 1.
    for (int32_t p = 1; p <= kSetupSlots; ++p)
        if (net_session.position_owner[size_t(p - 1)] == slot - 1) return p;
    return 0;
}

// Gives a slot one of the map's free start positions at random. A slot that already has a position
// keeps it, so calling this twice does no harm.
void assign_setup_slot(int32_t slot, const std::array<int32_t, 8>& marks_x) {
    if (slot < 1 || slot > kSetupSlots || start_position_of_slot(slot) != 0) return;
    auto& owner = net_session.position_owner;
    // Collects the positions that the map marks (a negative x means no mark) and that nobody owns.
    // With marks at entries 0, 2 and 3 and entry 2 taken, the list is 0, 3.
    std::array<int32_t, 8> free_positions{};
    int32_t free_count = 0;
    for (int32_t p = 0; p < kSetupSlots; ++p)
        if (marks_x[size_t(p)] >= 0 && owner[size_t(p)] < 0)
            free_positions[size_t(free_count++)] = p;
    // With no free position the slot stays without one; leaving here also keeps the modulo below
    // from dividing by zero.
    if (free_count == 0) return;
    // With two free entries 0 and 3, a table value of 7 gives 7 % 2 = 1 and so entry 3, which is
    // position 4. The table is then stepped so that the next call draws a new value.
    const int32_t n = random_table.primary_value % free_count;
    random_table.next_primary();
    owner[size_t(free_positions[size_t(n)])] = int8_t(slot - 1);
}

// Frees whatever the slot owns; a slot without a position changes nothing.
void release_setup_slot(int32_t slot) {
    for (int8_t& owner : net_session.position_owner)
        if (owner == slot - 1) owner = kFreePosition;
}

// Takes positions, not slots. Either one may be free, in which case the swap simply moves the
// owner of the other.
void swap_start_positions(int32_t a, int32_t b) {
    if (a < 1 || a > kSetupSlots || b < 1 || b > kSetupSlots) return;
    std::swap(net_session.position_owner[size_t(a - 1)], net_session.position_owner[size_t(b - 1)]);
}

// Finds the start mark under a screen point, 0 for none. The mark's own coordinates are shifted by
// the offsets below: a mark at 100, 50 answers to x 672 to 695 and y 53 to 85, edges included.
// Where marks overlap, the lowest number wins.
int32_t start_mark_under(const PreviewMarks& marks, int32_t x, int32_t y) {
    constexpr int32_t kLeft = 572, kRight = 595, kTop = 3, kBottom = 35;
    for (int32_t p = 1; p <= kPreviewMarks; ++p) {
        const PreviewMark& m = marks[size_t(p - 1)];
        if (m.x < 0) continue;
        if (x >= m.x + kLeft && x <= m.x + kRight && y >= m.y + kTop && y <= m.y + kBottom)
            return p;
    }
    return 0;
}

// ---- Computer lords -----------------------------------------------------------------------

bool slot_is_human(int32_t slot) {
    // The range test comes first because it guards the array read; slots outside 1 to kSetupSlots
    // count as not human.
    return slot >= 1 && slot <= kSetupSlots &&
           net_session.slot_player_ids[size_t(slot)] != kNoPlayerId;
}

// A slot is taken by a player id or by a lord number other than 0. The other functions test the
// human first, so a player id outranks a lord number left in the same slot.
bool slot_is_occupied(int32_t slot) {
    return slot_is_human(slot) ||
           (slot >= 1 && slot <= kSetupSlots && net_session.computer_slots[size_t(slot)] != 0);
}

int32_t count_occupied_slots() {
    int32_t n = 0;
    for (int32_t s = 1; s <= kSetupSlots; ++s)
        n += slot_is_occupied(s) ? 1 : 0;
    return n;
}

// Picks the lowest name variant that no other slot with the same lord uses, so that two copies of
// a lord get different names. The slot's lord must already be stored, since it is read from
// computer_slots.
int32_t choose_lord_name_variant(int32_t slot) {
    NetSession& n = net_session;
    if (slot < 1 || slot > kSetupSlots || slot_is_human(slot)) return 0;
    const int32_t lord = n.computer_slots[size_t(slot)];
    std::array<bool, kLordVariants> used{};
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        if (s == slot || slot_is_human(s) || n.computer_slots[size_t(s)] != lord) continue;
        const int32_t v = n.computer_name_index[size_t(s)];
        // A stored variant outside the range, such as -1 for unset, reserves no name.
        if (v >= 0 && v < kLordVariants) used[size_t(v)] = true;
    }
    // With variants 0 and 2 in use the search stops at 1. It stops at the last variant even if
    // that is used, so a name repeats once they run out.
    int32_t variant = 0;
    while (variant < kLordVariants - 1 && used[size_t(variant)])
        ++variant;
    n.computer_name_index[size_t(slot)] = variant;
    return variant;
}

void name_computer_players() {
    NetSession& n = net_session;
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        const int32_t lord = n.computer_slots[size_t(s)];
        if (slot_is_human(s) || lord < 1 || lord > kLordCount) continue;
        // The index may be -1, which check_setup_values allows; the clamp turns it into the first
        // name.
        const int32_t variant = std::clamp(n.computer_name_index[size_t(s)], 0, kLordVariants - 1);
        // Each lord has a block of eight texts: lord 3 with variant 2 reads 111 + 8 * 2 + 2 = 129.
        const char* name =
            text_resources.get_text(kLordNameGroup, kLordNameBase + 8 * (lord - 1) + variant);
        auto& field = n.slot_names[size_t(s)];
        // A name too long for the field is cut and still terminated, and a lookup that gives null
        // leaves an empty name.
        std::snprintf(field.data(), field.size(), "%s", name ? name : "");
    }
}

// Puts a lord into the lowest free slot and returns that slot, or 0 when the lord number is out of
// range or all slots are taken. It assigns no start position; that is the work of
// assign_setup_slot.
int32_t add_computer_lord(int32_t lord) {
    if (lord < 1 || lord > kLordCount) return 0;
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        if (slot_is_occupied(s)) continue;
        net_session.computer_slots[size_t(s)] = lord;
        // A lord has nobody to press the ready button, so it is marked ready at once.
        net_session.slot_ready[size_t(s)] = 1;
        // The variant depends on the lord stored above and must be chosen before the slot is sent.
        choose_lord_name_variant(s);
        send_computer_player(s);
        net_session.normalize_teams();
        setup_options.changed = 1;
        return s;
    }
    return 0;
}

// Empties a computer slot and frees its start position. A human slot is refused, so this cannot
// remove a player.
void remove_computer_lord(int32_t slot) {
    if (slot < 1 || slot > kSetupSlots || slot_is_human(slot)) return;
    net_session.computer_slots[size_t(slot)] = 0;
    net_session.computer_name_index[size_t(slot)] = 0;
    release_setup_slot(slot);
    net_session.normalize_teams();
    setup_options.changed = 1;
    send_computer_player_removed(slot);
}

// Replaces all the computer lords from slot 2 upwards with random ones; slot 1 is left alone.
// Nothing is sent to other machines from here.
void add_random_computer_players(int32_t count, const std::array<int32_t, 8>& position_marks_x) {
    NetSession& n = net_session;
    if (count < 1) return;
    count = std::min(count, kSetupSlots - 1);
    // All the old lords go before any new one is placed, so that their positions are free again
    // and their names no longer count as used.
    for (int32_t s = 2; s <= kSetupSlots; ++s) {
        if (slot_is_human(s)) continue;
        n.computer_slots[size_t(s)] = 0;
        n.slot_ready[size_t(s)] = 0;
        release_setup_slot(s);
    }
    const SelectableLords& offered = ai_castle_builder.selectable_lords;
    const int32_t lords = std::clamp(offered.count, 0, kLordCount);
    // The count covers slots, not lords: with a count of 3 and a human in slot 3, slots 2 and 4
    // get lords and slot 3 is passed over. An empty offer adds none, which also avoids a modulo by
    // zero.
    for (int32_t s = 2; s <= count + 1 && lords > 0; ++s) {
        if (slot_is_human(s)) continue;
        // Lords are drawn from the secondary random values, start positions from the primary ones.
        // Repeats are possible, and the name variant tells them apart.
        n.computer_slots[size_t(s)] = offered.lords[size_t(random_table.secondary_value % lords)];
        random_table.next_secondary();
        choose_lord_name_variant(s);
        n.slot_ready[size_t(s)] = 1;
        assign_setup_slot(s, position_marks_x);
    }
    net_session.normalize_teams();
    setup_options.changed = 1;
}

// ---- Values -------------------------------------------------------------------------------

bool set_start_resources(int32_t level) {
    if (level < 1 || level > kMaxResources) return false;
    net_session.start_resources = level;
    return true;
}

bool set_handicap(int32_t handicap) {
    if (handicap < 1 || handicap > kMaxHandicap) return false;
    game_setup.handicap = handicap;
    return true;
}

void cycle_peace_time() {
    int32_t& c = setup_options.peace_time_choice;
    // The clamp comes before the step, so a stray -3 counts as 0 and moves to 1; the last choice
    // wraps to 0.
    c = (std::clamp(c, 0, kPeaceChoices - 1) + 1) % kPeaceChoices;
}

void cycle_autosave() {
    int32_t& minutes = net_session.autosave_minutes;
    const auto at = std::find(kAutosaveSteps.begin(), kAutosaveSteps.end(), minutes);
    // Minutes that are not in the list count as step 0, so the next press gives 5. From 20 the
    // cycle returns to 0.
    const size_t i = at == kAutosaveSteps.end() ? 0 : size_t(at - kAutosaveSteps.begin());
    minutes = kAutosaveSteps[(i + 1) % kAutosaveSteps.size()];
}

void toggle_setup_flag(int32_t flag) {
    if (flag < 0 || flag >= kSetupFlags) return;
    int32_t& f = setup_options.setup_flags[size_t(flag)];
    f = f ? 0 : 1;
}

bool set_game_speed(int32_t speed) {
    if (speed < kMinGameSpeed || speed > kMaxGameSpeed) return false;
    setup_options.game_speed_choice = speed;
    return true;
}

bool set_hill_points(int32_t points) {
    if (points < kMinHillPoints || points > kMaxHillPoints) return false;
    setup_options.hill_points = points;
    return true;
}

namespace {

// The rule flag of an options row, -1 for the rows that are not on/off rules.
int32_t option_flag(int32_t argument) {
    switch (argument) {
        case 99:
            return 0;
        case -10:
            return 2;
        case -11:
            return 3;
        case -13:
            return 4;
        case -14:
            return 5;
        default:
            return -1;
    }
}

}  // namespace

// Handles a click on an options row and tells whether the row was known. Row 82, the game speed,
// returns false because its value is not changed by a click here.
bool apply_setup_option(int32_t argument) {
    if (const int32_t flag = option_flag(argument); flag >= 0) {
        toggle_setup_flag(flag);
        return true;
    }
    switch (argument) {
        case -12:
            cycle_peace_time();
            return true;
        case 94:
            cycle_autosave();
            return true;
        default:
            return false;
    }
}

// Brings both slider values into range before they are sent. The argument is ignored, as both are
// clamped whichever slider was moved.
void hold_setup_slider_values(int32_t) {
    SetupOptions& o = setup_options;
    o.game_speed_choice = std::clamp(o.game_speed_choice, kMinGameSpeed, kMaxGameSpeed);
    o.hill_points = std::clamp(o.hill_points, kMinHillPoints, kMaxHillPoints);
    send_setup_settings();
}

int32_t setup_option_shown(int32_t argument) {
    const auto& flags = setup_options.setup_flags;
    // This row shows on only while flag 4 is on as well. With flag 5 set and flag 4 clear it shows
    // 0, yet flag 5 keeps its value and shows again once flag 4 returns.
    if (argument == -14) return flags[5] && flags[4] ? 1 : 0;
    if (const int32_t flag = option_flag(argument); flag >= 0) return flags[size_t(flag)] ? 1 : 0;
    switch (argument) {
        case -12:
            return setup_options.peace_time_choice;
        case 94:
            return net_session.autosave_minutes;
        case 82:
            return setup_options.game_speed_choice;
        default:
            return 0;
    }
}

namespace {

// A group and an index into the text resources; group 0 means no text in this code.
struct TextId {
    int32_t group, index;
};

// The label of an announced row, {0, 0} for the others.
TextId option_label(int32_t argument) {
    switch (argument) {
        case 99:
            return {79, 99};
        case -10:
            return {252, 5};
        case -11:
            return {252, 6};
        case -12:
            return {252, 7};
        case -13:
            return {252, 13};
        case -14:
            return {252, 14};
        case 82:
            return {79, 82};
        case 94:
            return {79, 94};
        default:
            return {0, 0};
    }
}

// The word of a row's value: off and on, the peace time's and the autosave's minutes.
TextId option_value_word(int32_t argument, int32_t shown) {
    // Indexed by the peace time choice, not by minutes; the last two texts come from another
    // group.
    constexpr std::array<TextId, kPeaceChoices> kPeace = {
        {{79, 95}, {79, 96}, {79, 97}, {79, 98}, {252, 8}, {252, 9}}};
    if (argument == -12) return kPeace[size_t(std::clamp(shown, 0, kPeaceChoices - 1))];
    if (argument == 94) {
        const auto at = std::find(kAutosaveSteps.begin(), kAutosaveSteps.end(), shown);
        // Autosave shares the first four peace time texts: 10 minutes is step 2, so text 97.
        // Unknown minutes fall back to 95, the text for off.
        return {79, 95 + int32_t(at == kAutosaveSteps.end() ? 0 : at - kAutosaveSteps.begin())};
    }
    // Off is the same text 95 that the timed rows use for their first step.
    return shown ? TextId{74, 13} : TextId{79, 95};
}

std::string text_of(TextId id) {
    const char* t = text_resources.get_text(id.group, id.index);
    return t ? t : "";
}

}  // namespace

// Builds the label and value of a row as one string, empty for a row without a label. The game
// speed is written as a number, the other rows through option_value_word.
std::string setup_option_announcement(int32_t argument) {
    const TextId label = option_label(argument);
    if (label.group == 0) return {};
    const int32_t shown = setup_option_shown(argument);
    const std::string value =
        argument == 82 ? std::to_string(shown) : text_of(option_value_word(argument, shown));
    return text_of(label) + " :" + value;
}

// Puts values that are out of range back to a default and returns how many had to be fixed, 0 when
// all were in order.
int32_t check_setup_values() {
    NetSession& n = net_session;
    SetupOptions& o = setup_options;
    int32_t fixes = 0;
    for (int32_t s = 0; s < kSlotCount; ++s) {
        // Entry 0 is not a playable slot, so the only lord number it may hold is 0.
        hold(n.computer_slots[size_t(s)], 0, s == 0 ? 0 : kLordCount, 0, fixes);
        hold(n.computer_name_index[size_t(s)], -1, kLordVariants - 1, -1, fixes);
        if (uint8_t& team = n.slot_teams[size_t(s)]; !valid_team_byte(team)) team = 0, ++fixes;
        hold(n.slot_ready[size_t(s)], 0, 1, 0, fixes);
    }
    // A position belongs to one slot at most; a second claim is dropped.
    std::array<bool, kSetupSlots> taken{};
    for (int8_t& owner : n.position_owner) {
        if (owner < 0) {
            // Any other negative number is turned into the one free mark, so that comparing with
            // kFreePosition works.
            if (owner != kFreePosition) owner = kFreePosition, ++fixes;
            continue;
        }
        // The upper bound is tested first because the owner then indexes the taken list. With
        // owners 2, 2 the first position keeps slot 3 and the second becomes free.
        if (owner >= kSetupSlots || taken[size_t(owner)]) {
            owner = kFreePosition, ++fixes;
            continue;
        }
        taken[size_t(owner)] = true;
    }
    hold(n.start_resources, 1, kMaxResources, 2, fixes);
    hold(game_setup.handicap, 1, kMaxHandicap, 3, fixes);
    hold(game_setup.percent_option, 0, 100, 100, fixes);
    const bool known_autosave = std::find(kAutosaveSteps.begin(), kAutosaveSteps.end(),
                                          n.autosave_minutes) != kAutosaveSteps.end();
    if (!known_autosave) n.autosave_minutes = 0, ++fixes;
    hold(o.game_type, 0, kMaxGameType, 0, fixes);
    hold(o.hill_points, kMinHillPoints, kMaxHillPoints, kDefaultHillPoints, fixes);
    hold(o.game_speed_choice, kMinGameSpeed, kMaxGameSpeed, kDefaultGameSpeed, fixes);
    hold(o.peace_time_choice, 0, kPeaceChoices - 1, 0, fixes);
    for (int32_t& f : o.setup_flags)
        hold(f, 0, 1, 0, fixes);
    // The name is checked in place: the field is passed to a function that writes to the same
    // field.
    if (!accept_setup_map_name(game_setup.map_name.data())) ++fixes;
    return fixes;
}

// Takes a map name into game_setup if it fits and stays in the map folder. An empty name is
// accepted; a refusal clears both the name and the map index.
bool accept_setup_map_name(const char* name) {
    auto& field = game_setup.map_name;
    // A null name gets the full field size as its length, as does one with no terminator within
    // that size, so both fail the test below.
    const size_t length = name ? strnlen(name, field.size()) : field.size();
    // In a field of 20 bytes the longest name is 15 characters: 15 + 4 for the ending + 1 for the
    // terminator.
    const bool fits = length < field.size() - 4;  // room for ".map" and the terminator
    if (!fits || (length > 0 && !FileManager::name_stays_in_folder(name))) {
        field.fill(0);
        game_setup.map_index = -1;
        return false;
    }
    // When the name is the field itself, clearing it would destroy the text before the copy.
    if (name != field.data()) {
        field.fill(0);
        std::memcpy(field.data(), name, length);
    }
    return true;
}

// Needs every human slot marked ready and a count of at least two valid teams. Computer lords are
// not asked.
bool setup_can_load() {
    for (int32_t s = 1; s <= kSetupSlots; ++s)
        if (slot_is_human(s) && net_session.slot_ready[size_t(s)] == 0) return false;
    return net_session.count_valid_teams() >= 2;
}

bool setup_can_start() {
    const int32_t entry = map_list.selected_entry();
    // The test for a chosen entry must come before map_ready, which it indexes.
    return setup_can_load() && entry >= 0 && net_session.map_ready[size_t(entry)] > 0 &&
           !map_list.refused(entry);
}

void reset_game_setup() {
    NetSession& n = net_session;
    SetupOptions& o = setup_options;
    // Clears every option first; hill points and game speed then get their defaults.
    o = {};
    ai_castle_builder.list_selectable_lords();
    o.hill_points = kDefaultHillPoints;
    o.game_speed_choice = kDefaultGameSpeed;
    o.changed = 1;
    game_setup.map_index = -1;
    game_setup.map_name.fill(0);
    map_list.selected = -1;
    map_list.first_row = 0;
    // Marked maps first (the mark column, descending), so that one of them is chosen first.
    map_list.sort_state = 4;
    world_map.reset_world();
    players.init_teams();
    map_header.preview_description.fill(0);
    start_front_fade(-3, interface_now());
    n.position_owner.fill(kFreePosition);
    game_session.game_mode = GAME_MODE_SETUP_GAME;
    // A joiner leaves the teams as they are, since they belong to the host.
    if (n.is_host) {
        n.slot_teams.fill(0);
        net_session.normalize_teams();
    }
    if (n.start_resources < 1 || n.start_resources > kMaxResources) n.start_resources = 2;
    // Comes last so that the game_setup words match the defaults and the resources level settled
    // above.
    store_setup_options();
}

// Which set-up field each word of the settings chore carries (the rest travel as they are).
void store_setup_options() {
    const SetupOptions& o = setup_options;
    GameSetup& g = game_setup;
    g.slider_option = o.hill_points;
    g.option_one_a = net_session.start_resources;
    g.option_one_b = o.game_type;
    g.option_four = o.peace_time_choice;
    std::copy_n(o.setup_flags.begin(), g.on_off_options.size(), g.on_off_options.begin());
    // The on_off_options array has no room for the last flag, which travels in a word of its own;
    // take_setup_options must mirror this. The game speed is not among these words.
    g.last_on_off = o.setup_flags[kSetupFlags - 1];
}

// Reads the words back into the options. A number out of range is skipped and the present value
// stays.
void take_setup_options() {
    SetupOptions& o = setup_options;
    const GameSetup& g = game_setup;
    if (g.slider_option >= kMinHillPoints && g.slider_option <= kMaxHillPoints)
        o.hill_points = g.slider_option;
    set_start_resources(g.option_one_a);
    if (g.option_one_b >= 0 && g.option_one_b <= kMaxGameType) o.game_type = g.option_one_b;
    if (g.option_four >= 0 && g.option_four < kPeaceChoices) o.peace_time_choice = g.option_four;
    std::copy_n(g.on_off_options.begin(), g.on_off_options.size(), o.setup_flags.begin());
    o.setup_flags[kSetupFlags - 1] = g.last_on_off;
}

namespace {

bool network_setup() {
    return net_session.in_network_game();
}

}  // namespace

// Consumes the mark that set-up data has arrived and returns true once for it. The host does not
// read the words back, because its own options are their source.
bool take_arrived_setup() {
    NetSession& n = net_session;
    if (!n.setup_dirty) return false;
    n.setup_dirty = 0;
    n.setup_changed = 0;
    if (!n.is_host) take_setup_options();
    return true;
}

void send_setup_settings() {
    if (!network_setup() || !net_session.is_host) return;
    // The chore carries the words of game_setup, so the options must be copied there before it is
    // issued.
    store_setup_options();
    net_session.issue_chore(CHORE_GAME_SETTINGS);
}

// Open to every machine in a network game, not just the host, as players report their own ready
// mark with it.
void send_setup_slot_state() {
    if (network_setup()) net_session.issue_chore(CHORE_SLOT_STATE);
}

void send_setup_map() {
    if (!network_setup() || !net_session.is_host) return;
    net_session.issue_chore(CHORE_SELECT_MAP);
}

void send_computer_player(int32_t slot) {
    if (!network_setup() || !net_session.is_host) return;
    // The argument array is shared by the chores, so old values are cleared before the slot is
    // written.
    net_session.chore_args.fill(0);
    net_session.chore_args[0] = slot;
    net_session.issue_chore(CHORE_SET_COMPUTER_PLAYER);
    // The lord's start position is the host's choice, and goes with the host's slot state.
    send_setup_slot_state();
}

void send_computer_player_removed(int32_t slot) {
    if (!network_setup() || !net_session.is_host) return;
    net_session.chore_args.fill(0);
    net_session.chore_args[0] = slot;
    net_session.issue_chore(CHORE_REMOVE_COMPUTER_PLAYER);
}

bool toggle_own_ready() {
    NetSession& n = net_session;
    const int32_t own = n.local_slot;
    if (!network_setup() || own < 1 || own > kSetupSlots) return false;
    // Ready cannot be switched until the info of every human slot has arrived.
    for (int32_t s = 1; s <= kSetupSlots; ++s)
        if (slot_is_human(s) && !n.info_received[size_t(s)]) return false;
    n.slot_ready[size_t(own)] = n.slot_ready[size_t(own)] ? 0 : 1;
    n.issue_chore(CHORE_SLOT_STATE);
    // A host that turns ready sends the settings again, so that the joiners hold the latest ones.
    if (n.is_host && n.slot_ready[size_t(own)]) send_setup_settings();
    return true;
}

void start_setup_game() {
    NetSession& n = net_session;
    // The conditions are tested again here, whatever state the button was in.
    if (!n.is_host || !setup_can_start()) return;
    random_table.seed_from_clock();
    if (!network_setup()) {
        // A map that cannot be read leaves the set-up as it was, with the notice saying why
        // and the map greyed in the list, so that the player picks another.
        start_game_from_map(nullptr);
        return;
    }
    send_network_start();
}

void send_network_start() {
    NetSession& n = net_session;
    n.chore_args.fill(0);
    n.issue_chore(CHORE_HOST_HELLO);
    // The order matters: the settings and the slot table must go out before the start chore, which
    // comes last so that the other machines already hold them.
    send_setup_settings();
    n.session_speed = setup_options.game_speed_choice;
    // Every machine starts from the host's slot table: a player who left the set-up just now
    // may be gone here and not yet there, and a game started from two tables would differ.
    n.issue_chore(CHORE_SLOT_TABLE);
    n.issue_chore(CHORE_START_GAME);
}

// Seats the local player alone in slot 1, with all players and lords removed from the other slots.
void claim_local_slot() {
    NetSession& n = net_session;
    n.slot_player_ids.fill(kNoPlayerId);
    n.computer_slots.fill(0);
    n.computer_name_index.fill(0);
    n.local_slot = 1;
    // An id equal to kNoPlayerId would make slot_is_human see an empty slot, so such an id, or 0,
    // becomes 1.
    if (n.local_player_id == 0 || n.local_player_id == kNoPlayerId) n.local_player_id = 1;
    n.slot_player_ids[1] = n.local_player_id;
    net_session.normalize_teams();
}

int32_t scroll_map_description(int32_t offset, int32_t direction, int32_t text_height,
                               int32_t box_height) {
    // Text shorter than the box gives a negative difference; the max then holds the offset at the
    // top and keeps the clamp's lower bound from exceeding its upper one.
    const int32_t last = std::max(kDescriptionTop, text_height - box_height);
    return std::clamp(offset + direction * kDescriptionStep, kDescriptionTop, last);
}

// Fills the front of the array with one entry per occupied slot, in slot order, and returns how
// many; entries beyond that are not written.
int32_t players_box_faces(std::array<PlayersBoxFace, kSetupSlots>& faces) {
    const NetSession& n = net_session;
    const int32_t top = count_occupied_slots() > 4 ? kPlayersBoxCrowdedY : kPlayersBoxY;
    int32_t count = 0;
    for (int32_t s = 1; s <= kSetupSlots; ++s) {
        if (!slot_is_occupied(s)) continue;
        const int32_t lord = n.computer_slots[size_t(s)];
        const bool human = slot_is_human(s);
        // Four faces to a row: the fifth has count 4, so column 4 % 4 = 0 and row 4 / 4 = 1. More
        // than four faces also move the first row to the crowded height. A human gets face frame
        // 0.
        faces[size_t(count)] = {s, kPlayersBoxX + kPlayersBoxStep * (count % 4),
                                top + kPlayersBoxRowStep * (count / 4), kSlotBackFrame + s,
                                human ? 0 : kLordFaceFrame + lord};
        ++count;
    }
    return count;
}

SlotRowLook slot_row_look(int32_t row) {
    const NetSession& n = net_session;
    SlotRowLook look{};
    if (row < 1 || row > kSetupSlots) return look;
    // Rows follow the team order, so a row number is not a slot number. A row without an occupied
    // slot returns the look unfilled.
    const int32_t slot = n.team_order[size_t(row)];
    if (slot < 1 || slot > kSetupSlots || !slot_is_occupied(slot)) return look;
    look.slot = slot;
    look.shield_frame = kSlotShieldFrame + slot;
    look.own = slot == n.local_slot;
    const bool human = slot_is_human(slot);
    look.who_text = look.own ? kRowTextLocal : human ? kRowTextHuman : kRowTextLord;
    if (!human) {
        const int32_t lord = std::clamp(n.computer_slots[size_t(slot)], 1, kLordCount);
        const int32_t variant =
            std::clamp(n.computer_name_index[size_t(slot)], 0, kLordVariants - 1);
        // The lord number is not reduced by one here, unlike in name_computer_players, so
        // kLordNameText lies one block before the first lord's names.
        look.lord_name = kLordNameText + kLordVariants * lord + variant;
    }
    // The set-up knows four teams; a byte outside them (none, or -1 stored) is no team.
    const int32_t team = n.slot_teams[size_t(slot)];
    if (team >= 1 && team <= 4) {
        look.badge_frame = team % 2 == 1 ? kTeamBadgeOdd : kTeamBadgeEven;
        // The team texts follow the lord text directly: team 3 uses kRowTextLord + 3 and, being
        // odd, the odd badge.
        look.team_text = kRowTextLord + team;
    }
    return look;
}

const char* setup_button_speech(int32_t argument, int32_t speech_on) {
    if (!speech_on) return nullptr;
    if (argument == -101) return "Genie_03.wav";
    if (argument == -102) return "Genie_01.wav";
    return nullptr;
}

// Centres the portrait on the mouse, but holds its corner within 4 to 724 across and 4 to 364
// down.
PanelPoint carried_team_portrait(int32_t mouse_x, int32_t mouse_y) {
    return {std::clamp(mouse_x - kCarriedPortraitHalf, 4, 724),
            std::clamp(mouse_y - kCarriedPortraitHalf, 4, 364)};
}

// Chooses a spoken line for lords 1 and 7 when two slots are joined, each once until the marks in
// said are cleared. With two or fewer occupied slots there is none.
const char* team_lord_line(int32_t slot_a, int32_t slot_b, TeamsPanelSpeech& said) {
    if (count_occupied_slots() <= 2) return nullptr;
    const auto lord_of = [](int32_t s) {
        return s >= 1 && s <= kSetupSlots && !slot_is_human(s)
                   ? int32_t(net_session.computer_slots[size_t(s)])
                   : 0;
    };
    // The first slot has precedence, but a line already said does not block the second: lord 1
    // said before and lord 7 in slot_b gives the line of lord 7.
    for (const int32_t lord : {lord_of(slot_a), lord_of(slot_b)}) {
        if (lord == 1 && !said.lord_one_said) return said.lord_one_said = true, "Genie_13.wav";
        if (lord == 7 && !said.lord_seven_said) return said.lord_seven_said = true, "Genie_14.wav";
    }
    return nullptr;
}

const char* founded_team_line(int32_t random_value) {
    static constexpr const char* kLines[7] = {"genie_05.wav", "genie_06.wav", "genie_07.wav",
                                              "genie_08.wav", "genie_09.wav", "genie_10.wav",
                                              "genie_04.wav"};
    // The second modulo keeps a negative value inside the list: -3 gives -3 + 7 = 4, the fifth
    // line.
    return kLines[((random_value % 7) + 7) % 7];
}

const char* teams_done_line() {
    // One occupied slot with a team is enough for the line; without any the result is null.
    for (int32_t s = 1; s <= kSetupSlots; ++s)
        if (slot_is_occupied(s) && net_session.slot_teams[size_t(s)] != 0) return "Genie_02.wav";
    return nullptr;
}
