/*
 * Gives file access to a program whose paths may use backslashes and the wrong letter case, on a
 * file system where case counts. The calls that look for, make, list or write files first pass
 * their path through resolve_path, which rebuilds it part by part from the names really on the
 * disk. Failures come back as false or as an empty result. The one piece of shared state is a flag
 * that says whether write_file_replacing waits for the disk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "platform/os.h"

namespace platform {

namespace {

// Relaxed order is enough for this flag: no other data is published through it.
std::atomic<bool> writes_wait_for_disk{true};

// Folds ASCII letters alone, whatever the locale. The bytes of a UTF-8 letter such as É pass
// unchanged, so É and é stay different names.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// '*' matches any run, '?' any one character; letters match without regard to case.
bool matches(const char* pattern, const char* name) {
    // Only the last star needs remembering: a later star can take up whatever an earlier one might
    // have. For "*ab" on "aab", the first try fails at the second a, the star swallows one
    // character, and "ab" then matches.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && lower(*pattern) == lower(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Mismatch after a star: let the star take one more character and try the rest of the
            // pattern again from there.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars: "save*" matches
    // "save".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Follows symbolic links, so a link to nothing counts as missing. st is filled in only when this
// returns true.
bool exists(const std::string& path, struct stat* st) {
    return ::stat(path.c_str(), st) == 0;
}

// The user-dirs file names the documents folder as XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string documents_from_user_dirs(const std::string& home) {
    std::string config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c) {
        config = c;
    } else {
        config = home + "/.config";
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // With home "/home/u", "$HOME/Documents" becomes "/home/u" plus "/Documents".
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // A value that is not an absolute path is passed over, and later lines still get their
        // chance.
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}

}  // namespace

// The environment wins, then the user-dirs file, then Documents under HOME. The result is not
// checked to exist, and it is empty when HOME is needed but unset.
std::string documents_folder() {
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) return d;
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    std::string from_file = documents_from_user_dirs(home);
    if (!from_file.empty()) return from_file;
    return std::string(home) + "/Documents";
}

// Turns "Data\Maps" into "data/maps" if those are the names on disk. Repeated and trailing
// separators vanish, and an empty path stays empty.
std::string resolve_path(const std::string& path) {
    std::string result;
    size_t i = 0;
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) {
        result = "/";
        i = 1;
    }
    bool resolving = true;  // stays true while every part so far exists
    while (i <= path.size()) {
        size_t end = path.find_first_of("/\\", i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        i = end + 1;
        if (part.empty()) continue;
        std::string folder = result.empty() ? "." : result;
        if (!result.empty() && result.back() != '/') result += '/';
        struct stat st;
        // The exact spelling is tried first, which saves reading the folder and settles the choice
        // between names that differ only in case.
        if (resolving && part != "." && part != ".." && !exists(result + part, &st)) {
            std::string found;
            if (DIR* dir = ::opendir(folder.c_str())) {
                while (dirent* e = ::readdir(dir)) {
                    if (same_ignoring_case(e->d_name, part)) {
                        found = e->d_name;
                        break;
                    }
                }
                ::closedir(dir);
            }
            if (found.empty()) {
                // Nothing below a missing part can exist, so the remaining parts are kept as
                // written. That lets a caller name a file it is about to create.
                resolving = false;
            } else {
                part = found;
            }
        }
        result += part;
    }
    return result;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return exists(resolve_path(path), &st) && S_ISREG(st.st_mode);
}

bool folder_exists(const std::string& path) {
    struct stat st;
    return exists(resolve_path(path), &st) && S_ISDIR(st.st_mode);
}

bool make_folder(const std::string& path) {
    std::string resolved = resolve_path(path);
    while (resolved.size() > 1 && resolved.back() == '/')
        resolved.pop_back();
    // Makes one level only, so the parent must be there already. A folder that already exists
    // counts as success below.
    if (::mkdir(resolved.c_str(), 0755) == 0) return true;
    struct stat st;
    return exists(resolved, &st) && S_ISDIR(st.st_mode);
}

std::vector<FolderEntry> list_files(const std::string& path_pattern) {
    size_t cut = path_pattern.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? "." : path_pattern.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? path_pattern : path_pattern.substr(cut + 1);
    std::string resolved = resolve_path(folder);
    if (resolved.empty()) resolved = ".";
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(resolved.c_str());
    if (!dir) return entries;
    while (dirent* e = ::readdir(dir)) {
        if (!matches(pattern.c_str(), e->d_name)) continue;
        struct stat st;
        // Drops subfolders, "." and "..", along with entries that vanished since they were read.
        if (!exists(resolved + "/" + e->d_name, &st) || !S_ISREG(st.st_mode)) continue;
        entries.push_back({e->d_name, int64_t(st.st_mtime)});
    }
    ::closedir(dir);
    // readdir promises no order. This one compares bytes, so capitals come before small letters.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

LocalTime local_time_of(int64_t seconds) {
    std::time_t t = std::time_t(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The C library counts years from 1900 and months from 0: 124 and 2 become 2024 and 3.
    // Weekdays stay as they are, with Sunday as 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
            tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

void set_writes_wait_for_disk(bool wait) {
    writes_wait_for_disk.store(wait, std::memory_order_relaxed);
}

bool write_file_replacing(const std::string& path,
                          std::span<const std::span<const uint8_t>> parts) {
    std::string target = resolve_path(path);
    // Beside the target, hence on the same file system, where rename swaps the file in one step: a
    // reader sees the old content or the new, not a half-written mix.
    std::string temporary = target + ".writing";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (std::span<const uint8_t> part : parts) {
        const uint8_t* p = part.data();
        size_t left = part.size();
        while (ok && left > 0) {
            // write may take fewer bytes than offered, so the loop goes on from where it stopped.
            ssize_t n = ::write(fd, p, left);
            if (n <= 0) {
                ok = false;
            } else {
                p += n;
                left -= size_t(n);
            }
        }
    }
    // The data must reach the disk before the rename, or a power cut could leave the new name on a
    // file without its content.
    if (ok && writes_wait_for_disk.load(std::memory_order_relaxed) && ::fsync(fd) != 0) ok = false;
    // Closed even after a failure, so the descriptor is not leaked. A late write error can also
    // show up here.
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace platform
