#include "tests/world/world_fixture.h"

#include <unistd.h>

#include <filesystem>

void WorldTest::SetUp() {
    GameTest::SetUp();
    char pattern[] = "/tmp/ombrevia-world-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    world_map.reset_world();
}

void WorldTest::TearDown() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    GameTest::TearDown();
}
