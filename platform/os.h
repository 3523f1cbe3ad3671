#pragma once
// Process-level services: where the program lives, the single-instance lock, message boxes and
// the local calendar time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Full path of the running program file, or "" when it cannot be read.
std::string program_path();

// Sets a block of the program's static data to zero bytes. Its whole pages are handed back to the
// system, which gives zeroed ones again on the next touch, rather than written: a large table
// cleared so costs nothing until it is used, and pages never touched since the program started
// are not brought in at all. Anything else is written over.
void zero_memory(void* block, size_t bytes);

// Brings a block's pages in on a thread of its own, so that whoever writes the block first does
// not stop at each page for it to be faulted in. The bytes stay as they are; a block let go of
// meanwhile is no harm.
void bring_in_pages_aside(void* block, size_t bytes);

// Asks the system to back a block with large pages (2 MiB) where it offers them, before the block
// is first written. Drawing a frame reads and writes hundreds of rows of large buffers and tables
// scattered over tens of megabytes: with small pages most of those rows cost a missed address
// translation. Only the large pages wholly inside the block are asked for; the bytes stay as
// they are, and where the system has no large pages nothing changes.
void prefer_large_pages(void* block, size_t bytes);
// The same for the blocks already written: every large block of the process's private memory
// (its static data, its heap, its large allocations) is asked for large pages and the pages it
// holds are gathered into them now. The bytes stay as they are. Called once the game's tables and
// pictures are in place; the system keeps gathering those blocks later on (after a table is
// cleared, say).
void gather_into_large_pages();
// gather_into_large_pages on a thread of its own, for the thread that draws not to wait for it.
void gather_into_large_pages_aside();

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

// The processors this process may run on (a process held to some cores by its affinity, or by a
// container, gets fewer than the machine has); at least 1.
int32_t processor_count();

// The outside lobby client does not exist on this platform: always "" (not found).
std::string lobby_client_path();

// ---- Files and folders ----------------------------------------------------------------------

// The user's documents folder: $XDG_DOCUMENTS_DIR (from the environment or the user-dirs file),
// else $HOME/Documents; "" when no home folder is known. The folder need not exist yet.
std::string documents_folder();

// A data path as the game writes it (backslashes, any case: "aiv\\Rat1.aiv") turned into a path
// of this file system: separators become '/', and every part that does not exist as written is
// matched against its folder without regard to ASCII case. Parts that match nothing stay as
// written, so a file about to be made keeps its given name.
std::string resolve_path(const std::string& path);

// The next four take game-style paths and resolve them first.
bool file_exists(const std::string& path);    // a regular file
bool folder_exists(const std::string& path);  // a folder
// Makes one folder (its parent must exist); true when it exists afterwards.
bool make_folder(const std::string& path);

struct FolderEntry {
    std::string name;    // the file's name in the folder
    int64_t write_time;  // last write, seconds since 1970 UTC
};
// The regular files of a folder whose names match a pattern of '*' and '?' without regard to
// ASCII case, sorted by name; the pattern is the last part of the path ("maps\\*.map").
std::vector<FolderEntry> list_files(const std::string& path_pattern);

// Calendar time of a file time in the local time zone (daylight saving applied).
LocalTime local_time_of(int64_t seconds);

// Writes a whole file through a temporary beside it that replaces the old file only when every
// byte reached the disk, so a failed write leaves the old file as it was. False on any failure.
bool write_file_replacing(const std::string& path, std::span<const std::span<const uint8_t>> parts);
// Whether write_file_replacing waits for the bytes to reach the disk (it does unless told not
// to). A program that writes only into a folder it throws away, where a file need only be whole
// to the programs reading it after, turns the wait off: each wait costs milliseconds.
void set_writes_wait_for_disk(bool wait);

}  // namespace platform
