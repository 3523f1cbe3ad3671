#pragma once
// A game with a maps folder of its own: the working folder holds "mapsZenlith" with maps written
// by the game's section writer from the stand-in generator, listed as at start-up.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/files/file_manager.h"
#include "engine/files/section_file.h"
#include "frontend/map_preview.h"
#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/data_set.h"
#include "tools/datagen/maps.h"

class FrontEndGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_FALSE(folder_.path().empty());
        std::filesystem::create_directories(folder_ / "mapsZenlith");
    }

    // Writes the named generated map under `file` (no extension) and lists the folder again.
    void write_generated(std::string_view generated, const std::string& file) {
        for (const datagen::GeneratedMap& m : datagen::generated_maps()) {
            if (generated != m.name) continue;
            datagen::paint_generated_map(m);
            ASSERT_TRUE(datagen::place_start_keeps(m));
        }
        render_map_preview();
        pack_map_preview();
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, (file + ".map").c_str()));
        written_ = file_manager.current_path();
        ASSERT_EQ(datagen::write_section_file(), SectionError::none);
        file_manager.build_map_list(0);
    }
    // Writes the world as it stands under `file` and lists the folder again.
    void write_current(const std::string& file) {
        ASSERT_TRUE(file_manager.set_path(FILE_TYPE_MAPS, (file + ".map").c_str()));
        written_ = file_manager.current_path();
        ASSERT_EQ(datagen::write_section_file(), SectionError::none);
        file_manager.build_map_list(0);
    }
    // Where the last map was written (the player's maps folder: the install folder has none).
    std::string written_path() const { return written_; }

    WorkingFolder folder_{"frontend"};
    std::string written_;
};
