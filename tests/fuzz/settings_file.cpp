// Fuzz target: the settings file as read at start-up. Whatever its bytes and length, the reader
// stays within them, and the record written from what it took reads back to the same record.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frontend/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    apply_settings_record(std::span(data, size));
    const auto first = settings_record();
    apply_settings_record(first);
    if (settings_record() != first) std::abort();
    return 0;
}
