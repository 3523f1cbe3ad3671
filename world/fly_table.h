#pragma once
// The flying-object table. Not built yet: nothing flies.
struct FlyTable {
    void update_flies() {}
};

extern FlyTable fly_table;
