/*
 * Checks how the FTP settings are read, written and protected, with one temporary folder as the
 * main directory and XDG_CONFIG_HOME pointed at another. The cases place small text files, call
 * readFtpSettings or writeFtpSettings, and then look at the raw bytes on disk, because a read may
 * itself rewrite a password. The last case works directly on sealPassword and unsealPassword with
 * key files of its own.
 */
#include "service/ftp_settings.h"

#include "core/rules/crypt.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace wz::service {
namespace {

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string, not
// an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The password key lives in the user's settings folder: each test gets its own.
class FtpSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before setenv below, which may invalidate the pointer that getenv returned.
        if (old) oldConfig_ = old;
        // Tells an unset variable from one set to an empty text, so that TearDown can restore
        // either state.
        hadConfig_ = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", config.mkdir("cfg").c_str(), 1);
    }
    void TearDown() override {
        if (hadConfig_) {
            ::setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    test::TempDir main;
    test::TempDir config;

private:
    std::string oldConfig_;
    bool hadConfig_ = false;
};

TEST_F(FtpSettingsTest, MissingFilesGiveTheDefaultsAndTheSettings) {
    main.write("wzelbor.ini", "ftpszerver=update.example\r\nftpuser=letolto\r\nftppw=titok\r\n");
    const FtpSettings s = readFtpSettings(main.path());
    EXPECT_EQ(s.server, "update.example");
    // Neither the directory nor the file name is in the ini, so these two come from the built-in
    // defaults.
    EXPECT_EQ(s.directory, "LETWZELBOR");
    EXPECT_EQ(s.user, "letolto");
    EXPECT_EQ(s.password, "titok");
    EXPECT_EQ(s.file, "micikkek");
}

// The settings file travels with every backup and year archive: a password typed there in
// clear is sealed at first reading, and reads the same afterwards.
TEST_F(FtpSettingsTest, APasswordInTheSettingsFileIsSealedInItsPlace) {
    for (const bool userFile : {false, true}) {
        SCOPED_TRACE(userFile ? "the user's settings file" : "the main directory's");
        const std::filesystem::path ini =
            userFile ? std::filesystem::path(config.path()) / "cfg/wzelbor/wzelbor.ini"
                     : std::filesystem::path(main.path()) / "wzelbor.ini";
        std::filesystem::create_directories(ini.parent_path());
        std::ofstream(ini, std::ios::binary) << "ftpuser=letolto\r\nftppw=titok\r\n";
        EXPECT_EQ(readFtpSettings(main.path()).password, "titok");
        const std::string after = slurp(ini);
        EXPECT_EQ(after.find("titok"), std::string::npos) << after;
        // Also shows that the file is still there with its other line, since an empty read would
        // satisfy the check above too.
        EXPECT_NE(after.find("ftpuser=letolto"), std::string::npos);
        EXPECT_EQ(readFtpSettings(main.path()).password, "titok");
        // Removed so that in the second round the password can only come from the user's file.
        std::filesystem::remove(ini);
    }
}

TEST_F(FtpSettingsTest, WrittenValuesAreTrimmedCutAt60AndThePasswordNeverInTheClear) {
    FtpSettings s{" szerver ", "KVT ", std::string(70, 'u'), " jelszó ", "forras"};
    writeFtpSettings(main.path(), s);
    EXPECT_EQ(slurp(main / "ftpszerver.txt"), "szerver");
    EXPECT_EQ(slurp(main / "ftpkvt.txt"), "KVT");
    // 70 characters go in and the first 60 are kept.
    EXPECT_EQ(slurp(main / "ftpuser.txt"), std::string(60, 'u'));
    const std::string stored = slurp(main / "ftppw.txt");
    // Searches for the ASCII start of the password, so the accented last letter plays no part in
    // the match.
    EXPECT_EQ(stored.find("jelsz"), std::string::npos);
    EXPECT_NE(stored, core::crypt("jelszó"));
    const FtpSettings back = readFtpSettings(main.path());
    EXPECT_EQ(back.password, "jelszó");
    EXPECT_EQ(back.file, "forras");
}

TEST_F(FtpSettingsTest, ScrambledPasswordOfAnEarlierInstallationIsReadAndSealed) {
    // The older form is the plain core::crypt text. The first read must understand it and replace
    // it, and the second must open the replacement.
    main.write("ftppw.txt", core::crypt("Regi123"));
    EXPECT_EQ(readFtpSettings(main.path()).password, "Regi123");
    const std::string after = slurp(main / "ftppw.txt");
    EXPECT_NE(after, core::crypt("Regi123"));
    EXPECT_EQ(readFtpSettings(main.path()).password, "Regi123");
}

TEST_F(FtpSettingsTest, SealedPasswordDoesNotOpenWithAnotherKeyOrWhenTampered) {
    const auto key = config / "a.key";
    const std::string sealed = sealPassword("titok", key);
    EXPECT_EQ(unsealPassword(sealed, key), "titok");
    EXPECT_EQ(unsealPassword(sealed, config / "b.key"), "");
    std::string tampered = sealed;
    // Picks a digit that differs from the present last character, so the text is certain to
    // change.
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    EXPECT_EQ(unsealPassword(tampered, key), "");
    // A malformed body gives the same empty result as a wrong key, not an exception.
    EXPECT_EQ(unsealPassword("wzpw1:zz", key), "");
}

} // namespace
} // namespace wz::service
