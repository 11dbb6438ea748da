// The reports of the item master and the fund master: their columns, the rows in the table's
// order with amounts and dates as printed, and a PDF that can be written.
#ifndef Q_MOC_RUN
#include "core/schema/schema.h"
#include "core/store/session.h"
#include "support/temp_dir.h"
#endif
#include "masterdata/screens/master_reports.h"
#include "qt_test_main.h"

#include <QFile>
#include <QStringList>

namespace store = wz::store;
using wz::masterdata::masterDataReport;

namespace {

// A master with two products, written in the reverse of their code order.
struct Master {
    wz::test::TempDir dir;
    store::Session session;
    explicit Master(const char* name) {
        const std::string path = dir.file(std::string(name) + ".dbf");
        wz::core::createTable(wz::core::tableDefn(name), path);
        store::Table& t = session.open(path, store::openOptions(name, "cikk"));
        const bool fund = std::string_view(name) == "oep";
        struct P {
            const char* cikk;
            const char* nev;
            int64_t far, tbft; // fillér
        };
        for (const P& p :
             {P{"222222222", "Mankó", 1000050, 800000}, P{"111111111", "Bot", 500000, 0}}) {
            t.appendBlank();
            t.replace("cikk", std::string(p.cikk));
            t.replace("cikknev", std::string(p.nev));
            t.replace("far", store::Decimal(p.far, 2));
            t.replace("tbft", store::Decimal(p.tbft, 2));
            t.replace("ufd", store::Date(20250301));
            if (fund) t.replace("datum", store::Date(20250115));
        }
        t.goBottom();
    }
    store::Table& table(const char* name) { return session.table(name); }
};

QString cell(const wz::ui::ReportCell& c) {
    if (const auto* s = std::get_if<QString>(&c)) return *s;
    return QString::number(std::get<wz::ui::ReportAmount>(c).filler);
}

QStringList lines(const wz::ui::Report& r, const QList<int>& columns) {
    QStringList out;
    r.rows([&](const wz::ui::ReportRow& row) {
        QStringList cells;
        for (int c : columns) cells << cell(row[size_t(c)]);
        out << cells.join(QLatin1Char('|'));
    });
    return out;
}

QStringList titles(const wz::ui::Report& r) {
    QStringList out;
    for (const auto& c : r.columns) out << c.title;
    return out;
}

} // namespace

class MasterReportsTest : public QObject {
    Q_OBJECT
private slots:
    void itemMasterRows() {
        Master m("cikkek");
        store::Table& t = m.table("cikkek");
        const uint32_t before = t.recno();
        const auto r = masterDataReport("cikkek", t, QStringLiteral("Minta Kft."));
        QVERIFY(r);
        QCOMPARE(t.recno(), before);
        QCOMPARE(r->organisation, QStringLiteral("Minta Kft."));
        QVERIFY(!titles(*r).contains(QStringLiteral("Érvénybelépés")));
        QCOMPARE(titles(*r).last(), QStringLiteral("Utolsó átárazás"));
        // Code order; far, support and the patient's share (far - tbft) in fillér.
        QCOMPARE(lines(*r, {0, 2, 7, 8, 9, 10}),
                 (QStringList{QStringLiteral("111111111|Bot|500000|0|500000|2025.03.01"),
                              QStringLiteral("222222222|Mankó|1000050|800000|200050|2025.03.01")}));
    }

    void fundMasterHasItsValidityDate() {
        Master m("oep");
        const auto r = masterDataReport("oep", m.table("oep"), {});
        QVERIFY(r);
        const QStringList t = titles(*r);
        QCOMPARE(t.mid(t.size() - 2),
                 (QStringList{QStringLiteral("Érvénybelépés"), QStringLiteral("Utolsó átárazás")}));
        QCOMPARE(lines(*r, {0, 10, 11}),
                 (QStringList{QStringLiteral("111111111|2025.01.15|2025.03.01"),
                              QStringLiteral("222222222|2025.01.15|2025.03.01")}));
    }

    void unknownNameIsNoReport() {
        Master m("cikkek");
        QVERIFY(!masterDataReport("forghely", m.table("cikkek"), {}));
    }

    void writesPdf() {
        Master m("oep");
        const auto r = masterDataReport("oep", m.table("oep"), QStringLiteral("Minta Kft."));
        QVERIFY(r);
        const QString path = QString::fromStdString(m.dir.file("oep.pdf"));
        QString error;
        QVERIFY2(wz::ui::exportPdf(*r, path, &error), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
    }
};

WZ_QTEST_MAIN(MasterReportsTest)
#include "master_reports_test.moc"
