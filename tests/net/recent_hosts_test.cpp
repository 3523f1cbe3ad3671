// The host addresses remembered on joining, recalled by the connection panel's button and kept in
// the settings file as one block.
#include "net/recent_hosts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads an entry up to its terminator, so this suits only entries that have one; unused entries
// come out as empty strings.
std::vector<std::string> entries(const RecentHosts& hosts) {
    std::vector<std::string> out;
    for (const auto& e : hosts)
        out.emplace_back(e.data());
    return out;
}

using Strings = std::vector<std::string>;

TEST(RecentHostsTest, AnAddressIsKeptOnceWhateverItsCaseAndAFifthDropsTheOldest) {
    RecentHosts hosts{};
    EXPECT_TRUE(remember_recent_host(hosts, "keep.example"));
    EXPECT_TRUE(remember_recent_host(hosts, "KEEP.Example"));
    // The second spelling counts as the same address, and the one stored first stays.
    EXPECT_EQ(entries(hosts), (Strings{"keep.example", "", "", ""}));
    for (const char* a : {"10.0.0.2", "10.0.0.3", "10.0.0.4"})
        remember_recent_host(hosts, a);
    EXPECT_TRUE(remember_recent_host(hosts, "10.0.0.5"));
    // The first entry falls out, the other three move up one place and the new address goes last.
    EXPECT_EQ(entries(hosts), (Strings{"10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"}));
    // A kept one joined again stays where it is; the oldest is not pushed out for it.
    EXPECT_TRUE(remember_recent_host(hosts, "10.0.0.2"));
    EXPECT_EQ(entries(hosts).front(), "10.0.0.2");
}

TEST(RecentHostsTest, AnAddressThatDoesNotFitItsEntryIsNotKept) {
    RecentHosts hosts{};
    // An entry is 20 bytes, so 19 characters and the terminator just fit, and 20 characters do
    // not.
    const std::string longest(19, 'a');  // with its terminator, exactly the entry
    EXPECT_TRUE(remember_recent_host(hosts, longest.c_str()));
    const std::string too_long(20, 'b');
    EXPECT_FALSE(remember_recent_host(hosts, too_long.c_str()));
    const std::string field(249, 'c');  // as long as the address field holds
    EXPECT_FALSE(remember_recent_host(hosts, field.c_str()));
    // An empty address is refused too; an empty string is how an unused entry reads.
    EXPECT_FALSE(remember_recent_host(hosts, ""));
    EXPECT_EQ(entries(hosts), (Strings{longest, "", "", ""}));
}

TEST(RecentHostsTest, RecallCyclesThroughAllFourEmptyOnesIncluded) {
    RecentHosts hosts{};
    remember_recent_host(hosts, "first");
    remember_recent_host(hosts, "second");
    int32_t cursor = 0;
    Strings recalled;
    // Six calls read entries 0, 1, 2, 3, 0, 1: the cursor moves on by one and returns to 0 after
    // the last entry, whether or not the entry was filled.
    for (int32_t k = 0; k < 6; ++k)
        recalled.emplace_back(recall_recent_host(hosts, cursor));
    EXPECT_EQ(recalled, (Strings{"first", "second", "", "", "first", "second"}));
    cursor = 77;  // a cursor out of its range recalls within it
    // The result fits entry 3, which is empty and is followed by entry 0. Wrapping 77 by four
    // would have given entry 1, "second".
    EXPECT_STREQ(recall_recent_host(hosts, cursor), "");
    EXPECT_EQ(cursor, 0);
}

TEST(RecentHostsTest, TheBlockIsWrittenAndReadBackAtItsBytes) {
    RecentHosts hosts{};
    remember_recent_host(hosts, "alpha");
    remember_recent_host(hosts, "192.168.1.20");
    std::array<uint8_t, kRecentHostBlockBytes> block;
    // Filled with a value other than zero, so that a byte the writer skipped would show in the
    // checks for zero.
    block.fill(0xEE);
    write_recent_hosts(hosts, block);
    EXPECT_EQ(std::memcmp(block.data(), "alpha\0\0", 7), 0);
    // The second entry starts at byte 20 and takes 12 characters and a terminator, up to byte 32;
    // from 33 on the block must be zero.
    EXPECT_EQ(std::memcmp(block.data() + 20, "192.168.1.20", 13), 0);
    for (size_t k = 33; k < block.size(); ++k)
        EXPECT_EQ(block[k], 0) << k;
    RecentHosts back{};
    ASSERT_EQ(read_recent_hosts(block, back), RecentHostsError::none);
    EXPECT_EQ(back, hosts);
}

TEST(RecentHostsTest, ABadBlockIsRefusedWholeAndTheEntriesStay) {
    RecentHosts kept{};
    remember_recent_host(kept, "kept");
    struct Case {
        const char* what;
        size_t size;
        size_t unterminated_entry;  // 4: none
        RecentHostsError expected;
    };
    for (const Case& c : {Case{"short", 79, 4, RecentHostsError::short_block},
                          Case{"empty", 0, 4, RecentHostsError::short_block},
                          Case{"first entry full", 80, 0, RecentHostsError::unterminated},
                          Case{"last entry full", 80, 3, RecentHostsError::unterminated}}) {
        std::vector<uint8_t> block(c.size, 0);
        // The empty block has no room for the four bytes, and its data pointer may be null.
        if (!block.empty()) std::memcpy(block.data(), "good", 4);
        // Twenty characters fill an entry and leave no terminator. Entry 3 covers bytes 60 to 79.
        if (c.unterminated_entry < 4)
            std::fill_n(block.begin() + ptrdiff_t(20 * c.unterminated_entry), 20, uint8_t('x'));
        RecentHosts hosts = kept;
        EXPECT_EQ(read_recent_hosts(block, hosts), c.expected) << c.what;
        // With the last entry at fault, the first one holds a valid "good", yet nothing of the
        // block is taken over.
        EXPECT_EQ(hosts, kept) << c.what;
        EXPECT_NE(std::string(recent_hosts_error_text(c.expected)), "ok");
    }
    // Bytes after a terminator are dropped, so the entry holds its address alone.
    std::vector<uint8_t> block(80, 0);
    // Nine bytes: "host", its terminator and "junk", so the j lands at index 5, which must read 0
    // afterwards.
    std::memcpy(block.data(), "host\0junk", 9);
    RecentHosts hosts{};
    ASSERT_EQ(read_recent_hosts(block, hosts), RecentHostsError::none);
    EXPECT_EQ(hosts[0][5], 0);
    EXPECT_STREQ(hosts[0].data(), "host");
}

}  // namespace
