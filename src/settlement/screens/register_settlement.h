#pragma once
// Registers the settlement screen `tbelszam` and the e-report screen `jelent`.
namespace wz::core {
class Volumes;
}
namespace wz::ui {
class ScreenRegistry;
}

namespace wz::settlement {

class ReportSink;
class PasswordPrompt;

// The drives come from `volumes`; the reports go to the preview and the password question to
// a dialog unless a sink or a prompt is given (a test's). What is given must outlive the
// registry.
void registerSettlementScreens(ui::ScreenRegistry& registry, const core::Volumes& volumes,
                               ReportSink* reports = nullptr, PasswordPrompt* password = nullptr);

} // namespace wz::settlement
