#pragma once
// The behaviour routines, one per chimp type: the chimp tick calls the routine of each live
// chimp once per tick with `current_chimp` set to its row. The unused types and the birds (which
// are flies) keep the least routine: a chimp that stands where it is, and falls dead and is
// cleared away when it dies.
#include <array>
#include <cstdint>

using ChimpBehaviour = void (*)();

constexpr int32_t kBehaviourCount = 80;

extern std::array<ChimpBehaviour, kBehaviourCount> chimp_behaviour_table;
// The table as the game starts with it.
std::array<ChimpBehaviour, kBehaviourCount> default_behaviour_table();

// The routine of a chimp that stands: it keeps its state and takes no step.
void behaviour_stand();
// behaviour_stand, and a fallen chimp lies dead, fades and is removed.
void behaviour_least();
// A change of type under way: the chimp fades out and waits to be taken up as its new type.
void fade_to_new_type(int32_t row);
// The troops (ranged_troops.cpp, melee_troops.cpp) on the soldiers' shared states.
void update_archer();
void update_xbowman();
void update_spearman();
void update_pikeman();
void update_maceman();
void update_swordsman();
// The knight (knight.cpp), the ladderman (ladderman.cpp), the engineer (engineer.cpp), the
// tunneler (tunneler.cpp), the monk (monk.cpp) and the portable shield (portable_shield.cpp).
void update_knight();
void update_ladderman();
void update_engineer();
void update_tunneler();
void update_monk();
void update_portable_shield();
// The troops hired for gold: the Arab archer, the slinger and the grenadier
// (arab_ranged_troops.cpp), the horse archer (horse_archer.cpp), the slave (slave.cpp), the Arab
// swordsman (melee_troops.cpp) and the assassin (assassin.cpp).
void update_arab_archer();
void update_slinger();
void update_grenadier();
void update_horse_archer();
// One tick of the horse archer's shot under way, standing or at the gallop; nothing without one.
void horse_archer_shoot(int32_t row);
void update_slave();
void update_arab_swordsman();
void update_assassin();
// The peasant (peasant.cpp): goes to a standing place at his player's campground and idles
// there, counted among the idle and waiting peasants.
void update_peasant();
// The gathering workers: wood (woodcutter.cpp), stone and pitch (stone_and_pitch.cpp), iron
// (iron_miners.cpp).
void update_woodcutter();
void update_quarry_mason();
void update_quarry_grunt();
void update_quarry_ox();
void update_pitchman();
void update_miner1();
void update_miner2();
// The food processors (food_processors.cpp): miller, baker and brewer.
void update_miller();
void update_baker();
void update_brewer();
// The weapon and armour makers (weapon_workshops.cpp).
void update_fletcher();
void update_poleturner();
void update_blacksmith();
void update_armourer();
void update_tanner();
// The farmers (farmers.cpp).
void update_farmer_wheat();
void update_farmer_hops();
void update_farmer_apples();
void update_farmer_cattle();
// The hunter (hunter.cpp).
void update_hunter();
// The siege tent (siege_tent.cpp): becomes a catapult or trebuchet when its time is up.
void update_siege_tent();
// The keep's household (lord.cpp, lady_and_jester.cpp), the families of the houses
// (families.cpp) and the townsfolk of the church, healer's hut and inn (townsfolk.cpp).
void update_lord();
void update_lady();
void update_jester();
void update_mother();
void update_child();
void update_priest();
void update_healer();
void update_innkeeper();
void update_drunkard();
// The siege engines (siege_engines.cpp holds what they share): the stone throwers
// (stone_throwers.cpp), the ballistas (ballistas.cpp), the siege tower and the battering ram
// (wall_engines.cpp).
void update_catapult();
void update_trebuchet();
void update_mangonel();
void update_ballista();
void update_arab_ballista();
void update_siege_tower();
void update_battering_ram();
// The tower and ram warnings' pauses start over, as for a fresh game.
void forget_siege_warnings();
// Burning animals (burning_animals.cpp): the big and small flames play out once, then vanish.
void update_animal_burning_big();
void update_animal_burning_small();
// The peaceful animals (grazing_animals.cpp), the biting animals and the bear
// (biting_animals.cpp).
void update_deer();
void update_rabbit();
void update_cow();
void update_chicken();
void update_wolf();
void update_bear();
void update_dog();
void update_released_beast();
// The fair's performers (fair_performers.cpp), the trader and his horse (trader.cpp), and the
// burning man, the fireman and the ghost (fire_and_ghost.cpp).
void update_juggler();
void update_fireeater();
void update_trader();
void update_trader_horse();
void update_burning_man();
void update_fireman();
void update_ghost();
