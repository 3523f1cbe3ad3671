#pragma once
// A fresh folder that stands in for the program folder (the working folder, where the data
// files are looked up) and for the player's documents folder, for the length of one test.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class DataFolder {
public:
    DataFolder() {
        char pattern[] = "/tmp/ombrevia-test-XXXXXX";
        path_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        if (const char* docs = std::getenv("XDG_DOCUMENTS_DIR")) old_docs_ = docs;
        setenv("XDG_DOCUMENTS_DIR", (path_ + "/docs").c_str(), 1);
    }
    ~DataFolder() {
        std::filesystem::current_path(old_);
        if (old_docs_.empty())
            unsetenv("XDG_DOCUMENTS_DIR");
        else
            setenv("XDG_DOCUMENTS_DIR", old_docs_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
    std::string old_docs_;
};
