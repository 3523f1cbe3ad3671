/*
 * Sets up the session's starting values and works out what depends on the mission: which weapons
 * may be made, when each trail mission starts, and whether the jester and lady stay. The weapon
 * words are filled from the set-up game type or the scenario's build groups and then read through
 * weapon_allowed. The mission, and for campaigns the scenario, must therefore be in place before
 * the weapons are settled.
 */
#include "rules/game_session.h"

#include <algorithm>
#include <cstdint>

#include "chimps/chimp_table.h"
#include "net/net_session.h"
#include "rules/players.h"
#include "rules/scenario.h"

GameSession game_session;
InterfaceRequests interface_requests;

namespace {

constexpr std::array<int32_t, 4> kFirstChapterMissions = {1, 6, 11, 16};
constexpr int32_t kFirstEconomicBest = 33;
constexpr int32_t kDefaultGameSpeed = 40;
constexpr std::array<int32_t, 3> kTrailBaseStart = {13200, 13560, 13560};
constexpr std::array<int32_t, 3> kTrailMissions = {50, 30, 20};
constexpr int32_t kJesterMission = 7;
constexpr int32_t kLadyMission = 11;
// This set-up game type is played without crossbows and spears.
constexpr int32_t kTwoWeaponsLessGame = 2;

// A household member the campaign has not granted yet leaves the castle.
void remove_recorded_chimp(RowSerial& recorded) {
    // The row may have passed to another chimp since it was recorded, so the serial must match
    // before it is marked. The record is cleared either way, and a second call then does nothing.
    if (recorded.row > 0 && recorded.row < kChimpRows) {
        Chimp& c = chimp_table.rows[size_t(recorded.row)];
        if (c.serial == recorded.serial) c.status = CHIMP_STATUS_REMOVE;
    }
    recorded = {};
}

PlayerRecord& local_record() {
    return players[std::clamp(net_session.local_slot, 0, 8)];
}

}  // namespace

void GameSession::construct() {
    *this = {};
    current_mission = kNoMission;
    chapter_best = kFirstChapterMissions;
    economic_best = kFirstEconomicBest;
    serial_counter = 1;
    game_speed = kDefaultGameSpeed;
    game_speed_factor = 1;
    weapon_availability.fill(1);
    // Runs after the reset, when the best times are all 0, so each mission of a trail gets that
    // trail's base start.
    compute_trail_start_times(0);
    interface_requests = {};
}

bool GameSession::weapon_allowed(int32_t goods) const {
    if (goods < GOODS_BOWS || goods >= GOODS_BOWS + kWeaponKinds) return true;
    return weapon_availability[size_t(goods - GOODS_BOWS)] != 0;
}

void GameSession::allow_setup_game_weapons() {
    weapon_availability.fill(1);
    if (current_mission == kFirstSetupMission + kTwoWeaponsLessGame) {
        weapon_availability[size_t(GOODS_CROSSBOWS - GOODS_BOWS)] = 0;
        weapon_availability[size_t(GOODS_SPEARS - GOODS_BOWS)] = 0;
    }
}

void GameSession::settle_loaded_weapons() {
    // One non-zero word shows that the words were saved, and they are kept as they are.
    for (const int32_t word : weapon_availability)
        if (word != 0) return;
    switch (game_mode) {
        case GAME_MODE_TUTORIAL:
            return;
        case GAME_MODE_SETUP_GAME:
            return allow_setup_game_weapons();
        case GAME_MODE_COMBAT_CAMPAIGN:
        case GAME_MODE_ECONOMIC_CAMPAIGN:
            weapon_availability = mission_weapons();
            return;
        default:
            weapon_availability.fill(1);
    }
}

std::array<int32_t, kWeaponKinds> mission_weapons() {
    const BuildGroupFlags& g = scenario.group_available;
    // The order follows the goods kinds 17 to 22, not the group numbers: group_65 stands third and
    // so answers for kind 19.
    return {g.group_63, g.group_67, g.group_65, g.group_64, g.group_68, g.group_66};
}

void GameSession::compute_trail_start_times(int32_t trail) {
    for (int32_t t = 0; t < 3; ++t) {
        if (trail != 0 && trail != t + 1) continue;
        TrailBlock& b = trail_blocks[size_t(t)];
        b.start_time = kTrailBaseStart[size_t(t)];
        // The best times come from the settings file: a sum past the largest start time stays
        // there rather than wrapping round.
        int64_t running = b.start_time;
        for (int32_t m = 0; m < kTrailMissions[size_t(t)]; ++m) {
            const int32_t best = b.best_times[size_t(m)] == -1200 ? 1200 : b.best_times[size_t(m)];
            b.start_times[size_t(m)] = int32_t(std::min<int64_t>(running, INT32_MAX));
            // A negative best time other than -1200 ends the chain after its own start is written.
            // From 13200, bests of 5, 7 and -1 give starts of 13200, 13205 and 13212, and later
            // entries keep their old values.
            if (best < 0) break;
            running += best;
        }
    }
}

void GameSession::apply_campaign_progress_flags() {
    // Mission 6 grants neither, mission 7 the jester and mission 11 both. kNoMission is 1000, so
    // it passes both tests as well.
    jester_flag = current_mission >= kJesterMission ? 1 : 0;
    lady_flag = current_mission >= kLadyMission ? 1 : 0;
    if (!jester_flag) remove_recorded_chimp(local_record().jester_chimp);
    if (!lady_flag) remove_recorded_chimp(local_record().lady_chimp);
}

void GameSession::clear_campaign_progress_flags() {
    jester_flag = lady_flag = 0;
    remove_recorded_chimp(local_record().jester_chimp);
    remove_recorded_chimp(local_record().lady_chimp);
}
