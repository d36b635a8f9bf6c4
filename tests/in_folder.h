// Runs a test's body in a folder of its own, so that the names the game is
// given land there, and goes back where it was afterwards.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
        if (saved_ < 0 || chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder.string());
    }
    ~InFolder() {
        if (fchdir(saved_) != 0) std::abort();
        close(saved_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int saved_;
};
