// Runs the real program where it cannot start: it must end with a failure status and the reason
// (the message box's text, which stderr keeps too), never sit on a black screen. Headless, the
// message box cannot be shown, and its call must not hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/app/program_runner.h"
#include "tests/support/temp_folder.h"

namespace startup_failure_test {

using namespace program_runner;
namespace fs = std::filesystem;

namespace {

struct FailedStart {
    const char* what;
    // Prepares the program's folder (the program is placed afterwards).
    std::function<bool(const fs::path& folder)> prepare;
    std::vector<std::string> args;
    std::vector<const char*> said;  // every one appears in the reason
};

bool with_data(const fs::path& folder) {
    return !generated_data_folder().empty() && link_data_set(generated_data_folder(), folder);
}

// The data set with one file written anew (a link to the set's file is removed first).
bool with_data_but(const fs::path& folder, const char* file, const std::string& bytes) {
    if (!with_data(folder)) return false;
    std::error_code error;
    fs::remove(folder / file, error);
    if (bytes.empty()) return !error;
    std::ofstream out(folder / file, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace

TEST(StartupFailure, EndsWithItsReasonInsteadOfABlackScreen) {
    const FailedStart cases[] = {
        {"no data folder",
         [](const fs::path&) { return true; },
         {},
         {"Vardelmont Ombrevia Error", "data is missing from", "cr.tex", "gm/", "more"}},
        {"one sprite file missing",
         [](const fs::path& f) { return with_data_but(f, "gm/interface_buttons.gm1", ""); },
         {},
         {"data is missing from", "gm/interface_buttons.gm1 cannot be found"}},
        {"the loading picture missing",
         [](const fs::path& f) { return with_data_but(f, "gfx/frontend_loading_zn.tgx", ""); },
         {},
         {"gfx/frontend_loading_zn.tgx cannot be found"}},
        {"a damaged sprite file",
         [](const fs::path& f) {
             return with_data_but(f, "gm/interface_buttons.gm1", std::string(100, '\x7f'));
         },
         {},
         {"gm/interface_buttons.gm1", "cannot be read"}},
        {"a map to play that cannot be read",
         [](const fs::path& f) { return with_data_but(f, "mapsZenlith/Islet.map", "garbage"); },
         {"-playmap", "Islet"},
         {"The map Islet cannot be played"}},
    };
    for (const FailedStart& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFolder temp("startup-failure");
        ASSERT_FALSE(temp.path().empty());
        const fs::path folder = temp.path();
        use_folders_of_its_own(folder);
        const fs::path game = folder / "game";
        fs::create_directories(game);
        ASSERT_TRUE(c.prepare(game));
        const std::string program = place_program(game);
        ASSERT_FALSE(program.empty());

        const std::string err = (folder / "err.txt").string();
        const pid_t pid = start_program(program, err, c.args);
        ASSERT_GT(pid, 0);
        const int status = wait_exit(pid, std::chrono::seconds(60));
        const std::string said = read_file(err);
        EXPECT_GT(status, 0) << "-1 is a hang or a crash\n" << said;
        for (const char* words : c.said)
            EXPECT_NE(said.find(words), std::string::npos) << words << "\n" << said;
    }
}

}  // namespace startup_failure_test
