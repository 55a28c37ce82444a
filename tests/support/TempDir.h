#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zarvel::test {

// A fresh directory under the system's temporary directory, removed with everything in it
// (kept when ZARVEL_KEEP_TEMP is set, to read a failed scenario's logs).
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zarvel-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory from " + pattern);
        path_ = pattern;
    }
    ~TempDir() {
        if (getenv("ZARVEL_KEEP_TEMP")) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file of the given text in the directory and returns its path.
    std::string File(const std::string& name, const std::string& text) const {
        std::string p = *this / name;
        std::ofstream out(p);
        out << text;
        if (!out) throw std::runtime_error("cannot write " + p);
        return p;
    }

private:
    std::string path_;
};

}  // namespace zarvel::test
