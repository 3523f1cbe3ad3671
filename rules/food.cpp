// The people eat from the granaries every tick, one unit at a time and the four food kinds in
// turn; how many kinds they ate sets the variety that popularity rewards. The local lord hears
// when food runs short and when a store is full.
#include <cstdint>

#include "engine/sound/fx_manager.h"
#include "engine/sound/sound_system.h"
#include "net/net_session.h"
#include "platform/clock.h"
#include "rules/game_session.h"
#include "rules/players.h"
#include "rules/rules_saved_state.h"
#include "structures/structure_table.h"

namespace {

constexpr int32_t kFirstPlayer = 1;
constexpr int32_t kLastPlayer = 8;
constexpr int32_t kSiegeScenario = 0;
constexpr int32_t kFoodKinds = 4;
constexpr int32_t kFoodUnit = 15000;  // consumption that eats one unit
constexpr int32_t kTicksPerMonth = 800;
constexpr int32_t kRateFactor = 3;              // consumption per person a tick
constexpr int32_t kComputerRatePercent = 60;    // a computer lord's people eat less
constexpr int32_t kFoodWarningEveryMonths = 3;  // the no-food warning's spacing
constexpr uint32_t kStorageWarningGapMs = 10000;

enum Rations : int32_t {
    RATIONS_NONE = 0,
    RATIONS_HALF = 1,
    RATIONS_NORMAL = 2,
    RATIONS_EXTRA = 3,
    RATIONS_DOUBLE = 4,
};

bool no_food_rules() {
    const int32_t mode = game_session.game_mode;
    return mode == GAME_MODE_MAP_EDITOR || mode == GAME_MODE_EDITOR_PLAY ||
           (mode == GAME_MODE_MAP_PLAY && scenario_saved_state.scenario_type == kSiegeScenario);
}

int32_t food_rate(int32_t player, const PlayerRecord& r) {
    int32_t rate = r.pop * kRateFactor;
    if (net_session.net_mode != NET_MODE_SINGLE && net_session.is_computer_slot(player))
        rate = rate * kComputerRatePercent / 100;
    switch (r.food_rations) {
        case RATIONS_HALF:
            return rate / 2;
        case RATIONS_NORMAL:
            return rate;
        case RATIONS_EXTRA:
            return rate * 3 / 2;
        case RATIONS_DOUBLE:
            return rate * 2;
        default:
            return 0;
    }
}

void speak_if_quiet(const char* name) {
    if (!sound_system.is_speech_playing()) fx_manager.play_speech_file(name);
}

// At a month's turn the months left are shown, and the local lord hears of an empty granary
// every third month and of food for less than two months when it changes.
void month_of_food(int32_t player, PlayerRecord& r, int32_t& warning_turn) {
    r.food_months_shown_before = r.food_months_shown;
    r.food_months_shown = int16_t(r.food_months_left);
    if (player != net_session.local_slot || players.game_state.local_has_keep_and_granary == 0)
        return;
    if (r.food_in_store == 0) {
        if (warning_turn == 0) speak_if_quiet("food_warning4.wav");
        warning_turn = (warning_turn + 1) % kFoodWarningEveryMonths;
        return;
    }
    if (r.food_months_left < 2 && r.food_months_left != r.food_months_shown_before &&
        r.food_rations != RATIONS_NONE) {
        speak_if_quiet(r.food_months_left == 1 ? "food_warning2.wav" : "food_warning3.wav");
    }
}

// Takes the next kind in turn that the granaries hold.
void eat_one_unit(int32_t player, PlayerRecord& r) {
    r.food_accumulator = 0;
    r.food_variety = r.food_kinds_in_store;
    int32_t cursor = r.food_cursor;
    for (int32_t tried = 0; tried < kFoodKinds; ++tried) {
        cursor = cursor >= kFoodKinds - 1 ? 0 : cursor + 1;
        if (r.granary_food[size_t(cursor)] > 0) break;
    }
    r.food_cursor = cursor;
    structure_table.take_goods(player, GOODS_BREAD + cursor, 1, 0);
}

}  // namespace

void Players::count_food_kinds() {
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        int32_t kinds = 0;
        for (const int32_t units : r.granary_food)
            if (units > 0) ++kinds;
        r.food_kinds_in_store = kinds;
    }
}

void Players::update_food() {
    if (no_food_rules()) return;
    count_food_kinds();
    for (int32_t p = kFirstPlayer; p <= kLastPlayer; ++p) {
        if (!is_active_player(p)) continue;
        PlayerRecord& r = records[size_t(p)];
        r.food_months_left = -1;
        const bool has_food = r.food_kinds_in_store > 0;
        if (has_food) {
            r.food_rate = food_rate(p, r);
            if (r.food_rations == RATIONS_NONE) r.food_variety = 0;
            if (r.food_rate != 0)
                r.food_months_left = kFoodUnit / r.food_rate * r.food_in_store / kTicksPerMonth;
        } else {
            r.food_variety = 0;
        }
        // An empty granary still turns the month: that is when its warning is due.
        if (game_state.month_flag) month_of_food(p, r, food_warning_turn);
        if (!has_food) continue;
        r.food_accumulator += r.food_rate;
        if (r.food_accumulator > kFoodUnit) eat_one_unit(p, r);
    }
}

void Players::warn_storage_full(int32_t player) {
    if (player < kFirstPlayer || player > kLastPlayer || player != net_session.local_slot) return;
    const uint32_t now = platform::clock_ms();
    const size_t p = size_t(player);
    // The clock wraps; the difference of two readings does not mind.
    if (storage_warned[p] != 0 && now - storage_warning_ms[p] < kStorageWarningGapMs) return;
    storage_warned[p] = 1;
    storage_warning_ms[p] = now;
    fx_manager.play_speech_file("space_warning5.wav");
}
