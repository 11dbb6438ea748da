/*
 * Supplies Hungarian texts and number formats for Qt's dialogs. installHungarian sets the default
 * locale and installs two translators: a small built-in table and, when it can be loaded, Qt's own
 * catalogue. The size proxy formats with that default locale, so installHungarian has to run first
 * for its output to be Hungarian.
 */
#include "core/ui/translations.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace wz::ui {

namespace {

// Qt 6 moved the file type texts into a context of their own, which qtbase_hu.qm does not have
// yet: the file dialog would call every folder "Folder".
class FileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The base class counts a translator without a loaded .qm file as empty, but this one answers
    // from its own table.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override {
        if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const struct {
            const char* english;
            const char* hungarian;
        } texts[] = {
            {"Drive", "Meghajtó"},       {"File", "Fájl"},         {"%1 File", "%1 fájl"},
            {"Folder", "Mappa"},         {"File Folder", "Mappa"}, {"Finder Folder", "Mappa"},
            {"Shortcut", "Parancsikon"}, {"Alias", "Álnév"},       {"Unknown", "Ismeretlen"}};
        for (const auto& t : texts)
            if (std::strcmp(sourceText, t.english) == 0) return QString::fromUtf8(t.hungarian);
        // A null string makes Qt ask the next translator and finally show the source text.
        return {};
    }
};

class HungarianSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole && index.column() == 1)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                // Column 1 is the size column of QFileSystemModel. Folders, and source models of
                // another type, fall through to the unchanged text.
                if (!files->isDir(source)) return QLocale().formattedDataSize(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

bool installHungarian(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
    // Qt asks the translator installed last first, so the catalogue below answers before this
    // table does. Installing it ahead of the load keeps it in place when that load fails.
    QApplication::installTranslator(new FileTypeTexts(&app));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_hu"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

QAbstractProxyModel* hungarianFileSizes(QObject* parent) {
    return new HungarianSizes(parent);
}

} // namespace wz::ui
