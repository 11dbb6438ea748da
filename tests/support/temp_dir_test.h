#pragma once
// A GoogleTest fixture with a fresh temporary folder for each case.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace wz::test {

class TempDirTest : public ::testing::Test {
protected:
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        return tmp_.write(name, bytes);
    }

private:
    TempDir tmp_;
    std::filesystem::path dir_ = tmp_.path();
};

} // namespace wz::test
