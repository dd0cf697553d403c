/*
 * Builds an article photo's local path from the sanitised code, cut to its maximum length, and the
 * save time, through safeLocalPath.
 */
#include "core/utils/article_photo_files.h"

#include "core/utils/safe_file_names.h"

QString articlePhotoLocalFile(const QString &documentsDir, const QString &articleCode, qint64 savedAtMs)
{
    const QString stem = QStringLiteral("art_%1_%2")
                             .arg(sanitisedCode(articleCode).left(kArticlePhotoCodeChars))
                             .arg(savedAtMs);
    return safeLocalPath(documentsDir, {}, stem, QStringLiteral("jpg"));
}
