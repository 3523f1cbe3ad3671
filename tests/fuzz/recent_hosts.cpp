// Fuzz target: the recent hosts block as the settings file hands it over. Whatever the bytes, the
// reader neither reads past them nor leaves an entry unterminated, and what it accepts is
// written back and read again unchanged.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "net/recent_hosts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecentHosts hosts{};
    if (read_recent_hosts(std::span(data, size), hosts) != RecentHostsError::none) return 0;
    for (const auto& entry : hosts)
        if (strnlen(entry.data(), entry.size()) == entry.size()) std::abort();
    std::array<uint8_t, kRecentHostBlockBytes> block;
    write_recent_hosts(hosts, block);
    RecentHosts again{};
    if (read_recent_hosts(block, again) != RecentHostsError::none || again != hosts) std::abort();
    // Remembering and recalling over what was read stays within the entries.
    int32_t cursor = size > 0 ? data[0] : 0;
    remember_recent_host(hosts, hosts[size_t(cursor % kRecentHostCount)].data());
    recall_recent_host(hosts, cursor);
    return 0;
}
