/*
 * Builds the month calendar of interventions in two steps: monthCells() places them on the days of
 * the grid, and cellsForView() turns those days into maps for QML. The other functions fit chips
 * into a cell, chipsShown() deciding how many and narrowChipText() breaking a client's name into
 * lines. The grid start comes from DatePickerModel, so both calendars begin their weeks alike.
 */
#include "shared/widgets/month_grid.h"

#include "core/theme/app_colors.h"
#include "shared/widgets/date_picker_model.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVariantMap>

#include <algorithm>

namespace month_grid {

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

QDate gridStart(QDate month)
{
    return DatePickerModel::gridStart(firstOfMonth(month));
}

// An exclusive end: local midnight after the last cell, so that anything scheduled during the last
// day still lies before it.
QDateTime gridEnd(QDate month)
{
    return gridStart(month).addDays(kGridDays).startOfDay();
}

QList<DayCell> monthCells(QDate month, QDate today, const QList<Intervention> &interventions)
{
    const QDate first = firstOfMonth(month);
    const QDate start = gridStart(first);
    QList<DayCell> cells;
    cells.reserve(kGridDays);
    for (int k = 0; k < kGridDays; ++k) {
        const QDate date = start.addDays(k);
        // Comparing month numbers without the year is enough as long as the grid stays much
        // shorter than a year.
        cells.append({.date = date, .inMonth = date.month() == first.month(), .isToday = date == today});
    }
    for (const Intervention &intervention : interventions) {
        // An intervention without a time has no day to go on. The sort below also dereferences
        // scheduledAt unchecked and relies on this skip.
        if (!intervention.scheduledAt) {
            continue;
        }
        // The day is the local one: 23:30 UTC on 14 March belongs to 15 March in a zone one hour
        // ahead. Index 0 is the first cell, and days before or after the grid are dropped.
        const qint64 index = start.daysTo(intervention.scheduledAt->toLocalTime().date());
        if (index < 0 || index >= kGridDays) {
            continue;
        }
        cells[static_cast<int>(index)].interventions.append(intervention);
    }
    for (DayCell &cell : cells) {
        // Stable, so interventions at the same time keep the order in which they were passed in.
        std::stable_sort(
            cell.interventions.begin(), cell.interventions.end(),
            [](const Intervention &a, const Intervention &b) { return *a.scheduledAt < *b.scheduledAt; });
    }
    return cells;
}

QString chipText(const AppDates &dates, const Intervention &intervention)
{
    if (!intervention.scheduledAt) {
        return intervention.clientName;
    }
    return dates.time(*intervention.scheduledAt) + QLatin1Char(' ') + intervention.clientName;
}

bool isNarrowCell(qreal cellWidth)
{
    return cellWidth < kNarrowCellWidth;
}

int chipsShown(qreal cellWidth, qreal room, qreal chipStep, qreal moreHeight, int count)
{
    if (isNarrowCell(cellWidth)) {
        return std::min(count, kNarrowChipLimit);
    }
    int shown = std::min(count, kChipLimit);
    // The "more" line takes room only while something is hidden. Starting from three of three
    // chips with a step of 20, a "more" height of 14 and room for 50: three need 60, two need 40 +
    // 14 = 54, so one is shown. A non-empty cell keeps one chip even if that does not fit.
    while (shown > 1 && shown * chipStep + (count > shown ? moreHeight : 0) > room) {
        --shown;
    }
    return shown;
}

namespace {

// The width of `text` on one line of a Qt Quick text of `font`, which lays
// out with the font's design metrics.
qreal advance(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? line.naturalTextWidth() : 0;
}

// `text` as it fits `width`: whole, or its longest start (whole characters,
// trailing blanks dropped) with an ellipsis; the ellipsis alone when not
// even one character fits with it.
QString elided(const QString &text, const QFont &font, qreal width)
{
    if (advance(text, font) <= width) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    graphemes.toEnd();
    // Starting from the end, the first boundary found already drops one character. Stepping by
    // grapheme keeps an accent or a surrogate pair from being cut apart.
    for (qsizetype end = graphemes.toPreviousBoundary(); end > 0; end = graphemes.toPreviousBoundary()) {
        const QString shown = text.left(end).trimmed() + ellipsis;
        if (advance(shown, font) <= width) {
            return shown;
        }
    }
    return ellipsis;
}

} // namespace

// Fills lines greedily with whole words, as many as fit the width, and joins them with line
// breaks; a blank name gives an empty text.
QString narrowChipText(const QString &client, const QFont &font, qreal width, qreal height)
{
    const qreal lineHeight = QFontMetricsF(font).height();
    // Only whole lines count: a height of 45 at a line height of 14 gives 3, before the cap. The
    // minimum of one guarantees that the loop reaches its last-line branch.
    const int maxLines =
        std::clamp(lineHeight > 0 ? static_cast<int>(height / lineHeight) : 1, 1, kNarrowChipLines);
    const QStringList words = client.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    qsizetype next = 0;
    while (next < words.size()) {
        if (lines.size() == maxLines - 1) {
            // The last line takes what is left.
            lines.append(elided(words.mid(next).join(QLatin1Char(' ')), font, width));
            break;
        }
        // The first word is taken without measuring, so each pass moves on even when that word is
        // wider than the cell; elided() then shortens it.
        QString line = words[next++];
        while (next < words.size() && advance(line + QLatin1Char(' ') + words[next], font) <= width) {
            line += QLatin1Char(' ') + words[next++];
        }
        lines.append(elided(line, font, width));
    }
    return lines.join(QLatin1Char('\n'));
}

QVariantList cellsForView(const QList<DayCell> &cells, const AppDates &dates,
                          const std::function<QString(int hidden)> &moreText)
{
    QVariantList result;
    for (const DayCell &cell : cells) {
        QVariantList chips;
        // Only the chips that could be shown are sent, while count below still covers all
        // interventions of the day.
        for (qsizetype i = 0; i < std::min<qsizetype>(cell.interventions.size(), kChipLimit); ++i) {
            const Intervention &intervention = cell.interventions[i];
            chips.append(
                QVariantMap{{QStringLiteral("id"), intervention.id},
                            {QStringLiteral("text"), chipText(dates, intervention)},
                            {QStringLiteral("time"),
                             intervention.scheduledAt ? dates.time(*intervention.scheduledAt) : QString()},
                            {QStringLiteral("client"), intervention.clientName},
                            {QStringLiteral("color"), approvalStatusColor(intervention.approvalStatus)}});
        }
        const int count = static_cast<int>(cell.interventions.size());
        const int hidden = count - kChipLimit;
        const int narrowHidden = count - kNarrowChipLimit;
        QStringList moreTexts;
        // The index is the number of chips shown, so the view can look up the text for what
        // chipsShown() returns in a wide cell. With 5 interventions, entry 2 speaks of 3 hidden;
        // an entry that hides nothing is empty.
        for (int shown = 0; shown <= kChipLimit; ++shown) {
            moreTexts.append(count > shown ? moreText(count - shown) : QString());
        }
        result.append(QVariantMap{
            {QStringLiteral("date"), cell.date.toString(Qt::ISODate)},
            {QStringLiteral("day"), cell.date.day()},
            {QStringLiteral("inMonth"), cell.inMonth},
            {QStringLiteral("isToday"), cell.isToday},
            {QStringLiteral("count"), count},
            {QStringLiteral("chips"), chips},
            {QStringLiteral("moreText"), hidden > 0 ? moreText(hidden) : QString()},
            {QStringLiteral("narrowMoreText"), narrowHidden > 0 ? moreText(narrowHidden) : QString()},
            {QStringLiteral("moreTexts"), moreTexts}});
    }
    return result;
}

QColor approvalStatusColor(ReportApprovalStatus status)
{
    switch (status) {
    case ReportApprovalStatus::pendingApproval:
        return QColor::fromRgb(AppColors::accentOrange);
    case ReportApprovalStatus::approved:
        return QColor::fromRgb(0xFF2FBF71);
    case ReportApprovalStatus::notSubmitted:
        // Leaves the switch for the navy below, which a value outside the enumerators would get
        // too.
        break;
    }
    return QColor::fromRgb(AppColors::navy);
}

} // namespace month_grid
