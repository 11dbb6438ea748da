#include "core/ui/help_key.h"

#include "core/platform/files.h"
#include "core/platform/install_layout.h"
#include "core/startup/error_texts.h"
#include "core/ui/message_boxes.h"
#include "core/ui/screen_registry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cctype>
#include <memory>

namespace wz::ui {

namespace fs = std::filesystem;

fs::path helpDocument(const fs::path& mainDir) {
    // The HTML edition first: only it can be opened at a chapter.
    return core::findManual(mainDir, core::programDirectory(), {"kezikonyv.html", "kezikonyv.pdf"})
        .value_or(mainDir / "kezikonyv.html");
}

std::string helpAddress(const fs::path& document, const std::string& chapter) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(fs::absolute(document).string()));
    std::string ext = document.extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if ((ext == ".html" || ext == ".htm") && !chapter.empty())
        url.setFragment(QString::fromStdString(chapter));
    return url.toString(QUrl::FullyEncoded).toStdString();
}

namespace {

class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(QObject* parent, fs::path mainDir, AddressOpener open)
        : QObject(parent), mainDir_(std::move(mainDir)), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat()) showHelp();
        return true; // the screen under it never sees F1
    }

private:
    void showHelp() {
        // An event filter is no place for an exception: whatever fails is said in a box.
        try {
            // F1 in the manual window itself has nothing more to open.
            if (QWidget* w = QApplication::activeModalWidget();
                w && w->objectName() == QLatin1String("sugo"))
                return;
            const std::vector<std::string>& running = runningScreens();
            const std::string chapter = running.empty() ? kMenuChapter : running.back();
            const fs::path document = helpDocument(mainDir_);
            if (!core::fileExists(document)) {
                messageBoxes().error("A kézikönyv nem található: " + document.string(), "Súgó");
                return;
            }
            if (!open_(helpAddress(document, chapter)))
                messageBoxes().error("Nincs a kézikönyv megjelenítésére alkalmas program.", "Súgó");
        } catch (const std::exception& e) {
            messageBoxes().error(core::failureText(e), "Súgó");
        } catch (...) {
            messageBoxes().error("A kézikönyv nem nyitható meg.", "Súgó");
        }
    }

    fs::path mainDir_;
    AddressOpener open_;
};

} // namespace

QDialog* helpWindow(const std::string& address, QWidget* parent) {
    auto* d = new QDialog(parent);
    d->setObjectName(QStringLiteral("sugo"));
    d->setWindowTitle(QString::fromUtf8("Súgó - felhasználói kézikönyv"));
    auto* text = new QTextBrowser(d);
    text->setObjectName(QStringLiteral("kezikonyv"));
    text->setOpenExternalLinks(true);
    auto* close = new QPushButton(QString::fromUtf8("Bezárás"), d);
    QObject::connect(close, &QPushButton::clicked, d, &QDialog::accept);
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(text, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    d->resize(980, 820); // within 1280 x 1024 with the frame and the task bar
    const QUrl url(QString::fromStdString(address));
    QFile file(url.toLocalFile());
    if (file.open(QIODevice::ReadOnly)) {
        // The window's text engine cannot fit the screen pictures to its width: it shows the
        // words, and "Dokumentáció" opens the whole manual with its pictures in a browser.
        QString html = QString::fromUtf8(file.readAll());
        html.remove(QRegularExpression(QStringLiteral("<img [^>]*>")));
        text->setHtml(html);
    }
    // Once laid out, at the chapter.
    QTimer::singleShot(0, text,
                       [text, chapter = url.fragment()] { text->scrollToAnchor(chapter); });
    return d;
}

void installHelpKey(QApplication& app, fs::path mainDir, AddressOpener open) {
    if (!open)
        open = [](const std::string& address) {
            const QUrl url(QString::fromStdString(address));
            if (!url.path().endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
                return QDesktopServices::openUrl(url);
            std::unique_ptr<QDialog> d(helpWindow(address, QApplication::activeWindow()));
            d->exec();
            return true;
        };
    app.installEventFilter(new HelpKeyFilter(&app, std::move(mainDir), std::move(open)));
}

} // namespace wz::ui
