#pragma once
// The last four different host addresses this machine joined, oldest first, and the recall
// button's cursor that puts them back into the address field one after another. The settings file
// keeps the four entries as their 80 bytes; a block read from it is outside input, checked whole
// before any entry is taken.
#include <array>
#include <cstdint>
#include <span>

constexpr int32_t kRecentHostCount = 4;
constexpr int32_t kRecentHostBytes = 20;  // the address and its terminator
constexpr int32_t kRecentHostBlockBytes = kRecentHostCount * kRecentHostBytes;

using RecentHosts = std::array<std::array<char, kRecentHostBytes>, kRecentHostCount>;

// Remembers an address the player joined: once, whatever its case; the first empty entry takes it,
// and with all four taken the oldest gives way. An empty address or one too long for its entry is
// not kept (false): a cut one would name another machine.
bool remember_recent_host(RecentHosts& hosts, const char* address);
// The entry at the cursor, empty ones included; the cursor moves on to the next, 4 wrapping to 0.
const char* recall_recent_host(const RecentHosts& hosts, int32_t& cursor);

enum class RecentHostsError : int32_t {
    none,
    short_block,   // fewer than 80 bytes
    unterminated,  // an entry fills its 20 bytes with no terminator
};
const char* recent_hosts_error_text(RecentHostsError error);

// Reads the block the settings file stored. Refused as a whole (the entries stay as they were)
// when any entry is bad; the bytes after an entry's terminator are not kept.
RecentHostsError read_recent_hosts(std::span<const uint8_t> block, RecentHosts& hosts);
// Writes the four entries, each zeroed past its terminator.
void write_recent_hosts(const RecentHosts& hosts, std::span<uint8_t, kRecentHostBlockBytes> out);
