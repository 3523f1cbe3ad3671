#pragma once
// The stand-in maps: a few maps of every map size with land, rivers, lakes, sea, cliffs,
// plateaus, ore grounds and start positions, painted through the world map and written by the
// game's own section writer into "mapsZenlith".
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace datagen {

struct StartPosition {
    int32_t x, y;
};

struct GeneratedMap {
    const char* name;  // file name without folder and extension
    int32_t size;
    // Where the lords begin; each lies on level ground wide enough for any keep.
    std::span<const StartPosition> starts;
    void (*paint)();      // paints the terrain over a reset world of the map's size
    StartPosition entry;  // the map's entry signpost, where invaders come in; (0, 0) for none
    // Sets the map's own header values once its keeps stand; null keeps a set-up map's.
    void (*finish)() = nullptr;
};

std::span<const GeneratedMap> generated_maps();
// The terrain of the missions' maps: a small round island with level ground for two castles,
// written only under the missions' own names.
const GeneratedMap& small_isle();

// Resets the world and paints the map, prepared as a loaded map is (map/save header values
// included). Works on the game's global tables; the caller holds them.
void paint_generated_map(const GeneratedMap& map);

// A set-up map marks its start positions with the keeps of players 1, 2, ...; a game started on
// it gives each position's keep to the slot that starts there. Places them, and the map's entry
// signpost, on the map painted just before; false when a position refuses its keep.
bool place_start_keeps(const GeneratedMap& map);

// Writes every generated map (only the one named `only`, when given) into the folder's
// "mapsZenlith"; the game's tables are left as they were. False, with the reason on stderr, on a
// fault.
bool write_generated_maps(const std::string& folder, std::string_view only = {});
// Writes the maps of another list as above, each given its scenario by `give_scenario` after the
// new map's defaults (by default the generated maps' own).
bool write_maps(std::span<const GeneratedMap> maps, const std::string& folder,
                void (*give_scenario)(const GeneratedMap&) = nullptr);

// Writes one more map into the folder's "mapsZenlith": painted and given its start keeps as the
// generated maps are, with a new map's scenario, then `dress` gives it what it carries beyond
// that (its scenario's goods and buildings, its header) before it is written. The game's
// tables are left as they were.
bool write_dressed_map(const std::string& folder, const GeneratedMap& map, void (*dress)());

}  // namespace datagen
