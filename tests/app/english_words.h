#pragma once
// Whether a window shows English to its user: every caption, title, tooltip, list header and
// choice under it is read word by word against words that are English and never Hungarian. Qt's
// own texts count too, so the walk loads Qt's Hungarian translation as the program does.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTabWidget>
#include <QTextDocument>
#include <QWidget>

namespace wz::ui::test {

// Words a Hungarian user must not meet. Hungarian homographs ("is", "a", "no", "film") and the
// statement language's keywords are not among them.
inline const QSet<QString>& englishWords() {
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"the",       "and",       "of",      "to",        "not",       "found",    "record",
              "records",   "field",     "fields",  "table",     "tables",    "error",    "errors",
              "warning",   "file",      "files",   "folder",    "bytes",     "byte",     "cancel",
              "open",      "save",      "close",   "print",     "preview",   "page",     "pages",
              "yes",       "apply",     "help",    "back",      "next",      "previous", "finish",
              "delete",    "search",    "find",    "name",      "size",      "type",     "date",
              "modified",  "select",    "unknown", "computer",  "directory", "settings", "exit",
              "quit",      "loading",   "please",  "wait",      "done",      "failed",   "expected",
              "statement", "with",      "from",    "already",   "missing",   "invalid",  "empty",
              "new",       "remove",    "list",    "total",     "amount",    "price",    "support",
              "patient",   "item",      "items",   "period",    "month",     "year",     "day",
              "none",      "choose",    "browse",  "show",      "hide",      "details",  "view",
              "copy",      "paste",     "undo",    "redo",      "cut",       "clear",    "reset",
              "default",   "color",     "options", "landscape", "portrait",  "zoom",     "setup",
              "printer",   "properties"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

// Texts quoted by the makers' own screens, which stay as they are.
inline bool keptAsQuoted(const QString& text) {
    static const QSet<QString> kept = {QStringLiteral("Install"), QStringLiteral("Output drive")};
    return kept.contains(text.trimmed());
}

// The English words of one text, or an empty list.
inline QStringList englishIn(QString text) {
    if (Qt::mightBeRichText(text)) {
        QTextDocument d;
        d.setHtml(text);
        text = d.toPlainText();
    }
    text.remove(QLatin1Char('&')); // shortcut marks
    QStringList out;
    if (keptAsQuoted(text)) return out;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only whole words: a Latin run inside a word with Hungarian letters is Hungarian.
        const qsizetype b = m.capturedStart(), e = m.capturedEnd();
        if ((b > 0 && text[b - 1].isLetter()) || (e < text.size() && text[e].isLetter())) continue;
        if (englishWords().contains(m.captured().toLower())) out << m.captured();
    }
    return out;
}

// Every visible text under `root` that holds English, as "window/widget: "text"".
inline QStringList englishTexts(QWidget* root) {
    QStringList out;
    auto look = [&](const QWidget* w, const QString& text) {
        if (!englishIn(text).isEmpty())
            out << QStringLiteral("%1/%2: \"%3\" is English")
                       .arg(root->objectName(),
                            w->objectName().isEmpty()
                                ? QString::fromLatin1(w->metaObject()->className())
                                : w->objectName(),
                            text);
    };
    look(root, root->windowTitle());
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root) || w->isWindow() != (w == root)) continue;
        look(w, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) look(w, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) look(w, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) look(w, g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) look(w, e->placeholderText());
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) look(w, p->toPlainText());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) look(w, t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) look(w, c->itemText(i));
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                look(w, v->model()->headerData(c, Qt::Horizontal).toString());
    }
    return out;
}

} // namespace wz::ui::test
