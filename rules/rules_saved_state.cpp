#include "rules/rules_saved_state.h"

#include <cstring>

#include "rules/players.h"

PlayersSavedState players_saved_state;
ScenarioSavedState scenario_saved_state;

namespace {

constexpr int32_t kPlayerRecordSection = 1022;

bool record_is_sound(const PlayerRecord& r, RowCheck k) {
    return k.within("tax_level", r.tax_level, 0, 11, "a player's tax level is not 0 to 11") &&
           k.within("food_rations", r.food_rations, 0, 4,
                    "a player's ration level is not 0 to 4") &&
           k.within("popular", r.popular, 0, 10000,
                    "a player's popularity is not between 0 and 100 percent") &&
           k.within("food_cursor", r.food_cursor, 0, 3,
                    "a player's next food kind is not one of the four");
}

}  // namespace

bool check_player_records(std::span<const uint8_t> bytes, LoadRefusal& refusal) {
    if (bytes.size() != sizeof(PlayerRecord) * kPlayerRows)
        return refusal.refuse(kPlayerRecordSection, -1, nullptr, 0, "the player records are cut");
    for (int32_t row = 0; row < kPlayerRows; ++row) {
        PlayerRecord r;
        std::memcpy(&r, bytes.data() + size_t(row) * sizeof(PlayerRecord), sizeof r);
        if (!record_is_sound(r, RowCheck(refusal, kPlayerRecordSection, row))) return false;
    }
    return true;
}
