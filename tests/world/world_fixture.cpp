/*
 * Sets up a reset world and a temporary folder per test, undone in reverse order.
 */
#include "tests/world/world_fixture.h"

void WorldTest::SetUp() {
    GameTest::SetUp();
    temp_ = std::make_unique<TempFolder>("world");
    ASSERT_FALSE(temp_->path().empty());
    folder_ = temp_->path();
    world_map.reset_world();
}

void WorldTest::TearDown() {
    temp_.reset();
    GameTest::TearDown();
}
