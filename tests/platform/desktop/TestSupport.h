/*
 * Gives the tests temporary folders, scoped changes to the environment and small file helpers.
 * TempDir and EnvGuard undo their work in their destructors, so a test that leaves early at a
 * failed assertion still cleans up. The environment belongs to the whole process, so guards on one
 * variable must end in reverse order, as nested scopes do, for the first value to come back.
 */
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with its
// contents when the test ends.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cryptsum-test-XXXXXX");
        // mkdtemp writes the final name over the X characters, so it needs a writable,
        // null-terminated buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data());
    }
    ~TempDir() {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names of the entries of the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        // A directory is listed in no fixed order; sorting makes the result comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::filesystem::path path_;
};

// Sets (or, with std::nullopt, unsets) an environment variable for the life of
// the guard and then restores it.
class EnvGuard {
  public:
    EnvGuard(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // Copied before the change below, which may invalidate the pointer from getenv. An empty
        // old_ means the variable was unset, not that it was blank.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvGuard() {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time, at the wrong moment.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// Returns the raw bytes; a file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces the old contents. The temporary stream closes at the end of the statement, so the file
// can be read straight after.
inline void WriteFile(const std::filesystem::path& p, const std::string& contents) {
    std::ofstream(p, std::ios::binary) << contents;
}

// Keeps the nine read, write and execute bits, ready to compare with values such as 0600.
inline unsigned Mode(const std::filesystem::path& p) {
    return static_cast<unsigned>(std::filesystem::status(p).permissions()) & 0777u;
}
