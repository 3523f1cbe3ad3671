// Runs the real program: one copy holds the single-instance lock, a second copy is refused, and
// the first shuts down in order when asked to close.
#include <fcntl.h>
#include <gtest/gtest.h>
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

#include "platform/os.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

constexpr const char* kMutexName = "Global\\TesmoraVardelmontOmbreviasZenlith";

pid_t start_program(const std::string& stderr_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::string program = OMBREVIA_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child to end; its exit code, or -1 when it did not end in time or was killed.
int wait_exit(pid_t pid, std::chrono::seconds limit) {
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

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool holds_file(pid_t pid, const std::string& path) {
    std::error_code error;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code link_error;
        if (std::filesystem::read_symlink(fd.path(), link_error) == path) return true;
    }
    return false;
}

}  // namespace

TEST(ProgramInstance, SecondCopyIsRefusedAndTheFirstClosesCleanly) {
    const TempFolder temp("instance");
    ASSERT_FALSE(temp.path().empty());
    const std::filesystem::path folder = temp.path();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string first_err = (folder / "first.err").string();
    pid_t first = start_program(first_err);
    ASSERT_GT(first, 0);

    // The lock is taken early in start-up; wait until the first copy has the lock file open
    // (probing with a lock of our own could make the first copy think it is the second).
    bool held = false;
    for (int i = 0; i < 500 && !held; ++i) {
        held = holds_file(first, platform::InstanceLock::lock_path(kMutexName));
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(held) << read_file(first_err);
    // A termination request becomes a close only once the window layer is up, a little after
    // the lock is taken; on a loaded machine that can take well over a tenth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));

    const std::string second_err = (folder / "second.err").string();
    pid_t second = start_program(second_err);
    ASSERT_GT(second, 0);
    EXPECT_NE(wait_exit(second, std::chrono::seconds(30)), 0);
    EXPECT_NE(read_file(second_err)
                  .find("Vardelmont Ombrevia Error: Vardelmont Ombrevia is already running."),
              std::string::npos);

    // The first copy is undisturbed and still running.
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0);

    // A termination request reaches the window as a close: the program shuts down with 0.
    kill(first, SIGTERM);
    EXPECT_EQ(wait_exit(first, std::chrono::seconds(30)), 0) << read_file(first_err);

    // With the first copy gone, the lock is free again.
    platform::InstanceLock after;
    EXPECT_EQ(after.acquire(kMutexName), platform::InstanceLock::Result::acquired);
    after.release();
}
