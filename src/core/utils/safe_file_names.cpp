// Names and paths built from untrusted text.
#include "core/utils/safe_file_names.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Builds file names and paths by replacing or dropping characters instead of refusing the text.
// safeLocalPath() passes each segment and the stem through safeFileNameSegment(), which relies on
// sanitisedCode() and isWindowsDeviceName(), then adds a filtered extension.
constexpr qsizetype kMaxSegment = 120;
constexpr qsizetype kMaxExtension = 10;

bool isAsciiAlnum(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

} // namespace

QString sanitisedCode(const QString &code)
{
    QString out = code;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (!isAsciiAlnum(u) && u != '_' && u != '-') {
            c = QLatin1Char('_');
        }
    }
    return out;
}

bool isWindowsDeviceName(const QString &name)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts: "nul.tar.gz" is tested as "nul" and matches,
    // while "COM10" does not.
    return device.match(name.section(QLatin1Char('.'), 0, 0)).hasMatch();
}

QString safeFileNameSegment(const QString &text)
{
    // Replacement keeps the length, and the prefix below is added only to names of three or four
    // characters, so the limit of 120 still holds.
    QString segment = sanitisedCode(text.left(kMaxSegment));
    if (isWindowsDeviceName(segment)) {
        segment.prepend(QLatin1Char('_'));
    }
    return segment.isEmpty() ? QStringLiteral("_") : segment;
}

QString safeFileExtension(const QString &extension)
{
    QString out;
    for (const QChar c : extension) {
        if (isAsciiAlnum(c.unicode()) && out.size() < kMaxExtension) {
            out.append(c);
        }
    }
    return out.isEmpty() ? QStringLiteral("bin") : out;
}

bool isPathInsideFolder(const QString &path, const QString &folder)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    // The added "/" keeps "/data/ab" from counting as inside "/data/a".
    return target.startsWith(base + QLatin1Char('/')) && target.size() > base.size() + 1;
}

QString safeLocalPath(const QString &folder, const QStringList &segments, const QString &stem,
                      const QString &extension)
{
    QString path = QDir::cleanPath(folder);
    for (const QString &segment : segments) {
        path += QLatin1Char('/') + safeFileNameSegment(segment);
    }
    path += QLatin1Char('/') + safeFileNameSegment(stem);
    if (!extension.isEmpty()) {
        path += QLatin1Char('.') + safeFileExtension(extension);
    }
    // Q_ASSERT is compiled out of release builds; there the result rests on the segments holding
    // no "/" or ".".
    Q_ASSERT(isPathInsideFolder(path, folder));
    return path;
}
