/*
 * Registers two screens and gives them their helpers: the caller's report sink and password prompt
 * where given, otherwise a preview and a dialog made for that one opening. The helpers are locals
 * of the callback and are declared before the screen, so they outlive it.
 */
#include "settlement/screens/register_settlement.h"

#include "core/platform/volumes.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"
#include "settlement/screens/ereport_screen.h"
#include "settlement/screens/settlement_reports.h"
#include "settlement/screens/settlement_screen.h"

#include <QInputDialog>
#include <QLineEdit>
#include <memory>

namespace wz::settlement {

namespace {

// Asked once on a workstation that has no key for the stored password.
class DialogPasswordPrompt : public PasswordPrompt {
public:
    explicit DialogPasswordPrompt(QWidget* parent) : parent_(parent) {}
    std::optional<std::string> askPassword() override {
        bool ok = false;
        const QString text = QInputDialog::getText(
            parent_, QString::fromUtf8("E-jelentés"),
            QString::fromUtf8("Az e-jelentés jelszava ezen a gépen még nincs megadva.\nJelszó:"),
            QLineEdit::Password, QString(), &ok);
        // Cancelling returns nullopt, while OK on an empty field returns an empty string; the two
        // stay distinguishable for the caller.
        if (!ok) return std::nullopt;
        return text.toStdString();
    }

private:
    QWidget* parent_;
};

} // namespace

void registerSettlementScreens(ui::ScreenRegistry& registry, const core::Volumes& volumes,
                               ReportSink* reports, PasswordPrompt* password) {
    // The volumes are captured by reference and the two pointers are copied, and all are used
    // later, whenever the screen is opened.
    registry.add("tbelszam", [&volumes, reports, password](ui::ScreenContext& c) {
        PreviewSink preview(c.parent);
        DialogPasswordPrompt prompt(c.parent);
        TbelszamServices services;
        services.volumes = &volumes;
        services.reports = reports ? reports : &preview;
        services.password = password ? password : &prompt;
        // Held by pointer so that construction can stand inside the try while run() stays outside
        // it: only a SettlementInUse thrown by the constructor is handled here.
        std::unique_ptr<SettlementScreen> screen;
        try {
            screen = std::make_unique<SettlementScreen>(c.session, c.state, services, c.parent);
        } catch (const SettlementInUse& e) {
            // Another workstation's settlement or service work: said, and back to the menu.
            ui::messageBoxes().error(e.what(), "TB elszámolás");
            return;
        }
        screen->run();
    });
    registry.add("jelent", [password](ui::ScreenContext& c) {
        DialogPasswordPrompt prompt(c.parent);
        // Both branches are lvalues, so the result is a PasswordPrompt reference and the dialog
        // prompt is not copied.
        EReportScreen screen(c.session, c.state, password ? *password : prompt, c.parent);
        screen.run();
    });
}

} // namespace wz::settlement
