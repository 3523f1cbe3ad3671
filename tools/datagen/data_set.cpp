/*
 * Runs the writers of the data set one after another, and holds those for the text table and the
 * blank map. The blank map is made from the game's own global state: its writer takes the lock,
 * points file_manager at the target, resets the planner and preview, then calls write_section_file
 * to save the sections. Reasons for failure go to stderr, while callers get only a bool or a
 * SectionError.
 */
#include "tools/datagen/data_set.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "ai/ai_lords.h"
#include "ai/siege_ai.h"
#include "app/section_table.h"
#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "frontend/map_preview.h"
#include "net/end_game_statistics.h"
#include "platform/clock.h"

#include "rules/game_session.h"
#include "tools/datagen/castle_layouts.h"
#include "tools/datagen/cr_tex_writer.h"
#include "tools/datagen/cursor_files.h"
#include "tools/datagen/editor_maps.h"
#include "tools/datagen/help_pages.h"
#include "tools/datagen/maps.h"
#include "tools/datagen/mission_maps.h"
#include "tools/datagen/pictures.h"
#include "tools/datagen/sounds.h"
#include "tools/datagen/sprite_files.h"
#include "tools/datagen/start_pictures.h"
#include "tools/datagen/trail_list.h"
#include "tools/datagen/tutorial_map.h"
#include "tools/datagen/videos.h"

namespace datagen {

bool write_text_table(const std::string& folder) {
    TextSources texts;
    TextSourceError error;
    if (!load_text_sources(texts, error)) {
        std::fprintf(stderr, "ombrevia-data: text group %d, line %d: %s\n", error.group, error.line,
                     error.message.c_str());
        return false;
    }
    CrTexWriter writer;
    // A group without texts makes no call at all, and the writer then gives it a lone NUL. A fault
    // in a string stays silent here and comes out of writer.write below.
    for (int group = 0; group < TEXT_GROUP_COUNT; ++group)
        for (size_t index = 0; index < texts[group].size(); ++index)
            writer.set(group, int32_t(index), texts[group][index]);
    std::string why;
    if (!writer.write(folder + "/cr.tex", why)) {
        std::fprintf(stderr, "ombrevia-data: cr.tex: %s\n", why.c_str());
        return false;
    }
    return true;
}

// The local static is built on first use, even when threads race for it. The mutex is not
// recursive, so write_section_file relies on its caller's lock and must not take it again.
std::mutex& game_state_mutex() {
    static std::mutex one_writer;
    return one_writer;
}

SectionError write_section_file() {
    // The load check is carried across init, so writing a map leaves it as the caller had it.
    const LoadCheck check = section_file.load_check;
    section_file.init();
    section_file.load_check = check;
    // A new map has counted nothing for the end-of-game statistics, whatever a game played or
    // a map loaded before it left there.
    end_game_statistics = {};
    clear_statistics_tallies();
    // The map stores the time played; on a still clock a new map has played none.
    const bool had_fake_clock = platform::fake_clock_enabled();
    // A fake clock the caller already runs is kept; only one started here is stopped again after
    // the write.
    if (!had_fake_clock) platform::fake_clock_enable(0);
    game_session.play_start_time = platform::clock_ms();
    const SectionError error = section_file.write_file(map_save_sections);
    if (!had_fake_clock) platform::fake_clock_disable();
    return error;
}

bool write_blank_map(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/mapsZenlith", ec);
    const std::string path = folder + "/mapsZenlith/Blank.map";
    // Held to the end of the function: the path, planner, preview and sections are shared, so
    // another map writer must not change them between these steps.
    const std::lock_guard<std::mutex> lock(game_state_mutex());
    if (!file_manager.set_path(FILE_TYPE_NONE, path.c_str())) {
        std::fprintf(stderr, "ombrevia-data: path too long: %s\n", path.c_str());
        return false;
    }
    // A blank map plans no siege and shows its own empty preview, whatever the maps written
    // before it left in the planner and the preview.
    siege_ai.reset();
    render_map_preview();
    pack_map_preview();
    const SectionError error = write_section_file();
    if (error != SectionError::none) {
        std::fprintf(stderr, "ombrevia-data: %s: %s\n", path.c_str(), section_error_text(error));
        return false;
    }
    return true;
}

bool write_data_set(const std::string& folder) {
    // The chain stops at the first writer that fails. Files written before it stay, and later ones
    // are not attempted.
    return write_start_pictures(folder) && write_text_table(folder) && write_sprite_files(folder) &&
           write_pictures(folder) && write_sounds(folder) && write_cursors(folder) &&
           write_videos(folder) && write_blank_map(folder) && write_generated_maps(folder) &&
           write_editor_template(folder) && write_layout_files(folder) &&
           write_help_pages(folder) && write_mission_maps(folder) && write_trail_list(folder) &&
           write_tutorial_map(folder);
}

}  // namespace datagen
