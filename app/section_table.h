#pragma once
// The map/save section list: the 130 sections every map, saved game, multiplayer save and editor
// work file carries, in directory order, and the end row. The sections the game stores without
// reading them (the *_saved_state records) round-trip through those records unchanged.
#include <array>
#include <span>

#include "engine/files/section_file.h"

constexpr int32_t kMapSaveSectionCount = 130;
extern const std::array<SectionRow, kMapSaveSectionCount + 1> map_save_sections;

// The load check of a whole map or saved game: each owner checks the sections it reads.
bool check_game_sections(std::span<const StagedSection> sections, LoadRefusal& refusal);
