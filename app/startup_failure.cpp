/*
 * Words the reasons a start cannot go on and shows them to the player. Two checks, one for absent
 * files and one for sprite files that were refused, each return an empty string when they find
 * nothing, otherwise a finished message. fail_startup takes such a text, closes sound and display,
 * and then raises the box.
 */
#include "app/startup_failure.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/files/file_manager.h"
#include "engine/gfx/display.h"
#include "engine/gfx/sprite_bank.h"
#include "engine/gfx/sprite_tables.h"
#include "engine/sound/sound_system.h"
#include "platform/os.h"

namespace {

constexpr const char* kErrorCaption = "Vardelmont Ombrevia Error";
constexpr size_t kNamedFiles = 3;  // a message names this many files and counts the rest

std::string working_folder() {
    // With the error_code form a failed lookup does not throw, and "." stands in for the folder.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string(".") : folder.string();
}

// "a, b, c and 12 more"
std::string name_some(const std::vector<std::string>& names) {
    std::string text;
    // Fifteen names list the first three, then "and 12 more".
    for (size_t i = 0; i < names.size() && i < kNamedFiles; ++i)
        text += (i > 0 ? ", " : "") + names[i];
    if (names.size() > kNamedFiles)
        text += " and " + std::to_string(names.size() - kNamedFiles) + " more";
    return text;
}

}  // namespace

std::string missing_start_data() {
    std::vector<std::string> missing;
    if (!platform::file_exists("cr.tex")) missing.push_back("cr.tex");
    if (!sprite_bank.tgx_file_exists(kLoadingPicture))
        missing.push_back(std::string("gfx/") + kLoadingPicture);
    for (const char* name : gm1_list) {
        // The entry "null" ends the list; names after it are not looked for.
        if (std::strcmp(name, "null") == 0) break;
        const std::string file = std::string(name) + ".gm1";
        // The path set here is the one current_file_exists tests, so it must be set anew for each
        // name.
        file_manager.set_path(FILE_TYPE_GM1, file.c_str());
        if (!file_manager.current_file_exists()) missing.push_back("gm/" + file);
    }
    if (missing.empty()) return {};
    // A box does not always wrap its lines: the folder, which may be long, has a line of its own.
    return "The game's data is missing from\n" + working_folder() + "\n" + name_some(missing) +
           " cannot be found.\n\nPut the game's data folder beside the program (scripts/play "
           "writes a stand-in set there).";
}

std::string refused_sprite_files() {
    if (sprite_bank.files_refused == 0) return {};
    const int32_t first = sprite_bank.first_refused_file;
    // An index of 0 or beyond the table leaves the name empty instead of reading outside
    // gm1_names.
    const char* name =
        first > 0 && first < kMaxGm1Files ? sprite_bank.gm1_names[size_t(first)].data() : "";
    std::string text = "The sprite file gm/" + std::string(name) + ".gm1";
    // The first refused file is already named, so the count leaves it out.
    if (sprite_bank.files_refused > 1)
        text += " and " + std::to_string(sprite_bank.files_refused - 1) + " more";
    return text + " in " + working_folder() +
           " cannot be read: the file is damaged.\n\nPut an undamaged data folder beside the "
           "program.";
}

int fail_startup(const std::string& reason) {
    sound_system.shutdown();
    display.shutdown();
    platform::message_box(reason, kErrorCaption);
    return -1;
}
