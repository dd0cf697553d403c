// The local files of article photos: "art_<code>_<milliseconds>.jpg" directly
// in the application documents directory, the code sanitised the way its
// object name in the file store is, and the atomic write of such a file.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The longest part of a code kept in a local photo name.
inline constexpr int kArticlePhotoCodeChars = 100;

// documentsDir/art_<sanitised code>_<savedAtMs>.jpg; a new name for every
// save, so a photo being uploaded is never overwritten.
QString articlePhotoLocalFile(const QString &documentsDir, const QString &articleCode, qint64 savedAtMs);

// Writes bytes to path on a worker thread through a temporary file that
// replaces the target only once complete and flushed; the folder is created
// when missing. Throws std::runtime_error (and leaves nothing behind) when
// the file cannot be written.
QCoro::Task<void> writeFileAtomically(QString path, QByteArray bytes);
