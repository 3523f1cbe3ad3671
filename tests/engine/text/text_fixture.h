#pragma once
// A clean game in a fresh temporary folder, with helpers that write "cr.tex" there and load it.
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/datagen/cr_tex_writer.h"

class TextFolderTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the table as "cr.tex" in the folder and loads it.
    void load(const datagen::CrTexWriter& writer);
    // Writes these bytes as "cr.tex" and loads them.
    void load_bytes(const std::vector<uint8_t>& bytes);

    std::unique_ptr<TempFolder> temp_;
    std::filesystem::path folder_;
    std::filesystem::path previous_folder_;
};
