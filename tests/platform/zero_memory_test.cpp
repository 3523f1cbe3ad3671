// Zeroing blocks of static data, whose whole pages go back to the system, bringing a block's
// pages in ahead of its first writes, and asking for large pages.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/os.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kAreaPages = 24;
constexpr uint8_t kMark = 0xA5;

// Zero-initialised, so among the program's static data.
alignas(kPage) uint8_t area[kAreaPages * kPage];

// Initialised data, whose pages come from the program file: handed back they would read as the
// file's bytes again.
constexpr std::array<uint8_t, 8 * kPage> marked() {
    std::array<uint8_t, 8 * kPage> a{};
    for (uint8_t& b : a)
        b = kMark;
    return a;
}
alignas(kPage) std::array<uint8_t, 8 * kPage> file_data = marked();

size_t first_not(const uint8_t* from, const uint8_t* to, uint8_t value) {
    for (const uint8_t* p = from; p < to; ++p)
        if (*p != value) return size_t(p - from);
    return SIZE_MAX;
}

TEST(ZeroMemoryTest, ZeroesExactlyTheBlockWhereverItsPagesBeginAndEnd) {
    ASSERT_EQ(size_t(sysconf(_SC_PAGESIZE)), kPage);
    struct Case {
        const char* what;
        size_t offset, bytes;
    };
    const std::vector<Case> cases = {
        {"whole pages", kPage, 8 * kPage},
        {"a byte into a page to a byte short of one", kPage + 1, 10 * kPage - 2},
        {"the last byte of a page to the first of another", 2 * kPage - 1, 6 * kPage + 2},
        {"fewer pages than are handed back", 3 * kPage + 7, 2 * kPage},
        {"a few bytes", 5 * kPage - 3, 6},
        {"nothing", 6 * kPage, 0},
        {"the whole area", 0, sizeof area},
    };
    for (const Case& c : cases) {
        std::memset(area, kMark, sizeof area);
        platform::zero_memory(area + c.offset, c.bytes);
        const uint8_t* begin = area + c.offset;
        const uint8_t* end = begin + c.bytes;
        EXPECT_EQ(first_not(area, begin, kMark), SIZE_MAX) << c.what << ": before the block";
        EXPECT_EQ(first_not(begin, end, 0), SIZE_MAX) << c.what << ": in the block";
        EXPECT_EQ(first_not(end, area + sizeof area, kMark), SIZE_MAX)
            << c.what << ": after the block";
        // The pages handed back are written again as usual.
        std::memset(area, kMark, sizeof area);
        EXPECT_EQ(first_not(area, area + sizeof area, kMark), SIZE_MAX) << c.what;
    }
}

TEST(ZeroMemoryTest, BlocksOutsideTheZeroInitialisedDataAreWrittenOver) {
    platform::zero_memory(file_data.data(), file_data.size());
    EXPECT_EQ(first_not(file_data.data(), file_data.data() + file_data.size(), 0), SIZE_MAX);
    std::vector<uint8_t> heap(16 * kPage, kMark);
    platform::zero_memory(heap.data(), heap.size());
    EXPECT_EQ(first_not(heap.data(), heap.data() + heap.size(), 0), SIZE_MAX);
}

// The pages of a shared block, as the window's pixels are, come in aside with the bytes they had:
// written pages keep theirs, untouched ones read zero. The block need not start or end on a page.
TEST(BringInPagesTest, PagesComeInWithTheirBytesAsTheyWere) {
    constexpr size_t kPages = 32;
    void* mapped =
        mmap(nullptr, kPages * kPage, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* const block = static_cast<uint8_t*>(mapped);
    if (madvise(block, kPage, MADV_POPULATE_WRITE) != 0) {
        munmap(mapped, kPages * kPage);
        GTEST_SKIP() << "this system cannot populate pages";
    }
    for (size_t page = 1; page < kPages; page += 3)
        std::memset(block + page * kPage, kMark, kPage);
    platform::bring_in_pages_aside(block + 100, kPages * kPage - 200);
    std::vector<unsigned char> resident(kPages);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool all_in = false;
    while (!all_in && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(mincore(block, kPages * kPage, resident.data()), 0);
        all_in = true;
        for (const unsigned char r : resident)
            all_in = all_in && (r & 1);
    }
    EXPECT_TRUE(all_in);
    for (size_t page = 0; page < kPages; ++page) {
        const uint8_t* at = block + page * kPage;
        EXPECT_EQ(first_not(at, at + kPage, page % 3 == 1 ? kMark : 0), SIZE_MAX) << page;
    }
    munmap(mapped, kPages * kPage);
}

// Asking for large pages and gathering the pages into them leave every byte as it was: of a
// block that begins and ends inside a large page, of the static data, of the heap.
TEST(LargePagesTest, BlocksKeepTheirBytes) {
    constexpr size_t kBytes = size_t(7) << 20;
    std::vector<uint8_t> block(kBytes);
    for (size_t i = 0; i < kBytes; ++i)
        block[i] = uint8_t(i * 7 + i / 4096);
    std::memset(area, kMark, sizeof area);
    std::vector<uint8_t> small(3 * kPage, kMark);
    platform::prefer_large_pages(block.data() + 5, kBytes - 9);
    platform::prefer_large_pages(small.data(), small.size());
    platform::gather_into_large_pages();
    size_t first_changed = SIZE_MAX;
    for (size_t i = 0; i < kBytes && first_changed == SIZE_MAX; ++i)
        if (block[i] != uint8_t(i * 7 + i / 4096)) first_changed = i;
    EXPECT_EQ(first_changed, SIZE_MAX);
    EXPECT_EQ(first_not(area, area + sizeof area, kMark), SIZE_MAX);
    EXPECT_EQ(first_not(small.data(), small.data() + small.size(), kMark), SIZE_MAX);
}

}  // namespace
