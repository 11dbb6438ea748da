#include "core/ui/report.h"

#include "core/rules/format.h"
#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"
#include "core/store/table.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <memory>

namespace wz::ui {

namespace {

constexpr double kMarginMm = 15;

QString amountText(int64_t filler) {
    return QString::fromStdString(core::formatAmount(filler));
}

QString cellText(const ReportCell& c) {
    if (const auto* a = std::get_if<ReportAmount>(&c)) return amountText(a->filler);
    return std::get<QString>(c);
}

struct Content {
    std::vector<ReportRow> rows;
    std::vector<int64_t> totals;
    bool anyTotal = false;
};

Content collect(const Report& report) {
    Content c;
    c.totals.assign(report.columns.size(), 0);
    for (const ReportColumn& col : report.columns) c.anyTotal = c.anyTotal || col.total;
    if (report.rows)
        report.rows([&](const ReportRow& row) {
            for (size_t i = 0; i < row.size() && i < report.columns.size(); ++i)
                if (const auto* a = std::get_if<ReportAmount>(&row[i]);
                    a && report.columns[i].total)
                    c.totals[i] += a->filler;
            c.rows.push_back(row);
        });
    return c;
}

// Everything measured once, in the device's pixels.
struct Metrics {
    QFont body, bold, heading;
    double width = 0, height = 0, line = 0, headingLine = 0, pad = 0;
    std::vector<double> x, w; // columns
    double top = 0;           // first row's y
    double footer = 0;        // footer's y
    int rowsPerPage = 1;

