#pragma once
// The piles an open armoury or granary shows through its door: each pile takes the kind with the
// most units left (ties to the earlier kind of the store's order) and shows up to a pile's worth.
// A frame of 0 is an empty slot.
#include <array>
#include <cstdint>

#include "structures/structure_record.h"

constexpr int32_t kArmouryPiles = 4;
constexpr int32_t kGranaryPiles = 16;

std::array<int32_t, kArmouryPiles> armoury_pile_frames(const Structure& s);
std::array<int32_t, kGranaryPiles> granary_pile_frames(const Structure& s);
