#pragma once
// Temporary folders for tests and benchmarks: one way to make them, one way to clean them up.
// Header-only, so that the benchmarks (built without the test support library) share it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh folder under the temporary folder, removed with everything in it when the object goes.
// `path()` is empty when no folder could be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("ombrevia-" + tag + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A temporary folder that is the working folder (where data files are looked up) and the
// player's documents folder (`documents` inside it, or the folder itself) while it lives.
class WorkingFolder : public TempFolder {
public:
    explicit WorkingFolder(const std::string& tag = "test", const std::string& documents = "docs")
        : TempFolder(tag) {
        old_ = std::filesystem::current_path();
        if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR")) old_docs_ = docs;
        if (path().empty()) return;
        std::filesystem::current_path(path());
        setenv("XDG_DOCUMENTS_DIR", (path() + "/" + documents).c_str(), 1);
    }
    ~WorkingFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        if (old_docs_.empty())
            unsetenv("XDG_DOCUMENTS_DIR");
        else
            setenv("XDG_DOCUMENTS_DIR", old_docs_.c_str(), 1);
    }

private:
    std::filesystem::path old_;
    std::string old_docs_;
};
