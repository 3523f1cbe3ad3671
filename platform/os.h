#pragma once
// Process-level services: where the program lives, the single-instance lock, message boxes and
// the local calendar time.
#include <cstdint>
#include <string>

namespace platform {

// Full path of the running program file, or "" when it cannot be read.
std::string program_path();

// Makes the folder the current working folder; false when that fails.
bool set_working_folder(const std::string& folder);

// A lock held for the life of the process, named like a system-wide mutex. The lock file lives
// under $XDG_RUNTIME_DIR (else the temp folder) and is named after the mutex name.
class InstanceLock {
public:
    enum class Result { acquired, already_held, failed };
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    Result acquire(const std::string& mutex_name);
    void release();
    // The path of the lock file used for a mutex name.
    static std::string lock_path(const std::string& mutex_name);

private:
    int fd_ = -1;
};

// Shows a modal message box with an OK button; falls back to stderr when no display exists.
void message_box(const std::string& text, const std::string& caption);

struct LocalTime {
    int year, month, day, hour, minute, second, day_of_week;
};
LocalTime local_time();

// The outside lobby client does not exist on this platform: always "" (not found).
std::string lobby_client_path();

}  // namespace platform
