/*
 * Edits a fixed array of zero-terminated strings and converts it to and from one flat byte block.
 * Adding and reading both store through one helper that clears the entry first. The recall cursor
 * belongs to the caller, and adding an address does not move it.
 */
#include "net/recent_hosts.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace {

// An entry as it is kept: the text up to its terminator, zeros after it.
void store_entry(std::array<char, kRecentHostBytes>& entry, const char* text, size_t length) {
    // The length must stay below 20, because the copy brings no terminator and the fill supplies
    // it. Both callers hold to that: one refuses longer text, the other has found a zero inside
    // the entry.
    entry.fill(0);
    std::memcpy(entry.data(), text, length);
}

}  // namespace

bool remember_recent_host(RecentHosts& hosts, const char* address) {
    const size_t length = std::strlen(address);
    if (length == 0 || length >= size_t(kRecentHostBytes)) return false;
    // A repeat counts as remembered but keeps its old place, so joining again does not make it the
    // newest.
    for (const auto& entry : hosts)
        if (strcasecmp(entry.data(), address) == 0) return true;
    auto empty = std::find_if(hosts.begin(), hosts.end(), [](const auto& e) { return e[0] == 0; });
    if (empty == hosts.end()) {
        // A B C D becomes B C D A, and the new address then overwrites A in the last place.
        std::rotate(hosts.begin(), hosts.begin() + 1, hosts.end());
        empty = hosts.end() - 1;
    }
    store_entry(*empty, address, length);
    return true;
}

const char* recall_recent_host(const RecentHosts& hosts, int32_t& cursor) {
    // A cursor out of range is pulled in first: 7 gives entry 3 and leaves 0 behind.
    const int32_t at = std::clamp(cursor, 0, kRecentHostCount - 1);
    cursor = (at + 1) % kRecentHostCount;
    return hosts[size_t(at)].data();
}

const char* recent_hosts_error_text(RecentHostsError error) {
    switch (error) {
        case RecentHostsError::none:
            return "ok";
        case RecentHostsError::short_block:
            return "the recent hosts block is shorter than its four entries";
        case RecentHostsError::unterminated:
            return "a recent host address is not terminated within its entry";
    }
    return "unknown recent hosts error";
}

RecentHostsError read_recent_hosts(std::span<const uint8_t> block, RecentHosts& hosts) {
    if (block.size() < size_t(kRecentHostBlockBytes)) return RecentHostsError::short_block;
    RecentHosts read{};
    for (size_t k = 0; k < read.size(); ++k) {
        const auto entry = block.subspan(k * size_t(kRecentHostBytes), size_t(kRecentHostBytes));
        const auto end = std::find(entry.begin(), entry.end(), uint8_t(0));
        if (end == entry.end()) return RecentHostsError::unterminated;
        store_entry(read[k], reinterpret_cast<const char*>(entry.data()),
                    size_t(end - entry.begin()));
    }
    hosts = read;
    return RecentHostsError::none;
}

void write_recent_hosts(const RecentHosts& hosts, std::span<uint8_t, kRecentHostBlockBytes> out) {
    std::fill(out.begin(), out.end(), uint8_t(0));
    for (size_t k = 0; k < hosts.size(); ++k) {
        // The cap of 19 keeps each entry's last byte zero, so the reader finds a terminator.
        const size_t length = strnlen(hosts[k].data(), size_t(kRecentHostBytes - 1));
        std::memcpy(out.data() + k * size_t(kRecentHostBytes), hosts[k].data(), length);
    }
}
