#pragma once
// The update screen "OEP-törzs letöltése, vagy rendszerfrissítés": the FTP settings, a newer
// program version, the fund's source table of a month, and any other file from the server.
#include "service/ftp_client.h"
#include "service/update_jobs.h"

#include "core/ui/screen.h"

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace wz::service {

class FtpClient;

inline constexpr std::string_view kPlainFtpWarning =
    "Titkosítás nélkül a jelszó bárki által olvashatóan megy át a hálózaton!";

class FtpScreen : public ui::Screen {
public:
    struct Links {
        std::function<std::unique_ptr<FtpClient>()> makeClient; // the real one when empty
        UpdateFeedback* feedback = nullptr;                     // the self-closing boxes when empty
    };
    FtpScreen(store::Session& session, const std::filesystem::path& mainDir, Links links,
              QWidget* parent = nullptr);
    ~FtpScreen() override;

    QLineEdit* serverEdit() const { return server_; }
    QLineEdit* directoryEdit() const { return directory_; }
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* fileSettingEdit() const { return file_; }
    QLineEdit* versionEdit() const { return version_; }
    QLineEdit* periodEdit() const { return period_; }
    QLineEdit* accessPasswordEdit() const { return access_; }
    QLineEdit* otherFileEdit() const { return otherFile_; }
    QLineEdit* targetEdit() const { return target_; }
    // Off: the login needs TLS. On (after a warning): a server without it is accepted too.
    QCheckBox* plainConnectionBox() const { return plain_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* updateButton() const { return update_; }
    QPushButton* sourceButton() const { return source_; }
    QPushButton* otherButton() const { return other_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* exitButton() const { return exit_; }

    // "Rögzít", "Letöltés és frissítés", the two "Letöltés" buttons.
    void saveSettings();
    void updateProgram();
    void downloadSource();
    void downloadOther();
    // A program update has started the copier: the program must end.
    bool programEnds() const { return programEnds_; }

private:
    FtpSettings typedSettings() const;
    UpdateContext context(FtpClient& client);
    void leaveTarget();
    FtpTls tls() const;

    std::filesystem::path mainDir_;
    Links links_;
    std::unique_ptr<UpdateFeedback> ownFeedback_;
    bool programEnds_ = false;
    QLineEdit* server_ = nullptr;
    QLineEdit* directory_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* file_ = nullptr;
    QCheckBox* plain_ = nullptr;
    QLineEdit* version_ = nullptr;
    QLineEdit* period_ = nullptr;
    QLineEdit* access_ = nullptr;
    QLineEdit* otherFile_ = nullptr;
    QLineEdit* target_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* source_ = nullptr;
    QPushButton* other_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
