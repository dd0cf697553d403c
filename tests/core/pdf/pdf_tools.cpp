/*
 * Feeds PDF bytes to external command-line tools and turns what they print into values a test can
 * compare. The text, page, font, image and rendering helpers all go through run(), which writes
 * the bytes to a temporary file and starts the tool; they differ in their arguments and in how
 * they parse the output. A failed run records a test failure and yields an empty string, so the
 * parsers then return empty or zero results and the test carries on. The cross-reference check
 * needs no tool and reads the bytes directly.
 */
#include "pdf_tools.h"

#include "core/pdf/intervention_report_pdf.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

QByteArray buildReport(InterventionReportInput input)
{
    return awaitTask(buildInterventionReportPdf(std::move(input)));
}

namespace pdftools {

QString run(const QString &tool, const QStringList &arguments, const QByteArray &pdf,
            const QStringList &trailing)
{
    // The folder is deleted when this function returns, so a tool that writes files must be given
    // an output path outside it, as renderPage does.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        // The fatal gtest macros work only in functions returning void, so the failure is recorded
        // here and the caller gets an empty string.
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return {};
    }
    // Closing flushes the buffered bytes to disk before the tool opens the file.
    file.close();
    QProcess process;
    // The document goes between the two argument lists, as in "pdftotext -enc UTF-8 document.pdf
    // -".
    process.start(tool, QStringList(arguments) << path << trailing);
    // Waits up to 60 seconds; the wait also fails if the tool could not be started. The exit
    // status is tested before the code, because the code means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pageTexts(const QByteArray &pdf)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8")},
                            pdf, {QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so two pages split into "A", "B" and an empty
    // piece. Only that last piece is dropped, so a blank final page still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

QString text(const QByteArray &pdf)
{
    return pageTexts(pdf).join(QLatin1Char('\n'));
}

QString drawnText(const QByteArray &pdf)
{
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf,
               {QStringLiteral("-")});
}

namespace {

QString infoLine(const QByteArray &pdf, const QString &field)
{
    for (const QString &line : run(QStringLiteral("pdfinfo"), {}, pdf).split(QLatin1Char('\n'))) {
        // The colon makes the whole field name match. "Pages:   3" yields "3", and a missing field
        // yields an empty string, which pageCount turns into 0.
        if (line.startsWith(field + QLatin1Char(':'))) {
            return line.mid(field.size() + 1).trimmed();
        }
    }
    return {};
}

// The lines of a table printed by a poppler tool, below its dashed rule.
QStringList tableRows(const QString &output)
{
    QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Drops the column headings above the rule. Without a rule everything is dropped and the
    // result is empty.
    while (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("---"))) {
        lines.removeFirst();
    }
    if (!lines.isEmpty()) {
        lines.removeFirst();
    }
    return lines;
}

} // namespace

QString pageSize(const QByteArray &pdf)
{
    return infoLine(pdf, QStringLiteral("Page size"));
}

int pageCount(const QByteArray &pdf)
{
    return infoLine(pdf, QStringLiteral("Pages")).toInt();
}

QList<Font> fonts(const QByteArray &pdf)
{
    QList<Font> out;
    for (const QString &line : tableRows(run(QStringLiteral("pdffonts"), {}, pdf))) {
        // name type encoding emb sub uni object ID
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        if (cells.size() < 7) {
            continue;
        }
        // Columns are counted from the end because a font type may contain a space. "X CID
        // TrueType Identity-H yes yes yes 8 0" has 9 cells, so embedded is cell 4 and subset is
        // cell 5.
        const int n = int(cells.size());
        out.append(
            Font{cells.first(), cells[n - 5] == QLatin1String("yes"), cells[n - 4] == QLatin1String("yes")});
    }
    return out;
}

QList<Image> images(const QByteArray &pdf)
{
    QList<Image> out;
    for (const QString &line : tableRows(run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf))) {
        // page num type width height ...
        const QStringList cells = line.simplified().split(QLatin1Char(' '));
        // A soft mask is listed as a row of its own, so counting it would report a transparent
        // image twice.
        if (cells.size() < 5 || cells[2] == QLatin1String("smask")) {
            continue;
        }
        out.append(Image{cells[0].toInt(), cells[3].toInt(), cells[4].toInt()});
    }
    return out;
}

bool crossReferencesHold(const QByteArray &pdf)
{
    // The 9 skips the word "startxref" itself. The last occurrence is used because a reader starts
    // from the end of the file.
    const qsizetype xref =
        pdf.mid(pdf.lastIndexOf("startxref") + 9).trimmed().split('\n').first().toLongLong();
    const QList<QByteArray> table = pdf.mid(xref).split('\n');
    if (!table.value(0).startsWith("xref")) {
        return false;
    }
    const int count = table.value(1).split(' ').value(1).toInt();
    for (int i = 1; i < count; ++i) {
        const qsizetype offset = table.value(2 + i).left(10).toLongLong();
        if (!pdf.mid(offset).startsWith(QByteArray::number(i) + " 0 obj")) {
            return false;
        }
    }
    // A table holding only entry 0 would pass the loop without a single check, so it is rejected
    // here.
    return count > 1;
}

QString keep(const QByteArray &pdf, const QString &name)
{
    const QString folder = QDir::current().filePath(QStringLiteral("report_pdf_pages"));
    QDir().mkpath(folder);
    const QString base = folder + QLatin1Char('/') + name;
    QFile file(base + QStringLiteral(".pdf"));
    // Keeping the file is best effort: the path is returned even if it cannot be opened. It has no
    // extension, so it can serve as the output base of renderPage.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(pdf);
    }
    return base;
}

QString renderPage(const QByteArray &pdf, int page, int dpi, const QString &outputBase)
{
    // The first and last page are the same, so one page is drawn. With -singlefile the tool adds
    // no page number to the name, which is what makes the returned path right.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
         QString::number(page), QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile")},
        pdf, {outputBase});
    return outputBase + QStringLiteral(".png");
}

} // namespace pdftools
