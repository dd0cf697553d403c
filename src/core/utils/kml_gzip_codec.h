// KML text as the file store and the campaign cache keep it: one gzip member
// of its UTF-8 bytes (named ".kmz", but not a ZIP archive).
#pragma once

#include <QByteArray>
#include <QString>

// Ceiling of the KML text a compressed route may inflate to.
inline constexpr qint64 kMaxKmlBytes = 64LL * 1024 * 1024;

QByteArray compressKmlText(const QString &text);
// Throws GzipError on bytes that are not a gzip stream, are damaged or
// inflate past kMaxKmlBytes, and std::runtime_error on text that is not
// UTF-8.
QString decompressKmlBytes(const QByteArray &bytes);
