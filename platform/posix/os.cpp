#include "platform/os.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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
