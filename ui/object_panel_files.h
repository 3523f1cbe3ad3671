#pragma once
// The files the object panel shows for what it shows: a structure's help page, video and
// sketch by its type, a chimp's portrait, sketch, help page and video by its type.

#include <array>
#include <cstdint>

constexpr int32_t kPanelStructureTypes = 108, kPanelChimpTypes = 80;

// Null where the type has none.
const char* structure_help_page(int32_t type);
const char* structure_video(int32_t type);
const char* structure_sketch(int32_t type);

using PanelFileName = std::array<char, 40>;
// "chimp00_null.tgx" for the types without a portrait of their own.
PanelFileName chimp_portrait(int32_t type);
// "null_chimp_sketch.tgx" for the types without a sketch of their own.
const char* chimp_sketch(int32_t type);
// Empty (first character 0) for the types without a page or a video.
PanelFileName chimp_help_page(int32_t type);
PanelFileName chimp_video(int32_t type);
