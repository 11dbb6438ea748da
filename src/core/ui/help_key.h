#pragma once
// F1 anywhere in the program opens the user manual at the chapter of the screen in front: the
// innermost screen the registry is running, or the main menu's chapter when none runs. Each
// chapter's anchor is the screen's routine name, so no screen needs a help handler of its own.
#include <filesystem>
#include <functional>
#include <string>

class QApplication;
class QDialog;
class QWidget;

namespace wz::ui {

// The anchor of the main menu's chapter, shown when no screen runs.
inline constexpr const char* kMenuChapter = "fomenu";

// The manual to open at an anchor: "kezikonyv.html" of the main directory (a browser follows
// the anchor); without it "kezikonyv.pdf", opened at its beginning.
std::filesystem::path helpDocument(const std::filesystem::path& mainDir);

// The address that opens the document at the chapter: a file URL, with the chapter as its
// fragment for an HTML document.
std::string helpAddress(const std::filesystem::path& document, const std::string& chapter);

// Shows an address; false when nothing could show it.
using AddressOpener = std::function<bool(const std::string& address)>;

// The program's own manual window over the screen in front, at the address's chapter: a
// desktop viewer handed a file address may drop its chapter. Not yet shown.
QDialog* helpWindow(const std::string& address, QWidget* parent);

// Installs the application-wide F1 handler. `open` defaults to the manual window for an HTML
// manual (shown modally, Esc closes it) and to the desktop's viewer for any other. A missing
// manual or viewer is reported in an error box.
void installHelpKey(QApplication& app, std::filesystem::path mainDir, AddressOpener open = {});

} // namespace wz::ui