    Metrics(const Report& report, QPagedPaintDevice& dev) {
        const QString family = QStringLiteral("DejaVu Sans");
        body = QFont(family);
        body.setPointSizeF(9);
        bold = body;
        bold.setBold(true);
        heading = bold;
        heading.setPointSizeF(13);
        width = dev.width();
        height = dev.height();
        line = QFontMetricsF(body, &dev).height() * 1.3;
        headingLine = QFontMetricsF(heading, &dev).height() * 1.4;
        pad = dev.logicalDpiX() * 1.5 / 25.4;
        double shares = 0;
        for (const ReportColumn& c : report.columns) shares += std::max(c.width, 0.0);
        double at = 0;
        for (const ReportColumn& c : report.columns) {
            double cw = shares > 0 ? width * std::max(c.width, 0.0) / shares : 0;
            x.push_back(at);
            w.push_back(cw);
            at += cw;
        }
        top = line * 1.2 + headingLine + line * 1.3;
        footer = height - line;
        rowsPerPage = std::max(1, static_cast<int>(std::floor((footer - line * 0.5 - top) / line)));
    }
};

// Where each page's rows begin; the totals go on the last page, on one of their own when the
// rows fill it.
std::vector<size_t> pageStarts(size_t rows, const Metrics& m, bool totals) {
    std::vector<size_t> starts;
    size_t per = static_cast<size_t>(m.rowsPerPage);
    for (size_t at = 0; at < rows || starts.empty(); at += per) starts.push_back(at);
    size_t onLast = rows - starts.back();
    if (totals && rows > 0 && onLast >= per) starts.push_back(rows);
    return starts;
}

void drawCell(QPainter& p, const Metrics& m, size_t col, double y, const QString& text,
              Qt::Alignment alignment) {
    QRectF r(m.x[col] + m.pad, y, std::max(0.0, m.w[col] - 2 * m.pad), m.line);
    QString shown = QFontMetricsF(p.font(), p.device()).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, static_cast<int>((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
               shown);
}

void drawPage(QPainter& p, const Report& report, const Metrics& m, const Content& c, size_t first,
              size_t last, int page, int pages, bool withTotals) {
    QPen thin(Qt::black, std::max(1.0, m.pad / 6));
    p.setPen(thin);
    p.setFont(m.bold);
    QRectF org(0, 0, m.width, m.line);
    p.drawText(org, Qt::AlignLeft | Qt::AlignVCenter, report.organisation);
    p.setFont(m.body);
    p.drawText(org, Qt::AlignRight | Qt::AlignVCenter,
               report.date.toString(QStringLiteral("yyyy.MM.dd.")));
    double y = m.line * 1.2;
    p.setFont(m.heading);
    p.drawText(QRectF(0, y, m.width, m.headingLine), Qt::AlignHCenter | Qt::AlignVCenter,
               report.title);
    y += m.headingLine;
    p.setFont(m.bold);
    for (size_t i = 0; i < report.columns.size(); ++i)
        drawCell(p, m, i, y, report.columns[i].title, report.columns[i].alignment);
    y += m.line * 1.1;
    p.drawLine(QPointF(0, y), QPointF(m.width, y));
    y = m.top;
    p.setFont(m.body);
    for (size_t r = first; r < last; ++r, y += m.line) {
        const ReportRow& row = c.rows[r];
        for (size_t i = 0; i < report.columns.size() && i < row.size(); ++i)
            drawCell(p, m, i, y, cellText(row[i]), report.columns[i].alignment);
    }
    if (withTotals) {
        y += m.line * 0.3;
        p.drawLine(QPointF(0, y), QPointF(m.width, y));
        y += m.line * 0.2;
        p.setFont(m.bold);
        bool labelled = false;
        for (size_t i = 0; i < report.columns.size(); ++i) {
            if (report.columns[i].total)
                drawCell(p, m, i, y, amountText(c.totals[i]), report.columns[i].alignment);
            else if (!labelled)
                drawCell(p, m, i, y, report.totalLabel, Qt::AlignLeft);
            labelled = labelled || !report.columns[i].total;
        }
    }
    p.setFont(m.body);
    p.drawText(QRectF(0, m.footer, m.width, m.line), Qt::AlignHCenter | Qt::AlignVCenter,
               pageFooter(page, pages));
}

} // namespace

ReportColumn reportColumn(const char* titleUtf8, double width, Qt::Alignment alignment,
                          bool total) {
    return {QString::fromUtf8(titleUtf8), width, alignment, total};
}

ReportColumn amountColumn(const char* titleUtf8, double width, bool total) {
    return reportColumn(titleUtf8, width, Qt::AlignRight, total);
}

ReportSource rowsFrom(std::vector<ReportRow> rows) {
    return [rows = std::move(rows)](const std::function<void(const ReportRow&)>& sink) {
        for (const ReportRow& r : rows) sink(r);
    };
}

ReportSource tableRows(store::Table& table, std::function<ReportRow(const store::Table&)> row,
                       std::function<bool(const store::Table&)> keep) {
    return [&table, row = std::move(row),
            keep = std::move(keep)](const std::function<void(const ReportRow&)>& sink) {
        uint32_t was = table.hasRecord() ? table.recno() : 0;
        for (table.goTop(); !table.eof(); table.skip(1))
            if (!keep || keep(table)) sink(row(table));
        table.goTo(was);
    };
}

QString pageFooter(int page, int pages) {
    return QStringLiteral("Oldal: %1 / %2").arg(page).arg(pages);
}

void setReportPageLayout(const Report& report, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

int paintReport(const Report& report, QPainter& painter, QPagedPaintDevice& device) {
    Content c = collect(report);
    Metrics m(report, device);
    std::vector<size_t> starts = pageStarts(c.rows.size(), m, c.anyTotal);
    int pages = static_cast<int>(starts.size());
    for (int i = 0; i < pages; ++i) {
        if (i > 0) device.newPage();
        size_t first = starts[static_cast<size_t>(i)];
        size_t last = i + 1 < pages ? starts[static_cast<size_t>(i) + 1] : c.rows.size();
        drawPage(painter, report, m, c, first, last, i + 1, pages, c.anyTotal && i + 1 == pages);
    }
    return pages;
}

bool printReport(const Report& report, QPrinter& printer) {
    setReportPageLayout(report, printer);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    paintReport(report, painter, printer);
    return painter.end();
}

bool printWithDialog(const Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setReportPageLayout(report, printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8("Nyomtatás: ") + report.name);
    if (dialog.exec() != QDialog::Accepted) return false;
    return printReport(report, printer);
}

QPrintPreviewDialog* makePreview(const Report& report, QPrinter& printer, QWidget* parent) {
    setReportPageLayout(report, printer);
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(report.name);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [report](QPrinter* target) {
                         QPainter painter;
                         if (!painter.begin(target)) return;
                         paintReport(report, painter, *target);
                     });
    return dialog;
}

void previewReport(const Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    std::unique_ptr<QPrintPreviewDialog> dialog(makePreview(report, printer, parent));
    dialog->exec();
}

bool exportPdf(const Report& report, const QString& path, QString* error) {
    const auto failed = [&] {
        if (error) *error = QString::fromUtf8("A fájl nem írható: ") + path;
        return false;
    };
    // Painted in memory and written all or nothing, so a failure never leaves half a PDF
    // where an earlier list stood.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("wzelbor"));
        setReportPageLayout(report, writer);
        QPainter painter;
        if (!painter.begin(&writer)) return failed();
        paintReport(report, painter, writer);
        painter.end();
    }
    try {
        const QByteArray& bytes = pdf.data();
        store::writeWholeFile(path.toStdString(),
                              std::string_view(bytes.constData(), size_t(bytes.size())));
    } catch (const store::StoreError&) {
        return failed();
    }
    return true;
}

} // namespace wz::ui
