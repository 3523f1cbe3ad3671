/*
 * Runs each test inside its own temporary folder, so that the relative name "cr.tex" written by
 * the load helpers is the one load_language finds.
 */
#include "tests/engine/text/text_fixture.h"

#include <fstream>

#include "engine/text/text_resources.h"

void TextFolderTest::SetUp() {
    GameTest::SetUp();
    previous_folder_ = std::filesystem::current_path();
    temp_ = std::make_unique<TempFolder>("text");
    ASSERT_FALSE(temp_->path().empty());
    folder_ = temp_->path();
    std::filesystem::current_path(folder_);
}

void TextFolderTest::TearDown() {
    // Leave the folder before releasing it, as Windows won't remove a current directory.
    std::filesystem::current_path(previous_folder_);
    temp_.reset();
    GameTest::TearDown();
}

void TextFolderTest::load(const datagen::CrTexWriter& writer) {
    std::string error;
    ASSERT_TRUE(writer.write("cr.tex", error)) << error;
    text_resources.load_language();
}

void TextFolderTest::load_bytes(const std::vector<uint8_t>& bytes) {
    // The unnamed stream closes at the semicolon, so the bytes are written before loading.
    std::ofstream("cr.tex", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    text_resources.load_language();
}
