/*
 * Turns a report description into pages for a printer, the preview or a PDF. Each of these outlets
 * ends in paintReport: the row source is run once and its totals summed, one font size and one set
 * of column widths are chosen for the whole list, the rows are split into pages, and the pages are
 * drawn from those results. Measuring happens in the pixels of the target device, so its
 * resolution and page layout must be set before painting starts. The rows are held in memory,
 * because the widths depend on the widest value anywhere in the list.
 */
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

// Runs the row source once and keeps its rows, adding up the totals as integers on the way. A row
// may be shorter or longer than the column list: missing cells add nothing and surplus cells are
// ignored. Text cells in a totalled column are passed over.
Content collect(const Report& report) {
    Content c;
    c.totals.assign(report.columns.size(), 0);
    for (const ReportColumn& col : report.columns) c.anyTotal = c.anyTotal || col.total;
    // Calling an empty std::function throws, so a report without a source becomes a list with no
    // rows.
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

constexpr double kBodyPoints = 9;
constexpr double kReadablePoints = 7.5;
constexpr double kSmallestPoints = 6;

// The least width at which the text can be broken at blanks without splitting a word; 0 for an
// empty text.
double widestWord(const QFontMetricsF& fm, const QString& text) {
    double widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// How many lines the text takes when broken into `width`.
int lineCount(const QFontMetricsF& fm, const QString& text, double width, int flags) {
    if (text.isEmpty()) return 1;
    // The rectangle is practically endless in height, so the width alone decides the breaks.
    // Dividing the height by the line spacing gives a fraction near the line count, hence the
    // rounding.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), flags, text);
    return std::max(1, static_cast<int>(std::lround(r.height() / fm.lineSpacing())));
}

// Hungarian decimal comma, and no decimals for whole sizes: 9 gives "9", 7.5 gives "7,5".
QString pointsText(double points) {
    return QString::number(points, 'f', points == std::floor(points) ? 0 : 1)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// Everything measured once, in the device's pixels.
struct Metrics {
    QFont body, bold, heading;
    double points = kBodyPoints;
    bool shrunk = false;
    bool anywhere = false; // even the smallest font is too wide: every value may break anywhere
    double width = 0, height = 0, line = 0, headingLine = 0, pad = 0, textHeight = 0;
    std::vector<double> x, w; // columns
    std::vector<bool> wrapped;
    std::vector<double> rowHeight;
    double titleHeight = 0;
    double top = 0;    // first row's y
    double footer = 0; // footer's y
    QString note;
    double noteHeight = 0;

    // The cell's text flags in column `col`.
    int flags(const Report& report, size_t col) const {
        // This overrides the column's own setting, so codes and amounts break too. A result of 0
        // means the cell stays on one line, and measure then skips the line count for it.
        if (anywhere) return Qt::TextWrapAnywhere;
        return report.columns[col].wrap ? Qt::TextWordWrap : 0;
    }
    double cellHeight(int lines) const { return line + (lines - 1) * textHeight; }
};

void setFonts(Metrics& m, QPagedPaintDevice& dev, double points) {
    const QString family = QStringLiteral("DejaVu Sans");
    m.points = points;
    m.body = QFont(family);
    m.body.setPointSizeF(points);
    m.bold = m.body;
    m.bold.setBold(true);
    m.heading = QFont(family);
    m.heading.setBold(true);
    m.heading.setPointSizeF(13);
    m.line = QFontMetricsF(m.body, &dev).height() * 1.3;
    m.textHeight = QFontMetricsF(m.body, &dev).lineSpacing();
    m.headingLine = QFontMetricsF(m.heading, &dev).height() * 1.4;
}

// Ordered from best to worst; measure compares with <=, so a new value must go in at its rank.
enum class Fit {
    Natural,     // every title and value on one line
    OneLine,     // every value on one line, some titles broken at their blanks
    Comfortable, // free text breaks, but each such column has at least half its natural width
    Narrow,      // free text and titles break at their blanks, no more room than the widest word
    TooWide,     // not even that fits
};

// Each column between `low` and `high`, in the same proportion, filling `room`.
void spread(std::vector<double>& w, const std::vector<double>& low, const std::vector<double>& high,
            const std::vector<size_t>& cols, double room) {
    double lows = 0, highs = 0;
    for (size_t i : cols) {
        lows += low[i];
        highs += high[i];
    }
    const double part = highs > lows ? std::clamp((room - lows) / (highs - lows), 0.0, 1.0) : 0;
    for (size_t i : cols) w[i] = low[i] + (high[i] - low[i]) * part;
}

// The column widths at the metrics' font. Codes, amounts and dates keep their widest value
// on one line; the titles break at blanks before the free text gets narrower than half its
// natural width.
Fit fitColumns(Metrics& m, const Report& report, const Content& c, QPaintDevice& dev) {
    const QFontMetricsF fm(m.body, &dev), fb(m.bold, &dev);
    const size_t n = report.columns.size();
    std::vector<double> natural(n), oneLine(n), narrowest(n), comfortable(n);
    std::vector<size_t> fixed, free;
    // The total label goes into the first column without a total, the same one drawPage picks. If
    // all columns are totalled this stays n, and the label is neither measured nor drawn.
    size_t labelColumn = n;
    for (size_t i = 0; i < n; ++i)
        if (!report.columns[i].total) {
            labelColumn = i;
            break;
        }
    for (size_t i = 0; i < n; ++i) {
        const ReportColumn& col = report.columns[i];
        double data = 0, dataNarrowest = 0;
        for (const ReportRow& row : c.rows) {
            if (i >= row.size()) continue;
            const QString text = cellText(row[i]);
            data = std::max(data, fm.horizontalAdvance(text));
            if (col.wrap) dataNarrowest = std::max(dataNarrowest, widestWord(fm, text));
        }
        // The totals row is set in bold and a sum can be longer than its addends, so it counts
        // towards the width like a value.
        if (c.anyTotal && col.total)
            data = std::max(data, fb.horizontalAdvance(amountText(c.totals[i])));
        if (c.anyTotal && i == labelColumn)
            data = std::max(data, fb.horizontalAdvance(report.totalLabel));
        if (!col.wrap) dataNarrowest = data;
        // Four widths per column, padding included, with narrowest <= oneLine <= natural and
        // narrowest <= comfortable <= natural. The calls to spread below rely on this order. A
        // wrapping column 200 wide by nature has 100 as its comfortable width, or 130 if its
        // widest word needs that much.
        natural[i] = std::max(fb.horizontalAdvance(col.title), data) + 2 * m.pad;
        oneLine[i] = std::max(widestWord(fb, col.title), data) + 2 * m.pad;
        narrowest[i] = std::max(widestWord(fb, col.title), dataNarrowest) + 2 * m.pad;
        comfortable[i] = col.wrap ? std::max(narrowest[i], natural[i] / 2) : natural[i];
        (col.wrap ? free : fixed).push_back(i);
    }
    auto sum = [](const std::vector<double>& v, const std::vector<size_t>& cols) {
        double t = 0;
        for (size_t i : cols) t += v[i];
        return t;
    };
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    m.w.assign(n, 0);
    const double W = m.width;
    // Everything fits unbroken, so the spare room is shared out by the columns' width values,
    // negative ones counting as 0 and equal parts being used if none is positive. Natural widths
    // 100 and 300 in a room of 500 with width values 1 and 3 become 125 and 375.
    if (sum(natural, all) <= W) {
        double shares = 0;
        for (const ReportColumn& col : report.columns) shares += std::max(col.width, 0.0);
        const double spare = W - sum(natural, all);
        for (size_t i = 0; i < n; ++i) {
            const double share = shares > 0 ? std::max(report.columns[i].width, 0.0) / shares
                                            : 1.0 / static_cast<double>(n);
            m.w[i] = natural[i] + spare * share;
        }
        return Fit::Natural;
    }
    // Values still stay whole here, even in wrapping columns; the titles alone give way, and
    // spread hands back whatever room is left.
    if (sum(oneLine, all) <= W) {
        spread(m.w, oneLine, natural, all, W);
        return Fit::OneLine;
    }
    // The fixed columns keep their full titles while the free text shrinks towards half its
    // natural width.
    if (sum(natural, fixed) + sum(comfortable, free) <= W) {
        for (size_t i : fixed) m.w[i] = natural[i];
        spread(m.w, comfortable, natural, free, W - sum(natural, fixed));
        return Fit::Comfortable;
    }
    // Now the titles of the fixed columns break as well, so that the free text can keep its
    // comfortable width.
    if (sum(narrowest, fixed) + sum(comfortable, free) <= W) {
        for (size_t i : free) m.w[i] = comfortable[i];
        spread(m.w, narrowest, natural, fixed, W - sum(comfortable, free));
        return Fit::Comfortable;
    }
    // Last resort without splitting words: the fixed columns stay at their minimum and the free
    // text gets all the remaining room, since it gains most from it.
    if (sum(narrowest, all) <= W) {
        for (size_t i : fixed) m.w[i] = narrowest[i];
        spread(m.w, narrowest, comfortable, free, W - sum(narrowest, fixed));
        return Fit::Narrow;
    }
    // Scaled down in proportion to fill the page exactly: minimum widths 300 and 500 in a room of
    // 400 become 150 and 250. Words no longer fit, which is why measure then lets values break
    // anywhere.
    for (size_t i = 0; i < n; ++i) m.w[i] = W * narrowest[i] / sum(narrowest, all);
    return Fit::TooWide;
}

// Settles font, widths, row heights and note in one go, so that all pages share the same columns.
// The device's size is read here, so its page layout must already be set.
Metrics measure(const Report& report, const Content& c, QPagedPaintDevice& dev) {
    Metrics m;
    m.width = dev.width();
    m.height = dev.height();
    // 1.5 mm in device pixels, about 17.7 at 300 dpi.
    m.pad = dev.logicalDpiX() * 1.5 / 25.4;
    // Measured on the device: the fonts are scaled to its resolution. A list reads best with
    // one line a row, so first the largest font, down to a still easily read size, at which
    // every value is on one line (titles may break at blanks); then the largest at which the free
    // text breaks but keeps at least half its width; then the largest at which anything fits; else
    // the smallest, every value breaking anywhere.
    bool placed = false;
    // The quality of the fit outranks the font size. A list that fits OneLine at no size but
    // Comfortable at 8 points fails at 9, 8.5, 8 and 7.5 in the first pass, then stops at 8 in the
    // second. The 0.5 steps are exact in binary, so both lower limits are really tried. Each trial
    // overwrites the fonts and widths in m, and the loop ends with those of the successful one.
    for (Fit wanted : {Fit::OneLine, Fit::Comfortable, Fit::Narrow}) {
        const double smallest = wanted == Fit::Narrow ? kSmallestPoints : kReadablePoints;
        for (double points = kBodyPoints; !placed && points >= smallest; points -= 0.5) {
            setFonts(m, dev, points);
            placed = fitColumns(m, report, c, dev) <= wanted;
        }
        if (placed) break;
    }
    if (!placed) {
        setFonts(m, dev, kSmallestPoints);
        fitColumns(m, report, c, dev);
    }
    // Must be set before the titles and rows are measured below, as it decides their wrapping
    // flags.
    m.anywhere = !placed;
    m.shrunk = m.points < kBodyPoints;
    const size_t n = report.columns.size();
    m.x.assign(n, 0);
    for (size_t i = 1; i < n; ++i) m.x[i] = m.x[i - 1] + m.w[i - 1];

    const QFontMetricsF fm(m.body, &dev), fb(m.bold, &dev);
    int titleLines = 1;
    for (size_t i = 0; i < n; ++i)
        titleLines =
            std::max(titleLines, lineCount(fb, report.columns[i].title, m.w[i] - 2 * m.pad,
                                           m.anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap));
    // Titles are bold, so their extra lines use the bold spacing rather than textHeight.
    m.titleHeight = m.line + (titleLines - 1) * QFontMetricsF(m.bold, &dev).lineSpacing();

    m.wrapped.assign(n, false);
    m.rowHeight.reserve(c.rows.size());
    for (const ReportRow& row : c.rows) {
        int lines = 1;
        for (size_t i = 0; i < n && i < row.size(); ++i) {
            const int f = m.flags(report, i);
            if (!f) continue;
            const QString text = cellText(row[i]);
            const double room = m.w[i] - 2 * m.pad;
            // A wrapping column counts as wrapped only if some value is really too wide for it;
            // the closing note names just those columns.
            if (fm.horizontalAdvance(text) <= room) continue;
            m.wrapped[i] = true;
            lines = std::max(lines, lineCount(fm, text, room, f));
        }
        m.rowHeight.push_back(m.cellHeight(lines));
    }

    QStringList said;
    if (m.shrunk)
        said << QString::fromUtf8("A lista %1 pontos betűvel készült, hogy minden oszlop kiférjen.")
                    .arg(pointsText(m.points));
    QStringList broken;
    for (size_t i = 0; i < n; ++i)
        if (m.wrapped[i]) broken << QString::fromUtf8("„%1”").arg(report.columns[i].title);
    if (!broken.isEmpty())
        said << QString::fromUtf8("A(z) %1 oszlop hosszú értékei több sorba tördelve.")
                    .arg(broken.join(QStringLiteral(", ")));
    // The note tells the reader about a smaller font or broken values. Its height includes the 0.3
    // line gap that drawPage leaves above it; without a note it stays 0.
    if (!said.isEmpty()) {
        m.note = QString::fromUtf8("Megjegyzés: ") + said.join(QLatin1Char(' '));
        m.noteHeight =
            m.line * 0.3 + lineCount(fm, m.note, m.width, Qt::TextWordWrap) * m.textHeight;
    }

    // Mirrors the vertical steps of drawPage: organisation line, heading, column titles and the
    // gap around the rule. A change there needs the same change here, or rows will overlap the
    // titles.
    m.top = m.line * 1.2 + m.headingLine + m.titleHeight + m.line * 0.3;
    m.footer = m.height - m.line;
    return m;
}

// Where each page's rows begin; the totals and the closing note go on the last page, on one of
// their own when the rows fill it.
std::vector<size_t> pageStarts(const Metrics& m, bool totals) {
    // The half line kept free above the footer also takes the gaps of 0.3 and 0.2 line that
    // drawPage puts around the rule over the totals; they are not counted in closing below.
    const double room = std::max(m.line, m.footer - m.line * 0.5 - m.top);
    // The first page exists even without rows, so an empty list still prints its heading.
    std::vector<size_t> starts{0};
    double used = 0;
    const size_t rows = m.rowHeight.size();
    for (size_t r = 0; r < rows; ++r) {
        // With a room of 100 and five rows of 40, pages start at rows 0, 2 and 4. The test for
        // used > 0 keeps a row taller than the room from leaving an empty page before it. The
        // small tolerance absorbs rounding in the sums.
        if (used > 0 && used + m.rowHeight[r] > room + 1e-6) {
            starts.push_back(r);
            used = 0;
        }
        used += m.rowHeight[r];
    }
    const double closing = (totals ? m.line : 0) + m.noteHeight;
    // A start equal to the row count makes a last page without rows. In the example above the
    // third page has 40 in use, so a closing part of 70 does not fit and 5 is added as a fourth
    // start.
    if (rows > 0 && closing > 0 && used + closing > room + 1e-6) starts.push_back(rows);
    return starts;
}

// The cell's text, broken onto more lines where its column allows; never cut.
void drawCell(QPainter& p, const Metrics& m, size_t col, double y, double h, const QString& text,
              Qt::Alignment alignment, int flags) {
    // Centres a single line in its row. For a row of several lines, h less both insets leaves
    // exactly that many text heights, so the breaks counted in measure find their room.
    const double inset = (m.line - m.textHeight) / 2;
    QRectF r(m.x[col] + m.pad, y + inset, std::max(0.0, m.w[col] - 2 * m.pad), h - 2 * inset);
    // Just the horizontal part of the alignment is taken: vertically the text starts at the top,
    // so that the first lines of a row's cells stand level when some of them break.
    p.drawText(r, static_cast<int>(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | flags,
               text);
}

// Draws the rows from first up to, but not including, last; the two are equal on a page that holds
// just the totals and the note. The heading and column titles are repeated on each page.
void drawPage(QPainter& p, const Report& report, const Metrics& m, const Content& c, size_t first,
              size_t last, int page, int pages, bool closing) {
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
    const int titleFlags = m.anywhere ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    for (size_t i = 0; i < report.columns.size(); ++i)
        drawCell(p, m, i, y, m.titleHeight, report.columns[i].title, report.columns[i].alignment,
                 titleFlags);
    y += m.titleHeight + m.line * 0.1;
    p.drawLine(QPointF(0, y), QPointF(m.width, y));
    // Back to the measured start of the rows, 0.2 line below the rule, as pageStarts counted the
    // room from there.
    y = m.top;
    p.setFont(m.body);
    for (size_t r = first; r < last; ++r) {
        const ReportRow& row = c.rows[r];
        for (size_t i = 0; i < report.columns.size() && i < row.size(); ++i)
            drawCell(p, m, i, y, m.rowHeight[r], cellText(row[i]), report.columns[i].alignment,
                     m.flags(report, i));
        y += m.rowHeight[r];
    }
    if (closing && c.anyTotal) {
        y += m.line * 0.3;
        p.drawLine(QPointF(0, y), QPointF(m.width, y));
        y += m.line * 0.2;
        p.setFont(m.bold);
        bool labelled = false;
        // Totals go under their own columns and the label into the first column without one;
        // further such columns stay empty.
        for (size_t i = 0; i < report.columns.size(); ++i) {
            if (report.columns[i].total)
                drawCell(p, m, i, y, m.line, amountText(c.totals[i]), report.columns[i].alignment,
                         0);
            else if (!labelled)
                drawCell(p, m, i, y, m.line, report.totalLabel, Qt::AlignLeft, 0);
            labelled = labelled || !report.columns[i].total;
        }
        y += m.line;
    }
    if (closing && !m.note.isEmpty()) {
        y += m.line * 0.3;
        p.setFont(m.body);
        p.drawText(QRectF(0, y, m.width, m.noteHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.note);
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

ReportColumn textColumn(const char* titleUtf8, double width) {
    ReportColumn c = reportColumn(titleUtf8, width);
    c.wrap = true;
    return c;
}

ReportColumn amountColumn(const char* titleUtf8, double width, bool total) {
    return reportColumn(titleUtf8, width, Qt::AlignRight, total);
}

// The rows are moved into the function and stay there, so the source can be run again, as the
// preview does.
ReportSource rowsFrom(std::vector<ReportRow> rows) {
    return [rows = std::move(rows)](const std::function<void(const ReportRow&)>& sink) {
        for (const ReportRow& r : rows) sink(r);
    };
}

// The table is captured by reference and must outlive the source. Each run reads the table afresh,
// so two runs may give different rows. An empty keep lets all records through.
ReportSource tableRows(store::Table& table, std::function<ReportRow(const store::Table&)> row,
                       std::function<bool(const store::Table&)> keep) {
    return [&table, row = std::move(row),
            keep = std::move(keep)](const std::function<void(const ReportRow&)>& sink) {
        // Reading moves the table's own cursor, which is noted first and restored at the end, so
        // that screens on the same table keep their record. Neither callback may leave the cursor
        // elsewhere, since skip goes on from where it stands.
        uint32_t was = table.hasRecord() ? table.recno() : 0;
        for (table.goTop(); !table.eof(); table.skip(1))
            if (!keep || keep(table)) sink(row(table));
        table.goTo(was);
    };
}

QString pageFooter(int page, int pages) {
    return QStringLiteral("Oldal: %1 / %2").arg(page).arg(pages);
}

// Changes the width and height that measure reads, so it has to run before painting begins.
void setReportPageLayout(const Report& report, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(
        QPageSize(QPageSize::A4), report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
}

// The painter must already be active on this same device, since positions are computed in its
// pixels. Returns the number of pages, which is at least 1.
int paintReport(const Report& report, QPainter& painter, QPagedPaintDevice& device) {
    Content c = collect(report);
    Metrics m = measure(report, c, device);
    std::vector<size_t> starts = pageStarts(m, c.anyTotal);
    int pages = static_cast<int>(starts.size());
    for (int i = 0; i < pages; ++i) {
        // Beginning the painter has already opened the first page; a new one is needed only from
        // the second on.
        if (i > 0) device.newPage();
        size_t first = starts[static_cast<size_t>(i)];
        size_t last = i + 1 < pages ? starts[static_cast<size_t>(i) + 1] : c.rows.size();
        drawPage(painter, report, m, c, first, last, i + 1, pages, i + 1 == pages);
    }
    return pages;
}

// Gives the layout without painting. It matches the printed one only for a device with the same
// resolution and page layout.
ReportLayout measureReport(const Report& report, QPagedPaintDevice& device) {
    const Metrics m = measure(report, collect(report), device);
    ReportLayout l;
    l.pointSize = m.points;
    l.shrunk = m.shrunk;
    l.columnWidths = m.w;
    l.wrapped = m.wrapped;
    l.padding = m.pad;
    l.note = m.note;
    return l;
}

bool printReport(const Report& report, QPrinter& printer) {
    setReportPageLayout(report, printer);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    paintReport(report, painter, printer);
    // Ending the painter finishes the print job, so its result is part of the success reported.
    return painter.end();
}

bool printWithDialog(const Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    setReportPageLayout(report, printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QString::fromUtf8("Nyomtatás: ") + report.name);
    if (dialog.exec() != QDialog::Accepted) return false;
    // printReport sets the page layout again, so A4 and the report's orientation hold whatever the
    // dialog left in the printer.
    return printReport(report, printer);
}

// The dialog keeps a pointer to the printer, which must outlive it.
QPrintPreviewDialog* makePreview(const Report& report, QPrinter& printer, QWidget* parent) {
    setReportPageLayout(report, printer);
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(report.name);
    // The signal comes again whenever the preview is redrawn, and each time the row source is run
    // anew. The report is therefore captured by value, while anything its source refers to must
    // last as long as the dialog.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
                     [report](QPrinter* target) {
                         QPainter painter;
                         if (!painter.begin(target)) return;
                         paintReport(report, painter, *target);
                     });
    return dialog;
}

void previewReport(const Report& report, QWidget* parent) {
    // Declared before the dialog, so it is destroyed after it.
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
        // The inner block ends the writer's life before the buffer is read, so the bytes are
        // complete by then. The resolution comes before the layout and the painter, because the
        // measuring is done in its pixels.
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
