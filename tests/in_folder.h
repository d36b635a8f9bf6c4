// Runs a test's body in a folder of its own, so that the names the game is
// given land there, and goes back where it was afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>

class InFolder {
public:
    explicit InFolder(const std::filesystem::path& folder) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        std::error_code error;
        std::filesystem::current_path(saved_, error);
        if (error) std::abort();
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path saved_;
};
