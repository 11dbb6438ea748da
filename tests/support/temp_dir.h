#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it when
// the test ends. Tiny fixture installations are built inside it. A test binary may install a
// check that runs on the folder just before it goes (the store tests check every table left
// in it); a test whose folder holds files damaged on purpose says so with keepUnchecked().
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace wz::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "wztest-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        if (checked_ && beforeRemoval()) beforeRemoval()(path_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return file(name); }
    // Creates a folder inside (and its parents) and returns its path.
    std::string mkdir(const std::string& name) const {
        std::filesystem::create_directories(file(name));
        return file(name);
    }
    // Writes a file inside with exactly these bytes and returns its path.
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path p = file(name);
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

    void keepUnchecked() { checked_ = false; }

    // The check run on every folder before it is removed; empty: none.
    static std::function<void(const std::string&)>& beforeRemoval() {
        static std::function<void(const std::string&)> check;
        return check;
    }

private:
    std::string path_;
    bool checked_ = true;
};

} // namespace wz::test
