// What a stored military row must hold before the handlers may use it.
#include "ai/siege_ai.h"
#include "engine/files/section_file.h"
#include "structures/handlers_military.h"
#include "structures/structure_record.h"
#include "structures/structure_types.h"

namespace {

constexpr int32_t kLastWave = 15, kLastLevel = 5, kLongestDelay = 24000;

bool is_tent(int32_t type) {
    return type == STRUCT_SIEGE_TENT || (type >= STRUCT_CATAPULT && type <= STRUCT_PORTABLE_SHIELD);
}

}  // namespace

bool military_words_sound(const Structure& s, RowCheck& k) {
    if (s.type == STRUCT_RAIDER_CAMP || s.type == STRUCT_RAIDER_CAMP2) {
        const CampBlock& b = s.camp_block;
        return k.within("camp_block.wave", b.wave, 0, kLastWave, "a camp sends no known wave") &&
               k.within("camp_block.level", b.level, 0, kLastLevel,
                        "a camp is of no known strength") &&
               k.within("camp_block.delay", b.delay, 0, kLongestDelay,
                        "a camp waits longer than a camp may");
    }
    if (is_tent(s.type))
        return k.within("link", s.link, 0, kInvasionSlots - 1,
                        "a siege tent names no invasion slot");
    if (s.type == STRUCT_KILLING_PIT)
        return k.within("work_phase", s.work_phase, -2, 2, "a killing pit is in no known state");
    return true;
}
