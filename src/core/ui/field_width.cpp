#include "core/ui/field_width.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>

namespace wz::ui {

namespace {

// QLineEdit keeps two pixels beside its text on either side and one for the cursor.
constexpr int kInnerMargin = 2;
constexpr int kCursor = 1;
constexpr const char* kSampleProperty = "wzWidestText";
constexpr const char* kShownOnly = "background: palette(window); color: black;";

QStyleOptionFrame frameOption(const QLineEdit* edit) {
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (edit->isReadOnly()) opt.state |= QStyle::State_ReadOnly;
    opt.features = QStyleOptionFrame::None;
    return opt;
}

int neededWidth(const QLineEdit* edit, const QString& sample) {
    const QMargins tm = edit->textMargins();
    const QMargins cm = edit->contentsMargins();
    const int inner = edit->fontMetrics().horizontalAdvance(sample) + 2 * kInnerMargin + kCursor +
                      tm.left() + tm.right() + cm.left() + cm.right();
    QStyleOptionFrame opt = frameOption(edit);
    const QSize hint = edit->QLineEdit::sizeHint();
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(inner, hint.height()), edit)
        .width();
}

// Fits the edits again when their font or style changes (a style sheet, a polish).
class Refit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            if (auto* e = qobject_cast<QLineEdit*>(watched)) apply(e);
            break;
        default:
            break;
        }
        return false;
    }

public:
    static void apply(QLineEdit* e) {
        const QString sample = e->property(kSampleProperty).toString();
        if (!sample.isEmpty()) e->setMinimumWidth(neededWidth(e, sample));
    }
};

Refit* refitter() {
    static Refit* r = new Refit;
    return r;
}

} // namespace

QString amountSample(int maxDigits) {
    QString whole;
    for (int i = 0; i < maxDigits; ++i) {
        if (i > 0 && (maxDigits - i) % 3 == 0) whole += QLatin1Char(' ');
        whole += QLatin1Char('9');
    }
    return whole + QStringLiteral(",99");
}

QString dateSample() {
    return QStringLiteral("2024.12.31");
}

QString textSample(int chars, bool digitsOnly, bool upperCase) {
    // Names mix capitals and small letters; the sample is a little wider than usual text, so a
    // name of the field's whole length still shows whole.
    const QChar c = digitsOnly ? QLatin1Char('0') : upperCase ? QLatin1Char('W') : QLatin1Char('n');
    return QString(chars, c);
}

void fitToSample(QLineEdit* edit, const QString& sample) {
    const bool first = !edit->property(kSampleProperty).isValid();
    edit->setProperty(kSampleProperty, sample);
    if (first) edit->installEventFilter(refitter());
    Refit::apply(edit);
}

void fitToLength(QLineEdit* edit, bool digitsOnly, bool upperCase) {
    const int n = edit->maxLength();
    // A field without a real limit (32767) is as wide as its layout makes it.
    if (n <= 0 || n > 200) return;
    fitToSample(edit, textSample(n, digitsOnly, upperCase));
}

QRect textArea(const QLineEdit* edit) {
    QStyleOptionFrame opt = frameOption(edit);
    QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    r = r.marginsRemoved(edit->textMargins());
    return r.adjusted(kInnerMargin, 0, -kInnerMargin, 0);
}

bool showsWhole(const QLineEdit* edit) {
    const int w = edit->fontMetrics().horizontalAdvance(edit->displayText());
    return w <= edit->contentsRect().width() && w <= textArea(edit).width();
}

bool showsWhole(const QPlainTextEdit* edit) {
    const QScrollBar* v = edit->verticalScrollBar();
    const QScrollBar* h = edit->horizontalScrollBar();
    return v->minimum() == v->maximum() && h->minimum() == h->maximum();
}

void showReadOnly(QLineEdit* edit) {
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // A style sheet, not a palette: under a window with a style sheet a palette is not kept.
    edit->setStyleSheet(QString::fromLatin1(kShownOnly));
}

void keepPlaceWhenHidden(QWidget* w) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

} // namespace wz::ui
