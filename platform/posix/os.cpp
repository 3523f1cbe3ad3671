#include "platform/os.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace platform {

std::string program_path() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, size_t(n));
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
