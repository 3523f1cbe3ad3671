// Runs the real program: one copy holds the single-instance lock, a second copy is refused, and
// the first shuts down in order when asked to close.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/os.h"
#include "tests/app/program_runner.h"
#include "tests/support/temp_folder.h"

namespace instance_test {

using namespace program_runner;

namespace {

constexpr const char* kMutexName = "Global\\TesmoraVardelmontOmbreviasZenlith";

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
    // The program starts only beside its data.
    ASSERT_FALSE(generated_data_folder().empty());
    ASSERT_TRUE(link_data_set(generated_data_folder(), folder / "game"));
    const std::string program = place_program(folder / "game");
    ASSERT_FALSE(program.empty());
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    const std::string first_err = (folder / "first.err").string();
    pid_t first = start_program(program, first_err);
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
    pid_t second = start_program(program, second_err);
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

}  // namespace instance_test
