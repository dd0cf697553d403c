// The local files of article photos: "art_<code>_<milliseconds>.jpg" directly
// in the application documents directory, the code sanitised the way its
// object name in the file store is (written with writeFileAtomically).
#pragma once

#include "core/utils/atomic_file.h"

#include <QString>

// The longest part of a code kept in a local photo name.
inline constexpr int kArticlePhotoCodeChars = 100;

// documentsDir/art_<sanitised code>_<savedAtMs>.jpg; a new name for every
// save, so a photo being uploaded is never overwritten.
QString articlePhotoLocalFile(const QString &documentsDir, const QString &articleCode, qint64 savedAtMs);
