// Qt's own file dialog texts in Hungarian on a desktop whose locale is not Hungarian: the file
// types Qt's translation lacks and the file sizes Qt writes in the system locale's language.
#ifndef Q_MOC_RUN
#include "support/temp_dir.h"

#include <fstream>
#endif
#include "core/ui/translations.h"
#include "qt_test_main.h"

#include <QAbstractProxyModel>
#include <QFileIconProvider>
#include <QFileSystemModel>

class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void fileDialogTextsAreHungarian();
};

void TranslationsTest::fileDialogTextsAreHungarian() {
    wz::ui::installHungarian(*qApp);
    wz::test::TempDir dir;
    dir.mkdir("mappa");
    std::ofstream(dir.file("adat.dbf")) << std::string(54, 'x');
    std::ofstream(dir.file("nagy.bin")) << std::string(1090000, 'x');
    QFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(QString::fromStdString(dir.file("mappa")))),
             QStringLiteral("Mappa"));

    QFileSystemModel files;
    const QModelIndex root = files.setRootPath(QString::fromStdString(dir.path()));
    QTRY_COMPARE(files.rowCount(root), 3);
    QAbstractProxyModel* sizes = wz::ui::hungarianFileSizes(&files);
    sizes->setSourceModel(&files);
    QMap<QString, QString> shown;
    for (int r = 0; r < files.rowCount(root); ++r) {
        const QModelIndex name = sizes->mapFromSource(files.index(r, 0, root));
        shown[name.data().toString()] =
            sizes->index(name.row(), 1, name.parent()).data().toString();
    }
    QCOMPARE(shown.value(QStringLiteral("adat.dbf")), QString::fromUtf8("54 bájt"));
    QCOMPARE(shown.value(QStringLiteral("nagy.bin")), QStringLiteral("1,04 MiB"));
}

WZ_QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
