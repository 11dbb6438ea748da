#include "core/ui/shell_dialogs.h"

#include "core/rules/run_state.h"
#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <thread>

namespace wz::ui {

// The maker of this installation; the about box names it with its contact lines.
static const char16_t* const kMakerLines[] = {u"Készítette: Zelbor fejlesztői csoport",
                                              u"Telefon: +36 1 555 0100",
                                              u"E-mail: tamogatas@zelbor.example"};

void centreWindow(QWidget* window) {
    // The size has to be settled first, because the position below is computed from it.
    window->adjustSize();
    QRect area;
    // A hidden parent gives no useful place, so the window then goes to the middle of the screen's
    // available area.
    if (QWidget* p = window->parentWidget(); p && p->isVisible())
        area = p->window()->frameGeometry();
    else if (QScreen* s = window->screen())
        area = s->availableGeometry();
    // The window's rect starts at 0,0, so a 400 by 200 window over an area centred on (960, 540)
    // moves to (761, 441).
    if (area.isValid()) window->move(area.center() - window->rect().center());
}

namespace {

// Whole lines as long as the screen allows; a longer one (a deep path) loses its middle, so
// both its start and the file name stay readable.
QString fitted(const QWidget* w, const QString& text) {
    const int room = (w->screen() ? w->screen()->availableGeometry().width() : 1024) - 120;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = w->fontMetrics().elidedText(line, Qt::ElideMiddle, room);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

WaitForm::WaitForm(const QString& title, const QString& text, QWidget* parent)
    // Without the window manager's frame, whose buttons some managers show whatever the hints
    // say: the window draws its own frame and title.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(title);
    setObjectName(QStringLiteral("waitform"));
    setModal(false);
    // It takes no keys, so it takes no focus either: the screen under it stays the active one.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setLineWidth(1);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    title_ = new QLabel(title, frame);
    title_->setObjectName(QStringLiteral("waitTitle"));
    title_->setAlignment(Qt::AlignCenter);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    layout->addWidget(title_);
    label_ = new QLabel(fitted(this, text), frame);
    label_->setObjectName(QStringLiteral("waitText"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(320);
    layout->addWidget(label_);
    bar_ = new QProgressBar(frame);
    bar_->setObjectName(QStringLiteral("waitBar"));
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    layout->addWidget(bar_);
    layout->setContentsMargins(24, 14, 24, 18);
    layout->setSpacing(10);
}

namespace {

// Off the window's thread a change is posted to it; on it, it is painted at once, since the work
// that called it may hold the event loop until its next report. A window put aside for a box
// comes back with it.
void change(QWidget* w, std::function<void()> f) {
    if (QThread::currentThread() != w->thread()) {
        QMetaObject::invokeMethod(w, std::move(f), Qt::QueuedConnection);
        return;
    }
    f();
    if (!w->isVisible()) w->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

class WaitingBoxes : public MessageBoxes {
public:
    explicit WaitingBoxes(WaitForm& form) : form_(form) {}
    void error(std::string_view text, std::string_view title) override {
        aside();
        messageBoxes().error(text, title);
    }
    void warning(std::string_view text, std::string_view title) override {
        aside();
        messageBoxes().warning(text, title);
    }
    void information(std::string_view text, std::string_view title) override {
        aside();
        messageBoxes().information(text, title);
    }
    bool question(std::string_view text, std::string_view title, Answer defaultAnswer) override {
        aside();
        return messageBoxes().question(text, title, defaultAnswer);
    }
    bool yesNoWarning(std::string_view text, std::string_view title) override {
        aside();
        return messageBoxes().yesNoWarning(text, title);
    }
    void plain(std::string_view text, std::string_view title) override {
        aside();
        messageBoxes().plain(text, title);
    }
    bool okCancel(std::string_view text, std::string_view title) override {
        aside();
        return messageBoxes().okCancel(text, title);
    }

private:
    void aside() {
        onGuiThread([this] { form_.hide(); });
    }
    WaitForm& form_;
};

} // namespace

WaitForm::~WaitForm() = default;

MessageBoxes& WaitForm::boxes() {
    if (!boxes_) boxes_ = std::make_unique<WaitingBoxes>(*this);
    return *boxes_;
}

void WaitForm::setTitle(const QString& title) {
    change(this, [this, title] {
        setWindowTitle(title);
        title_->setText(fitted(this, title));
        adjustSize();
        centreWindow(this);
    });
}

void WaitForm::setText(const QString& text) {
    change(this, [this, text] {
        const int before = width();
        label_->setText(fitted(this, text));
        adjustSize();
        if (width() != before) centreWindow(this);
    });
}

void WaitForm::setProgress(qint64 done, qint64 total) {
    change(this, [this, done, total] {
        // The bar counts in ints: large totals are scaled down to it.
        const qint64 scale = total > INT_MAX ? total / INT_MAX + 1 : 1;
        bar_->setRange(0, int(total / scale));
        bar_->setValue(int(std::clamp<qint64>(done, 0, total) / scale));
    });
}

QString WaitForm::text() const {
    return label_->text();
}

void WaitForm::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) would leave the work running unseen.
    if (event->spontaneous()) event->ignore();
}

std::unique_ptr<WaitForm> waitform(const QString& title, const QString& text, QWidget* parent) {
    auto w = std::make_unique<WaitForm>(title, text, parent);
    centreWindow(w.get());
    w->show();
    // The window manager maps the window a moment later; the work that follows may not let the
    // event loop run, so it waits here until the window can be painted, and paints it.
    QElapsedTimer waited;
    waited.start();
    while (w->windowHandle() && !w->windowHandle()->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    w->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return w;
}

void runWaiting(const QString& title, const QString& text, QWidget* parent,
                const std::function<void(WaitForm&)>& job) {
    QPointer<QWidget> active = QApplication::activeWindow();
    auto form = waitform(title, text, parent);
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            job(*form);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    form.reset();
    if (active && active->isVisible() && QApplication::activeWindow() != active) {
        active->activateWindow();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (failure) std::rethrow_exception(failure);
}

void onGuiThread(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                f();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

namespace {

class FocusReturn : public QObject {
public:
    using QObject::QObject;
    static void giveBack(const QPointer<QWidget>& opener) {
        QWidget* target = QApplication::activeModalWidget();
        if (!target) target = opener;
        if (!target || !target->isVisible()) return;
        if (QWidget* active = QApplication::activeWindow(); active && active->isVisible()) return;
        target->activateWindow();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || (w->windowType() != Qt::Dialog && w->windowType() != Qt::Window))
            return false;
        QPointer<QWidget> opener = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        // Once the closing is over (a box that follows at once takes the focus itself), and
        // again a little later: a busy window manager may still hand the focus to nobody.
        for (int ms : {0, 150, 500, 1200})
            QTimer::singleShot(ms, this, [opener] { giveBack(opener); });
        return false;
    }
};

} // namespace

void returnFocusToOpeners() {
    QCoreApplication* app = QCoreApplication::instance();
    static const QString name = QStringLiteral("wzFocusReturn");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new FocusReturn(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

void kiir(const QString& text, QWidget* parent) {
    QDialog box(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setModal(true);
    auto* layout = new QVBoxLayout(&box);
    auto* view = new QPlainTextEdit(text, &box);
    view->setReadOnly(true);
    view->setFocusPolicy(Qt::NoFocus);
    view->setFrameShape(QFrame::Box);
    view->setMinimumSize(360, 80);
    layout->addWidget(view);
    centreWindow(&box);
    // The time counts from here, but the timer can fire only once exec() runs the event loop. With
    // the box as its context, the timer is dropped if the box goes first.
    QTimer::singleShot(kKiirMilliseconds, &box, &QDialog::accept);
    box.exec();
}

AboutDialog::AboutDialog(const core::RunState& state, QWidget* parent)
    // No title-bar buttons but the title, and no frame drag: the box cannot be moved away.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Névjegy"));
    setObjectName(QStringLiteral("nevjegy"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto addLine = [&](const QString& text, bool big = false) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        l->setObjectName(QStringLiteral("nevjegyLine"));
        if (big) {
            QFont f = l->font();
            f.setPointSizeF(f.pointSizeF() * 1.8);
            f.setBold(true);
            l->setFont(f);
        }
        layout->addWidget(l);
    };
    addLine(QStringLiteral("Zelbor"), true);
    addLine(qs(state.verzio));
    addLine(QStringLiteral("VORA dovaruravud ozozired"));
    addLine(QStringLiteral("OEP verzió: QZ 17   04.00"));
    layout->addSpacing(12);
    for (const char16_t* line : kMakerLines) addLine(QString::fromUtf16(line));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setContentsMargins(32, 20, 32, 16);
}

QString AboutDialog::shownText() const {
    QStringList lines;
    for (const QLabel* l : findChildren<QLabel*>(QStringLiteral("nevjegyLine"))) lines << l->text();
    return lines.join(QLatin1Char('\n'));
}

void nevjegy(const core::RunState& state, QWidget* parent) {
    AboutDialog box(state, parent);
    centreWindow(&box);
    box.exec();
}

} // namespace wz::ui
