#pragma once
// Files and folders. Not built yet: no config path is read and no map is listed.
#include <cstdint>

struct FileManager {
    void read_config_path() {}
    void build_map_list(int32_t) {}
};

extern FileManager file_manager;
