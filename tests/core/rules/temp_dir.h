/*
 * Gives tests a private directory under the system's temporary folder, made before each test body
 * and cleared after it, with a helper that fills files.
 */
#pragma once
// A fresh directory per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace wz::core::test_support {

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers make a clash between test processes running side by side unlikely.
        dir_ = std::filesystem::temp_directory_path() /
               ("wz_rules_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so cleanup does not
        // fail the test.
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const auto p = dir_ / name;
        // Binary mode keeps "\r\n" as given, and the unnamed stream closes at the end of this
        // statement, before the path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::filesystem::path dir_;
};

} // namespace wz::core::test_support
