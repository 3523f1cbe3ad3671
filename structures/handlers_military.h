#pragma once
// The handlers of the military structures and of the buildings that show a town's mood: towers,
// the siege-engine tents, barracks, stables, the dog cage and the killing pit, the punishment
// devices and pleasant places, and the raider camps. Each works on `current_structure`.
#include <cstdint>

// Siege-engine tents (handlers_tents.cpp).
void tick_siege_tent();
void tick_catapult();
void tick_trebuchet();
void tick_siege_tower();
void tick_battering_ram();
void tick_portable_shield();

// Barracks, stables, the dog cage and the killing pit (handlers_stables.cpp).
void tick_barracks();
void tick_barracks2();
void tick_stables();
void tick_dog_cage();
void tick_killing_pit();

// Towers (handlers_towers.cpp).
void tick_tower1();
void tick_tower2();
void tick_tower3();
void tick_tower4();
void tick_tower5();

// Punishments and pleasant places (handlers_fear.cpp).
void tick_gallows();
void tick_stocks();
void tick_gibbet();
void tick_dungeon();
void tick_rack_stretching();
void tick_rack_flogging();
void tick_chopping_block();
void tick_dunking_stool();
void tick_burning_stake();
void tick_maypole();
void tick_dancing_bear();
void tick_garden();
void tick_statue();
void tick_shrine();

// Raider camps (handlers_camps.cpp).
void tick_raider_camp();

// The load check of the stored words these handlers count with or index by (military_rows.cpp):
// a camp's wave, level and delay, a tent's invasion slot, a killing pit's phase.
class RowCheck;
struct Structure;
bool military_words_sound(const Structure& s, RowCheck& k);
