// The CSV side of the client import: our own RFC 4180 reader with a field
// delimiter that is detected, not fixed. Quotes are '"', a doubled quote in
// a quoted field is one quote, a delimiter or line end inside quotes belongs
// to the field; lines end with CR LF, LF or CR; a line whose fields are all
// empty is dropped; every field stays text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct CsvDelimiter {
    QString delimiter;
    // Where the data starts: after the "sep=" line when there is one.
    qsizetype dataStart = 0;

    bool operator==(const CsvDelimiter &) const = default;
};

// A first line "sep=<delimiter>" names the delimiter (its trimmed text) and
// is not data. Otherwise each of ",", ";", tab and "|" that occurs in the
// text scores, over the first ten lines (blank lines skipped but counted),
// its occurrences plus 2 for each line where it occurs exactly as often as
// in the previous line where it occurred; the highest score wins, the
// earlier candidate on a tie, "," when none occurs.
CsvDelimiter detectCsvDelimiter(const QString &text);

// The rows of the text. Throws ClientImportReadError when the rows would
// hold more than kMaxImportCells fields.
QList<QStringList> parseCsvText(const QString &text);

// The rows of the bytes read as UTF-8 (malformed sequences replaced), one
// leading byte-order mark dropped.
QList<QStringList> parseCsvBytes(const QByteArray &bytes);
