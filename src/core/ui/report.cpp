#include "core/ui/report.h"

#include "core/rules/format.h"
#include "core/store/io/whole_file.h"
#include "core/store/store_error.h"
#include "core/store/table.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryFile>
#include <QTextLayout>
#include <algorithm>
#include <array>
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

constexpr uint32_t kNoCell = UINT32_MAX;

// The rows as texts, each distinct text of a column kept once: a month's list repeats its
// dates, names and amounts thousands of times, and every text is measured once a font size.
struct Content {
    size_t columns = 0;
    std::vector<std::vector<QString>> distinct; // per column
    std::vector<uint32_t> cells;                // row by row, an index into distinct or kNoCell
    std::vector<int64_t> totals;
    bool anyTotal = false;

    size_t rowCount() const { return columns ? cells.size() / columns : 0; }
    uint32_t cell(size_t row, size_t col) const { return cells[row * columns + col]; }
    const QString& text(size_t col, uint32_t id) const { return distinct[col][id]; }
};

Content collect(const Report& report) {
    Content c;
    c.columns = report.columns.size();
    c.distinct.resize(c.columns);
    c.totals.assign(c.columns, 0);
    for (const ReportColumn& col : report.columns) c.anyTotal = c.anyTotal || col.total;
    std::vector<QHash<QString, uint32_t>> ids(c.columns);
    if (report.rows && c.columns)
        report.rows([&](const ReportRow& row) {
            for (size_t i = 0; i < c.columns; ++i) {
                if (i >= row.size()) {
                    c.cells.push_back(kNoCell);
                    continue;
                }
                if (const auto* a = std::get_if<ReportAmount>(&row[i]);
                    a && report.columns[i].total)
                    c.totals[i] += a->filler;
                const QString text = cellText(row[i]);
                auto it = ids[i].constFind(text);
                if (it == ids[i].constEnd()) {
                    it = ids[i].insert(text, uint32_t(c.distinct[i].size()));
                    c.distinct[i].push_back(text);
                }
                c.cells.push_back(*it);
            }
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

// Texts of digits alone (serial numbers, TAJ numbers, prescription identifiers: nearly every
// one different) placed from each digit's glyph and advance instead of through the shaper. It
// holds only where the font shapes digits as they stand, without kerning or ligatures between
// them: checked once a font size against the shaper over every pair of digits, and not used
// where they differ.
class Digits {
public:
    Digits(const QFont& font, QPaintDevice& dev) {
        QString pairs;
        for (char a = '0'; a <= '9'; ++a)
            for (char b = '0'; b <= '9'; ++b) {
                pairs += QLatin1Char(a);
                pairs += QLatin1Char(b);
            }
        QTextLayout layout(pairs, font, &dev);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        if (runs.size() != 1) return;
        const QGlyphRun& shaped = runs.front();
        raw_ = shaped.rawFont();
        const QList<quint32> ids = raw_.glyphIndexesForString(QStringLiteral("0123456789"));
        if (ids.size() != 10) return;
        const QList<QPointF> advances = raw_.advancesForGlyphIndexes(ids);
        for (int d = 0; d < 10; ++d) {
            glyph_[size_t(d)] = ids[d];
            advance_[size_t(d)] = advances[d].x();
        }
        const QList<quint32> got = shaped.glyphIndexes();
        const QList<QPointF> at = shaped.positions();
        if (got.size() != pairs.size() || at.isEmpty()) return;
        baseline_ = at.front().y();
        double x = at.front().x();
        origin_ = x;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const size_t d = size_t(pairs[i].unicode() - u'0');
            if (got[i] != glyph_[d] || std::abs(at[i].x() - x) > 1e-3 ||
                std::abs(at[i].y() - baseline_) > 1e-3)
                return;
            x += advance_[d];
        }
        valid_ = std::abs(layout.lineAt(0).naturalTextWidth() - (x - origin_)) < 1e-3;
    }

    bool covers(const QString& text) const {
        if (!valid_ || text.isEmpty()) return false;
        for (QChar ch : text)
            if (ch < u'0' || ch > u'9') return false;
        return true;
    }
    double width(const QString& text) const {
        double w = 0;
        for (QChar ch : text) w += advance_[size_t(ch.unicode() - u'0')];
        return w;
    }
    QGlyphRun run(const QString& text) const {
        QList<quint32> ids;
        QList<QPointF> at;
        ids.reserve(text.size());
        at.reserve(text.size());
        double x = origin_;
        for (QChar ch : text) {
            const size_t d = size_t(ch.unicode() - u'0');
            ids.push_back(glyph_[d]);
            at.push_back(QPointF(x, baseline_));
            x += advance_[d];
        }
        QGlyphRun r;
        r.setRawFont(raw_);
        r.setGlyphIndexes(ids);
        r.setPositions(at);
        return r;
    }

private:
    bool valid_ = false;
    QRawFont raw_;
    std::array<quint32, 10> glyph_{};
    std::array<double, 10> advance_{};
    double baseline_ = 0, origin_ = 0;
};

// The width of every distinct text at one font size, and for free text its widest word; the
// widest of each column.
struct TextWidths {
    double points = 0;
    std::vector<std::vector<double>> width;
    std::vector<double> widest, widestWord;
};

TextWidths measureTexts(const Report& report, const Content& c, const QFont& body,
                        QPaintDevice& dev) {
    const QFontMetricsF fm(body, &dev);
    const Digits digits(body, dev);
    TextWidths t;
    t.points = body.pointSizeF();
    t.width.resize(c.columns);
    t.widest.assign(c.columns, 0);
    t.widestWord.assign(c.columns, 0);
    for (size_t i = 0; i < c.columns; ++i) {
        const bool wrap = report.columns[i].wrap;
        t.width[i].reserve(c.distinct[i].size());
        for (const QString& text : c.distinct[i]) {
            const double w = digits.covers(text) ? digits.width(text) : fm.horizontalAdvance(text);
            t.width[i].push_back(w);
            t.widest[i] = std::max(t.widest[i], w);
            if (wrap) t.widestWord[i] = std::max(t.widestWord[i], widestWord(fm, text));
        }
    }
    return t;
}

// What fitColumns needs of the values: each column's widest value and widest word.
struct ValueWidths {
    std::vector<double> widest, widestWord;
};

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
    TextWidths values; // at the chosen size
    double ascent = 0;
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
Fit fitColumns(Metrics& m, const Report& report, const Content& c, const ValueWidths& values,
               QPaintDevice& dev) {
    const QFontMetricsF fb(m.bold, &dev);
    const size_t n = report.columns.size();
    std::vector<double> natural(n), oneLine(n), narrowest(n), comfortable(n);
    std::vector<size_t> fixed, free;
    size_t labelColumn = n;
    for (size_t i = 0; i < n; ++i)
        if (!report.columns[i].total) {
            labelColumn = i;
            break;
        }
    for (size_t i = 0; i < n; ++i) {
        const ReportColumn& col = report.columns[i];
        double data = values.widest[i];
        double dataNarrowest = col.wrap ? values.widestWord[i] : 0;
        if (c.anyTotal && col.total)
            data = std::max(data, fb.horizontalAdvance(amountText(c.totals[i])));
        if (c.anyTotal && i == labelColumn)
            data = std::max(data, fb.horizontalAdvance(report.totalLabel));
        if (!col.wrap) dataNarrowest = data;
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
    if (sum(oneLine, all) <= W) {
        spread(m.w, oneLine, natural, all, W);
        return Fit::OneLine;
    }
    if (sum(natural, fixed) + sum(comfortable, free) <= W) {
        for (size_t i : fixed) m.w[i] = natural[i];
        spread(m.w, comfortable, natural, free, W - sum(natural, fixed));
        return Fit::Comfortable;
    }
    if (sum(narrowest, fixed) + sum(comfortable, free) <= W) {
        for (size_t i : free) m.w[i] = comfortable[i];
        spread(m.w, narrowest, natural, fixed, W - sum(comfortable, free));
        return Fit::Comfortable;
    }
    if (sum(narrowest, all) <= W) {
        for (size_t i : fixed) m.w[i] = narrowest[i];
        spread(m.w, narrowest, comfortable, free, W - sum(narrowest, fixed));
        return Fit::Narrow;
    }
    for (size_t i = 0; i < n; ++i) m.w[i] = W * narrowest[i] / sum(narrowest, all);
    return Fit::TooWide;
}

Metrics measure(const Report& report, const Content& c, QPagedPaintDevice& dev) {
    Metrics m;
    m.width = dev.width();
    m.height = dev.height();
    m.pad = dev.logicalDpiX() * 1.5 / 25.4;
    // Measured on the device: the fonts are scaled to its resolution. A list reads best with
    // one line a row, so first the largest font, down to a still easily read size, at which
    // every value is on one line (titles may break at blanks); then the largest at which the free
    // text breaks but keeps at least half its width; then the largest at which anything fits; else
    // the smallest, every value breaking anywhere.
    // The values are measured at the normal size; at a smaller one their widths are estimated
    // by scale, a little on the narrow side, and only a size that fits by the estimate is
    // measured again and decided by its own widths. A size that fits can so never be passed
    // over, and the choice is the one measuring every size would make.
    setFonts(m, dev, kBodyPoints);
    const TextWidths normal = measureTexts(report, c, m.body, dev);
    m.values = normal;
    auto exactly = [](const TextWidths& t) { return ValueWidths{t.widest, t.widestWord}; };
    auto measuredAt = [&](double points) {
        if (m.values.points != points) m.values = measureTexts(report, c, m.body, dev);
        return exactly(m.values);
    };
    bool placed = false;
    for (Fit wanted : {Fit::OneLine, Fit::Comfortable, Fit::Narrow}) {
        const double smallest = wanted == Fit::Narrow ? kSmallestPoints : kReadablePoints;
        for (double points = kBodyPoints; !placed && points >= smallest; points -= 0.5) {
            setFonts(m, dev, points);
            ValueWidths estimate = exactly(normal);
            if (points != normal.points) {
                const double scale = points / normal.points * 0.97;
                for (double& w : estimate.widest) w *= scale;
                for (double& w : estimate.widestWord) w *= scale;
            }
            placed = fitColumns(m, report, c, estimate, dev) <= wanted;
            if (placed && points != normal.points)
                placed = fitColumns(m, report, c, measuredAt(points), dev) <= wanted;
        }
        if (placed) break;
    }
    if (!placed) {
        setFonts(m, dev, kSmallestPoints);
        fitColumns(m, report, c, measuredAt(kSmallestPoints), dev);
    }
    if (m.values.points != m.points)
        m.values = m.points == normal.points ? normal : measureTexts(report, c, m.body, dev);
    m.ascent = QFontMetricsF(m.body, &dev).ascent();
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
    m.titleHeight = m.line + (titleLines - 1) * QFontMetricsF(m.bold, &dev).lineSpacing();

    m.wrapped.assign(n, false);
    // The lines of each distinct text too wide for its column, counted once (0: not yet).
    std::vector<std::vector<int>> lines(n);
    for (size_t i = 0; i < n; ++i) lines[i].assign(c.distinct[i].size(), 0);
    const size_t rows = c.rowCount();
    m.rowHeight.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        int rowLines = 1;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t id = c.cell(r, i);
            if (id == kNoCell) continue;
            const int f = m.flags(report, i);
            if (!f) continue;
            const double room = m.w[i] - 2 * m.pad;
            if (m.values.width[i][id] <= room) continue;
            m.wrapped[i] = true;
            int& k = lines[i][id];
            if (k == 0) k = lineCount(fm, c.text(i, id), room, f);
            rowLines = std::max(rowLines, k);
        }
        m.rowHeight.push_back(m.cellHeight(rowLines));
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
    if (!said.isEmpty()) {
        m.note = QString::fromUtf8("Megjegyzés: ") + said.join(QLatin1Char(' '));
        m.noteHeight =
            m.line * 0.3 + lineCount(fm, m.note, m.width, Qt::TextWordWrap) * m.textHeight;
    }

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

// Each distinct value's glyphs, shaped the first time it is drawn: a month's list draws the
// same dates, names and amounts on page after page. The cache is emptied when it grows past a
// bound, so a list of many different numbers does not keep them all.
class Glyphs {
public:
    Glyphs(const QFont& font, QPaintDevice& dev, const QPainter& painter)
        : font_(font), dev_(dev), digits_(font, dev),
          // A recording (the print preview's pages) keeps glyphs without their text as
          // outlines, many times larger and slower than the text it keeps of a drawText.
          asText_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture) {
    }
    bool asText() const { return asText_; }
    const QList<QGlyphRun>& of(const Content& c, size_t col, uint32_t id) {
        const QString& text = c.text(col, id);
        if (digits_.covers(text)) {
            digit_[0] = digits_.run(text);
            return digit_;
        }
        const quint64 key = (quint64(col) << 32) | id;
        auto it = runs_.constFind(key);
        if (it != runs_.constEnd()) return *it;
        if (runs_.size() >= kMaxCached) runs_.clear();
        QTextLayout layout(text, font_, &dev_);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        return *runs_.insert(key, layout.glyphRuns());
    }

private:
    static constexpr qsizetype kMaxCached = 8192;
    QFont font_;
    QPaintDevice& dev_;
    Digits digits_;
    bool asText_;
    QList<QGlyphRun> digit_{QGlyphRun()};
    QHash<quint64, QList<QGlyphRun>> runs_;
};

// The one-line values of a page gathered into one glyph run a font and drawn in one call each:
// every call costs the PDF engine a text object of its own.
class PageGlyphs {
public:
    void add(const QGlyphRun& run, QPointF at) {
        auto g = std::find_if(groups_.begin(), groups_.end(),
                              [&](const Group& x) { return x.font == run.rawFont(); });
        if (g == groups_.end()) g = groups_.insert(groups_.end(), Group{run.rawFont(), {}, {}});
        g->indexes += run.glyphIndexes();
        // On whole device pixels (a twelfth of a millimetre in a PDF): the PDF engine writes
        // every glyph's offset as a number, and whole ones are short to write and to pack.
        for (const QPointF& pos : run.positions())
            g->positions.push_back(
                QPointF(std::round(pos.x() + at.x()), std::round(pos.y() + at.y())));
    }
    void draw(QPainter& p) {
        for (const Group& g : groups_) {
            QGlyphRun run;
            run.setRawFont(g.font);
            run.setGlyphIndexes(g.indexes);
            run.setPositions(g.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        groups_.clear();
    }

private:
    struct Group {
        QRawFont font;
        QList<quint32> indexes;
        QList<QPointF> positions;
    };
    std::vector<Group> groups_;
};

// A value on one line goes at its point from its glyphs: its width is known, and laying it out
// in a rectangle would shape it again each time.
void drawValue(QPainter& p, const Metrics& m, const Content& c, Glyphs& glyphs, PageGlyphs& row,
               size_t col, uint32_t id, double y, double h, Qt::Alignment alignment, int flags) {
    const QString& text = c.text(col, id);
    const double width = m.values.width[col][id];
    const double room = std::max(0.0, m.w[col] - 2 * m.pad);
    if (flags && width > room) {
        drawCell(p, m, col, y, h, text, alignment, flags);
        return;
    }
    double x = m.x[col] + m.pad;
    if (alignment & Qt::AlignRight)
        x += room - width;
    else if (alignment & Qt::AlignHCenter)
        x += (room - width) / 2;
    const QPointF at(x, y + (m.line - m.textHeight) / 2);
    if (glyphs.asText()) {
        p.drawText(QPointF(at.x(), at.y() + m.ascent), text);
        return;
    }
    for (const QGlyphRun& run : glyphs.of(c, col, id)) row.add(run, at);
}

void drawPage(QPainter& p, const Report& report, const Metrics& m, const Content& c, Glyphs& glyphs,
              size_t first, size_t last, int page, int pages, bool closing) {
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
    y = m.top;
    p.setFont(m.body);
    PageGlyphs pageGlyphs;
    for (size_t r = first; r < last; ++r) {
        for (size_t i = 0; i < report.columns.size(); ++i)
            if (const uint32_t id = c.cell(r, i); id != kNoCell)
                drawValue(p, m, c, glyphs, pageGlyphs, i, id, y, m.rowHeight[r],
                          report.columns[i].alignment, m.flags(report, i));
        y += m.rowHeight[r];
    }
    pageGlyphs.draw(p);
    if (closing && c.anyTotal) {
        y += m.line * 0.3;
        p.drawLine(QPointF(0, y), QPointF(m.width, y));
        y += m.line * 0.2;
        p.setFont(m.bold);
        bool labelled = false;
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

int paintReport(const Report& report, QPainter& painter, QPagedPaintDevice& device) {
    Content c = collect(report);
    Metrics m = measure(report, c, device);
    std::vector<size_t> starts = pageStarts(m, c.anyTotal);
    Glyphs glyphs(m.body, device, painter);
    int pages = static_cast<int>(starts.size());
    for (int i = 0; i < pages; ++i) {
        if (i > 0) device.newPage();
        size_t first = starts[static_cast<size_t>(i)];
        size_t last = i + 1 < pages ? starts[static_cast<size_t>(i) + 1] : c.rowCount();
        drawPage(painter, report, m, c, glyphs, first, last, i + 1, pages, i + 1 == pages);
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

QString previewTitle(const Report& report) {
    const QString when = report.period.isEmpty()
                             ? report.date.toString(QStringLiteral("yyyy.MM.dd"))
                             : report.period;
    // A title that already names its period keeps it once.
    return report.title.contains(when) ? report.title : report.title + QStringLiteral(" – ") + when;
}

QPrintPreviewDialog* makePreview(const Report& report, QPrinter& printer, QWidget* parent) {
    setReportPageLayout(report, printer);
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    dialog->setWindowTitle(previewTitle(report));
    // The whole page at once is too small to read: the page's width fills the window, and the
    // window most of the screen.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        dialog->resize(std::min(room.width() * 9 / 10, 1100), room.height() * 9 / 10);
    }
    if (auto* fitWidth = dialog->findChild<QAction*>(QStringLiteral("fitWidthAction")))
        fitWidth->trigger();
    else if (auto* view = dialog->findChild<QPrintPreviewWidget*>())
        view->fitToWidth();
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
    // Painted into a temporary file, page by page, and copied over the target all or nothing,
    // so a long list is not held in memory and a failure never leaves half a PDF where an
    // earlier list stood.
    QTemporaryFile pdf(QDir::temp().filePath(QStringLiteral("wzelbor-XXXXXX.pdf")));
    if (!pdf.open()) return failed();
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setTitle(report.title);
        writer.setCreator(QStringLiteral("wzelbor"));
        setReportPageLayout(report, writer);
        QPainter painter;
        if (!painter.begin(&writer)) return failed();
        paintReport(report, painter, writer);
        if (!painter.end()) return failed();
    }
    if (pdf.isOpen() && !pdf.flush()) return failed();
    try {
        store::copyWholeFile(pdf.fileName().toStdString(), path.toStdString());
    } catch (const store::StoreError&) {
        return failed();
    }
    return true;
}

} // namespace wz::ui
