#pragma once
// The makers' screen "Install": a fresh installation for a new settling organisation, and the
// fund's source table packed, signed and uploaded to the update server.
#include "core/ui/screen.h"
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace wz::service {

class FtpClient;
class UpdateFeedback;

class InstallerScreen : public ui::Screen {
public:
    struct Links {
        std::function<std::unique_ptr<FtpClient>()> makeClient; // the real one when empty
        UpdateFeedback* feedback = nullptr;                     // the self-closing boxes when empty
    };
    InstallerScreen(store::Session& session, const std::filesystem::path& mainDir, Links links,
                    QWidget* parent = nullptr);
    ~InstallerScreen() override;

    QLineEdit* codeEdit() const { return code_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* zipEdit() const { return zip_; }
    QLineEdit* cityEdit() const { return city_; }
    QLineEdit* streetEdit() const { return street_; }
    QLineEdit* driveEdit() const { return drive_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* serverEdit() const { return server_; }
    QLineEdit* keyEdit() const { return key_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* packButton() const { return pack_; }
    QPushButton* exitButton() const { return exit_; }

    void install(); // "OK"
    void upload();  // "7ZA"

public:
private:
    std::filesystem::path mainDir_;
    Links links_;
    std::unique_ptr<UpdateFeedback> ownFeedback_;
    QLineEdit* code_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* zip_ = nullptr;
    QLineEdit* city_ = nullptr;
    QLineEdit* street_ = nullptr;
    QLineEdit* drive_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* pack_ = nullptr;
    QPushButton* exit_ = nullptr;
};

} // namespace wz::service
