#pragma once
// Runs the real program as a player starts it: a copy of it in a folder of its own, with the
// data beside it or not, its stderr kept in a file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/datagen/data_set.h"

extern char** environ;

namespace program_runner {

inline pid_t start_program(const std::string& program, const std::string& stderr_path,
                           std::vector<std::string> args = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string path = program;
    std::vector<char*> argv = {path.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child to end; its exit code, or -1 when it did not end in time or was killed.
inline int wait_exit(pid_t pid, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts the program (built with the tests) into a folder, where it looks for its data; a hard link
// where the file system allows one, else a copy. The path of the placed program, or "".
inline std::string place_program(const std::filesystem::path& folder) {
    const std::filesystem::path built = OMBREVIA_PROGRAM;
    const std::filesystem::path placed = folder / "ombrevia";
    std::error_code error;
    std::filesystem::create_hard_link(built, placed, error);
    if (error) std::filesystem::copy_file(built, placed, error);
    return error ? std::string() : placed.string();
}

// The stand-in data set, written once per test program and removed when it ends; "" when it
// could not be written.
inline const std::string& generated_data_folder() {
    static const std::string* folder = [] {
        static TempFolder* made = new TempFolder("program-data");
        auto* f = new std::string(made->path());
        if (f->empty() || !datagen::write_data_set(*f)) f->clear();
        std::atexit([] { delete made; });
        return f;
    }();
    return *folder;
}

// Hard links of every file of a data set under a new folder (a copy where links fail), so that
// a test can take one file away or replace it without touching the set.
inline bool link_data_set(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::copy(
        from, to,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links,
        error);
    if (!error) return true;
    std::filesystem::remove_all(to, error);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, error);
    return !error;
}

// Points the program's lock folder and the player's folder into `folder` and gives it SDL's
// dummy screen and sound, so that a test's run touches nothing of the machine's.
inline void use_folders_of_its_own(const std::filesystem::path& folder) {
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (folder / "docs").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

struct ProgramEnd {
    int status = -1;
    std::string said;  // what it wrote to stderr
};

// Plays a quick game of `map` standing still (or opens it in the map editor, with `how`
// "-editmap") with the frame check named by `check` (an environment variable the program reads)
// on for `frames` frames; the program ends once it has checked them. One that never reaches the
// frames it checks runs on until the wait gives up.
inline ProgramEnd play_still_with_check(const std::string& tag, const char* check, int frames,
                                        const char* map = "Riverlands",
                                        const char* how = "-playmap") {
    ProgramEnd end{-1, "the game's folder could not be made"};
    const TempFolder temp(tag);
    if (generated_data_folder().empty() || temp.path().empty()) return end;
    const std::filesystem::path folder = temp.path();
    use_folders_of_its_own(folder);
    const std::filesystem::path game = folder / "game";
    std::filesystem::create_directories(game);
    if (!link_data_set(generated_data_folder(), game)) return end;
    const std::string program = place_program(game);
    if (program.empty()) return end;
    const std::string err = (folder / "err.txt").string();
    setenv(check, std::to_string(frames).c_str(), 1);
    const pid_t pid = start_program(program, err, {how, map});
    unsetenv(check);
    if (pid <= 0) return end;
    end.said.clear();
    end.status = wait_exit(pid, std::chrono::seconds(240));
    end.said = read_file(err);
    return end;
}

}  // namespace program_runner
