#pragma once
// Whether a window shows everything whole, as its user reads it: every line edit its text,
// every caption (label, button, check box) its words, every long text box its text, every list
// at least its rows with each caption and each shown cell whole and no sideways scrolling.
// One walk for every screen; the problems come back as readable lines.
#include "core/ui/field_width.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QWidget>

namespace wz::ui::test {

inline QString nameOf(const QWidget* w) {
    QString n = w->objectName();
    if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
    return w->window()->objectName() + QLatin1Char('/') + n;
}

// The lines of a list whose captions or shown cells do not fit, or that shows fewer rows than
// `minRows`, or scrolls sideways.
inline QStringList cutInList(const QTableView* view, int minRows) {
    QStringList out;
    const QAbstractItemModel* m = view->model();
    const QHeaderView* header = view->horizontalHeader();
    const int rowHeight = view->verticalHeader()->defaultSectionSize();
    if (view->viewport()->height() < minRows * rowHeight)
        out << QStringLiteral("%1: room for %2 rows, not %3")
                   .arg(nameOf(view))
                   .arg(view->viewport()->height() / rowHeight)
                   .arg(minRows);
    if (view->horizontalScrollBar()->isVisible())
        out << QStringLiteral("%1: scrolls sideways").arg(nameOf(view));
    for (int c = 0; c < m->columnCount(); ++c) {
        if (header->sectionSizeHint(c) > header->sectionSize(c))
            out << QStringLiteral("%1: caption %2 cut").arg(nameOf(view)).arg(c);
        const int first = view->rowAt(0);
        for (int r = first < 0 ? 0 : first; r >= 0 && r < m->rowCount(); ++r) {
            if (view->visualRect(m->index(r, c)).top() > view->viewport()->height()) break;
            const QModelIndex i = m->index(r, c);
            const QVariant f = i.data(Qt::FontRole);
            const QFontMetrics fm(f.isValid() ? f.value<QFont>() : view->font());
            const QString text = i.data().toString();
            // The item delegate keeps a few pixels beside the text on either side.
            if (fm.horizontalAdvance(text) + 8 > view->columnWidth(c))
                out << QStringLiteral("%1: cell %2,%3 \"%4\" cut")
                           .arg(nameOf(view))
                           .arg(r)
                           .arg(c)
                           .arg(text);
        }
    }
    return out;
}

// Everything under `root` that shows its text cut; lists must show `minRows` rows.
inline QStringList cutTexts(QWidget* root, int minRows = 15) {
    QApplication::processEvents();
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root) || w->isWindow() != (w == root)) continue;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // Inner editors of spin and combo boxes are sized by their owners.
            if (qobject_cast<QAbstractItemView*>(w->parentWidget()) || !w->parentWidget() ||
                w->parentWidget()->inherits("QAbstractSpinBox") ||
                w->parentWidget()->inherits("QComboBox"))
                continue;
            if (e->fontMetrics().horizontalAdvance(e->displayText()) > e->contentsRect().width() ||
                !showsWhole(e))
                out << QStringLiteral("%1: \"%2\" in %3 px")
                           .arg(nameOf(e), e->displayText())
                           .arg(textArea(e).width());
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (!showsWhole(p)) out << QStringLiteral("%1: text cut").arg(nameOf(p));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty()) continue;
            const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                           : l->width() < l->minimumSizeHint().width();
            if (cut) out << QStringLiteral("%1: caption \"%2\" cut").arg(nameOf(l), l->text());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (!b->text().isEmpty() && b->width() < b->minimumSizeHint().width())
                out << QStringLiteral("%1: caption \"%2\" cut").arg(nameOf(b), b->text());
        } else if (auto* t = qobject_cast<QTableView*>(w)) {
            out << cutInList(t, minRows);
        }
    }
    return out;
}

// With WZ_SCREENSHOT_DIR set, the window's picture goes there as NAME.png, to be looked at.
inline void keepPicture(QWidget* window, const QString& name) {
    const QByteArray dir = qgetenv("WZ_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    window->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name +
                        QStringLiteral(".png"));
}

} // namespace wz::ui::test
