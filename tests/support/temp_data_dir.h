// A fresh save folder for one test: made unique with mkdtemp, used as the game's data folder while it
// lives, then removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/storage.h"

class TempDataDir {
  public:
    explicit TempDataDir(std::string_view tag) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("blockfall-" + std::string(tag) + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path = pattern;
        platform::Storage::SetDataDir(path.string());
    }
    ~TempDataDir() {
        platform::Storage::SetDataDir("");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::string string() const { return path.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

  private:
    std::filesystem::path path;
};
