#pragma once
// The bits of the world map's terrain and occupancy word (`WorldMap::logic_layer`) and of its
// second terrain byte. Their values are stored in map files, so they never change.
#include <cstdint>

constexpr uint32_t LOGIC_SEA = 0x1;
constexpr uint32_t LOGIC_WALL_PART = 0x2;
constexpr uint32_t LOGIC_UNUSED_4 = 0x4;  // no writer; files before version 145 may carry it
constexpr uint32_t LOGIC_PITCH = 0x8;
constexpr uint32_t LOGIC_BORDER = 0x10;
constexpr uint32_t LOGIC_BORDER_INNER = 0x20;
constexpr uint32_t LOGIC_OFF_MAP = LOGIC_BORDER | LOGIC_BORDER_INNER;
constexpr uint32_t LOGIC_UNUSED_40 = 0x40;  // as 0x4
constexpr uint32_t LOGIC_SMALL_VEG = 0x80;
constexpr uint32_t LOGIC_WALL = 0x100;
constexpr uint32_t LOGIC_CRENEL = 0x200;
constexpr uint32_t LOGIC_STRUCTURE_BLOCK = 0x400;
constexpr uint32_t LOGIC_STAIRS = 0x800;
constexpr uint32_t LOGIC_VEG = 0x1000;
constexpr uint32_t LOGIC_VEG_FOOTPRINT = 0x2000;
constexpr uint32_t LOGIC_MOAT_SITE = 0x4000;
constexpr uint32_t LOGIC_LEVEL = 0x8000;
constexpr uint32_t LOGIC_WOODEN_WALL = 0x10000;
constexpr uint32_t LOGIC_STONE = 0x20000;
constexpr uint32_t LOGIC_ROCKS = 0x40000;
constexpr uint32_t LOGIC_IRON = 0x80000;
constexpr uint32_t LOGIC_WATER = 0x100000;
constexpr uint32_t LOGIC_FORD = 0x200000;
constexpr uint32_t LOGIC_MERLON = 0x400000;
constexpr uint32_t LOGIC_LADDER = 0x800000;
constexpr uint32_t LOGIC_WHEATFARM_FIELD = 0x1000000;
constexpr uint32_t LOGIC_HOPSFARM_FIELD = 0x2000000;
constexpr uint32_t LOGIC_APPLEFARM_FIELD = 0x4000000;
constexpr uint32_t LOGIC_CATTLEFARM_FIELD = 0x8000000;
constexpr uint32_t LOGIC_STRUCTURE = 0x10000000;
constexpr uint32_t LOGIC_DARK_GROUND = 0x20000000;
constexpr uint32_t LOGIC_MOAT = 0x40000000;
constexpr uint32_t LOGIC_PITCH_GROUND = 0x80000000;

// Any of these makes a tile impassable to the move rules and to region labelling.
constexpr uint32_t LOGIC_BLOCKED = LOGIC_SEA | LOGIC_OFF_MAP | LOGIC_SMALL_VEG |
                                   LOGIC_STRUCTURE_BLOCK | LOGIC_VEG | LOGIC_WATER | LOGIC_MERLON |
                                   LOGIC_HOPSFARM_FIELD | LOGIC_CATTLEFARM_FIELD | LOGIC_MOAT;
static_assert(LOGIC_BLOCKED == 0x4a5014b1);

// Ground kinds of `WorldMap::logic2_layer`.
constexpr uint8_t LOGIC2_FERTILE_1 = 0x01;
constexpr uint8_t LOGIC2_PLAIN = 0x02;
constexpr uint8_t LOGIC2_PLATEAU_LOW = 0x04;   // editor plateau of height 80
constexpr uint8_t LOGIC2_PLATEAU_HIGH = 0x08;  // editor plateau of height 130
constexpr uint8_t LOGIC2_FERTILE_2 = 0x10;
constexpr uint8_t LOGIC2_TAN = 0x20;
constexpr uint8_t LOGIC2_EMITTER = 0x40;  // with LOGIC_WATER an emitter tile, else a ground kind
constexpr uint8_t LOGIC2_FERTILE_3 = 0x80;

// Directions 0..7: N, NE, E, SE, S, SW, W, NW (N toward smaller y, E toward larger x).
struct DirOffset {
    int32_t dx;
    int32_t dy;
};
constexpr DirOffset DIR_OFFSETS[8] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                      {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
