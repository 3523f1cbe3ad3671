#pragma once
// The load check of the siege planner's stored state in a map or saved game.
#include <span>

#include "engine/files/section_file.h"

constexpr int32_t kSiegeSection = 1091;

bool check_siege_section(std::span<const StagedSection> sections, LoadRefusal& refusal);
