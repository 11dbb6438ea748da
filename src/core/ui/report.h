#pragma once
// Printed lists: a named report is a title, its columns and a source of rows; the service lays
// it out on A4 pages of our own design (the organisation and the date at the top, the title,
// the column titles on every page, totals after the last row, page numbers at the foot) and
// sends it to the preview, to a printer chosen in the printer dialog, or to a PDF file.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace wz::store {
class Table;
} // namespace wz::store

namespace wz::ui {

// An amount in fillér, shown as "9 999 999,99" and summed when its column has a total.
struct ReportAmount {
    int64_t filler = 0;
};
using ReportCell = std::variant<QString, ReportAmount>;
using ReportRow = std::vector<ReportCell>;
// Calls the sink once for every row, in order.
using ReportSource = std::function<void(const std::function<void(const ReportRow&)>& sink)>;

// Every column is as wide as its title and its widest value need; the room left over is shared
// out by the columns' shares. When the page is too narrow for that, the titles break at their
// blanks and the whole list gets a smaller font (down to 7,5 points) so that every value stays
// on one line; only then do the free-text columns (`wrap`) break their long values onto more
// lines, and last the font gets smaller still. A value is never cut; the closing note under
// the list says what was done.
struct ReportColumn {
    QString title;
    double width = 1; // share of the room left over, against the other columns' shares
    Qt::Alignment alignment = Qt::AlignLeft;
    bool total = false; // sums the column's amounts under the last row
    bool wrap = false;  // free text (a name): may break at blanks; codes and amounts never do
};

struct Report {
    QString name; // the default file name
    QString title;
    QString period; // the period the report covers ("2025.01.01 - 2025.01.31"); may be empty
    QString organisation;
    QDate date = QDate::currentDate();
    std::vector<ReportColumn> columns;
    ReportSource rows;
    bool landscape = false;
    QString totalLabel = QString::fromUtf8("Összesen:");
};

ReportColumn reportColumn(const char* titleUtf8, double width,
                          Qt::Alignment alignment = Qt::AlignLeft, bool total = false);
// A column of free text (names, descriptions) that may break onto more lines.
ReportColumn textColumn(const char* titleUtf8, double width);
// A column of amounts: on the right, with a total.
ReportColumn amountColumn(const char* titleUtf8, double width, bool total = true);

ReportSource rowsFrom(std::vector<ReportRow> rows);
// The table's records in its order in force (those `keep` refuses left out); the table is back
// on its record afterwards.
ReportSource tableRows(store::Table& table, std::function<ReportRow(const store::Table&)> row,
                       std::function<bool(const store::Table&)> keep = {});

// "Oldal: 2 / 5"
QString pageFooter(int page, int pages);

// How the report lies on a device already set to its page layout: the body font's size, each
// column's width in the device's pixels (the cell's padding included) and whether its values
// break onto more lines, and the closing note (empty when everything fits on one line at the
// normal size).
struct ReportLayout {
    double pointSize = 0;
    bool shrunk = false;
    std::vector<double> columnWidths;
    std::vector<bool> wrapped;
    double padding = 0; // on either side of a cell's text
    QString note;
};
ReportLayout measureReport(const Report& report, QPagedPaintDevice& device);

// Paints the report on a paged device already set to its page layout; the page count.
int paintReport(const Report& report, QPainter& painter, QPagedPaintDevice& device);
// A4 with our margins, in the report's orientation.
void setReportPageLayout(const Report& report, QPagedPaintDevice& device);

// To a printer as it is set (a file printer included); false when it cannot be painted on.
bool printReport(const Report& report, QPrinter& printer);
// The printer dialog, then the print; false when the user cancelled.
bool printWithDialog(const Report& report, QWidget* parent = nullptr);
// The preview's window title: the report's title and its period, or its date when it covers
// none.
QString previewTitle(const Report& report);
// The preview dialog, not yet shown, as large as the screen allows and zoomed to the page's
// width; its print button prints the report.
QPrintPreviewDialog* makePreview(const Report& report, QPrinter& printer,
                                 QWidget* parent = nullptr);
// The preview, modal.
void previewReport(const Report& report, QWidget* parent = nullptr);
// A PDF file; false (and why in `error`) when the file cannot be written.
bool exportPdf(const Report& report, const QString& path, QString* error = nullptr);

} // namespace wz::ui
