/*
 * Builds the shell's small windows: one that stays up while the caller works, one that a timer
 * closes and one that waits for OK. Each is centred just before it appears. The first gets painted
 * because waitform() and setText() process events themselves, while the other two live on the
 * stack and run their own event loop in exec().
 */
#include "core/ui/shell_dialogs.h"

#include "core/rules/run_state.h"
#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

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

WaitForm::WaitForm(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(title);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(text, this);
    label_->setAlignment(Qt::AlignCenter);
    label_->setMinimumWidth(320);
    layout->addWidget(label_);
    layout->setContentsMargins(24, 18, 24, 18);
}

void WaitForm::setText(const QString& text) {
    label_->setText(text);
    // The caller is busy outside the event loop, so the new text would otherwise wait for its
    // return. Pending input and timers are delivered here too, so other slots may run inside this
    // call.
    QApplication::processEvents();
}
QString WaitForm::text() const {
    return label_->text();
}

std::unique_ptr<WaitForm> waitform(const QString& title, const QString& text, QWidget* parent) {
    auto w = std::make_unique<WaitForm>(title, text, parent);
    centreWindow(w.get());
    w->show();
    QApplication::processEvents();
    return w;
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

NevjegyDialog::NevjegyDialog(const core::RunState& state, QWidget* parent)
    // No title-bar buttons but the title, and no frame drag: the box cannot be moved away.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(QStringLiteral("Névjegy"));
    setObjectName(QStringLiteral("nevjegy"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto addLine = [&](const QString& text, bool big = false) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignCenter);
        // shownText() finds the lines by this shared object name; a label without it would be
        // missing from that text.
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

QString NevjegyDialog::shownText() const {
    QStringList lines;
    // The labels come back in the order the constructor created them, which is also their order
    // from top to bottom.
    for (const QLabel* l : findChildren<QLabel*>(QStringLiteral("nevjegyLine"))) lines << l->text();
    return lines.join(QLatin1Char('\n'));
}

void nevjegy(const core::RunState& state, QWidget* parent) {
    NevjegyDialog box(state, parent);
    centreWindow(&box);
    box.exec();
}

} // namespace wz::ui
