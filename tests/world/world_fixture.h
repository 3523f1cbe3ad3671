#pragma once
// A clean game whose world has been reset, with a temporary folder for map files.
#include <memory>
#include <string>

#include "tests/support/game_fixture.h"
#include "tests/support/map_painter.h"
#include "tests/support/temp_folder.h"
#include "world/map_search.h"
#include "world/world_map.h"

class WorldTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A path inside the test's own temporary folder.
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::unique_ptr<TempFolder> temp_;
    std::string folder_;
};
