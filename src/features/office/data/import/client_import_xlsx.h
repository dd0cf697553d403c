// The workbook side of the client import: a small reader of our own over
// minizip (the archive held in memory) and QXmlStreamReader. It reads the
// shared strings (rich-text runs joined), picks the worksheet with the most
// "<row" occurrences (sheet names, order and visibility play no part), and
// turns its rows into lists of cell texts placed by their references, with
// no value in the gaps. Numbers, booleans and dates stay their stored text.
//
// Bounds: each entry inflates to at most kMaxXlsxEntryBytes and all entries
// together to at most kMaxXlsxInflatedBytes (else corruptXlsx); encrypted
// entries are refused likewise. XML with a document type declaration, an
// undeclared entity, or malformed UTF-8 is a read error. A cell whose
// reference lies beyond column XFD or row 1,048,576 is ignored.
#pragma once

#include "features/office/domain/entities/client_import_mapping.h"

#include <QByteArray>
#include <QList>

inline constexpr qint64 kMaxXlsxEntryBytes = 32LL * 1024 * 1024;
inline constexpr qint64 kMaxXlsxInflatedBytes = 96LL * 1024 * 1024;
// The largest sheet: columns A to XFD, rows 1 to 1,048,576.
inline constexpr int kMaxXlsxColumns = 16384;
inline constexpr qint64 kMaxXlsxRowNumber = 1048576;

// The column index (from 0) of a cell reference such as "D7": its leading
// capital letters read as a base-26 number with A = 1, minus 1; the digits
// after them are the row number. None without letters, or beyond the
// largest sheet.
std::optional<int> xlsxColumnOfReference(const QString &reference);

// The rows of the chosen worksheet that hold a non-blank text, in document
// order. Throws ClientImportParseException (corruptXlsx, noSheet) and
// ClientImportReadError.
QList<ClientImportRow> parseXlsxBytes(const QByteArray &bytes);
