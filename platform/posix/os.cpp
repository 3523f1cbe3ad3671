#include "platform/os.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace platform {

std::string program_path() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
}

// The bounds of the program's zero-initialised data, from the linker.
extern "C" char __bss_start[];
extern "C" char _end[];

void zero_memory(void* block, size_t bytes) {
    auto* const start = static_cast<char*>(block);
    char* const end = start + bytes;
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto page_up = [](uintptr_t a) { return (a + page - 1) / page * page; };
    // The page the data before this part of memory ends in comes from the program file: handed
    // back it would read as the file's bytes, so only the pages after it are handed back.
    const uintptr_t pages_from =
        std::max(page_up(uintptr_t(start)), page_up(uintptr_t(__bss_start)));
    const uintptr_t pages_to = std::min(uintptr_t(end), uintptr_t(_end)) / page * page;
    constexpr uintptr_t kFewestPages = 4;
    if (pages_to < pages_from + kFewestPages * page) {
        std::memset(start, 0, bytes);
        return;
    }
    auto* const first = reinterpret_cast<char*>(pages_from);
    auto* const last = reinterpret_cast<char*>(pages_to);
    std::memset(start, 0, size_t(first - start));
    std::memset(last, 0, size_t(end - last));
    if (madvise(first, size_t(last - first), MADV_DONTNEED) != 0)
        std::memset(first, 0, size_t(last - first));
}

void bring_in_pages_aside(void* block, size_t bytes) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = uintptr_t(block) / page * page;
    const uintptr_t to = uintptr_t(block) + bytes;
    if (!block || to <= from) return;
    std::thread([from, to] {
        // Populating keeps the bytes; where the system cannot, nothing is done.
        madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_POPULATE_WRITE);
    }).detach();
}

namespace {

// MADV_COLLAPSE, which older system headers lack.
#ifdef MADV_COLLAPSE
constexpr int kCollapseAdvice = MADV_COLLAPSE;
#else
constexpr int kCollapseAdvice = 25;
#endif

// Gives the advice for the large pages wholly inside the block. Advice only: a system without
// large pages refuses it, and the block stays as it was.
void madvise_whole_large_pages(void* block, size_t bytes, int advice) {
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t from = (uintptr_t(block) + kLargePage - 1) / kLargePage * kLargePage;
    const uintptr_t to = (uintptr_t(block) + bytes) / kLargePage * kLargePage;
    if (!block || to <= from) return;
    madvise(reinterpret_cast<void*>(from), size_t(to - from), advice);
}

}  // namespace

void prefer_large_pages(void* block, size_t bytes) {
    madvise_whole_large_pages(block, bytes, MADV_HUGEPAGE);
}

void gather_into_large_pages() {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return;
    // Lines of "from-to perms offset device inode [name]": private writable blocks with no
    // file behind them (a name in brackets is the heap's, the stacks' and the system's own).
    std::array<char, 512> line{};
    while (std::fgets(line.data(), int(line.size()), maps)) {
        unsigned long from = 0, to = 0, inode = 0;
        std::array<char, 8> perms{};
        std::array<char, 256> name{};
        const int fields = std::sscanf(line.data(), "%lx-%lx %7s %*s %*s %lu %255s", &from, &to,
                                       perms.data(), &inode, name.data());
        if (fields < 4 || inode != 0 || std::strcmp(perms.data(), "rw-p") != 0) continue;
        if (fields == 5 && std::strcmp(name.data(), "[heap]") != 0) continue;
        // Larger blocks are reservations that are mostly never written (a checker's shadow
        // memory), not the game's.
        constexpr unsigned long kLargestBlock = 1ul << 30;
        if (to - from > kLargestBlock) continue;
        auto* const block = reinterpret_cast<void*>(from);
        prefer_large_pages(block, size_t(to - from));
        madvise_whole_large_pages(block, size_t(to - from), kCollapseAdvice);
    }
    std::fclose(maps);
}

void gather_into_large_pages_aside() {
    std::thread(gather_into_large_pages).detach();
}

bool set_working_folder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

int32_t processor_count() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int32_t(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

std::string InstanceLock::lock_path(const std::string& mutex_name) {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
        folder = tmp;
    } else {
        folder = "/tmp";
    }
    // A mutex name may hold backslashes ("Global\\..."); keep the file in the folder.
    std::string file;
    for (char c : mutex_name)
        file += (c == '\\' || c == '/') ? '_' : c;
    return folder + "/" + file + ".lock";
}

InstanceLock::Result InstanceLock::acquire(const std::string& mutex_name) {
    release();
    int fd = open(lock_path(mutex_name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? Result::already_held : Result::failed;
    }
    fd_ = fd;
    return Result::acquired;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
}

InstanceLock::~InstanceLock() {
    release();
}

LocalTime local_time() {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

std::string lobby_client_path() {
    return {};
}

}  // namespace platform
