// Decoding inline images and reading local image files, bounded.
#include "core/utils/local_image_bytes.h"

#include "core/utils/image_limits.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::optional<QByteArray> decodeDataAddress(const QString &source)
{
    const qsizetype comma = source.indexOf(QLatin1Char(','));
    if (comma < 0) {
        return std::nullopt;
    }
    const QStringView payload = QStringView(source).mid(comma + 1);
    // Four base64 characters carry three bytes; a longer text cannot decode
    // to an image within the limit.
    if (payload.size() > (kMaxImageBytes + 2) / 3 * 4) {
        return std::nullopt;
    }
    const QByteArray encoded = payload.toLatin1();
    for (const auto encoding : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        auto decoded =
            QByteArray::fromBase64Encoding(encoded, encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            if (decoded.decoded.size() > kMaxImageBytes) {
                return std::nullopt;
            }
            return *std::move(decoded);
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> readImageFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isRelative() || info.isSymLink() || !info.isFile() || info.size() > kMaxImageBytes) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(kMaxImageBytes + 1);
    if (bytes.size() > kMaxImageBytes || file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

std::optional<QByteArray> decodeLocalImageBytes(const std::optional<QString> &source)
{
    if (!source || source->isEmpty()) {
        return std::nullopt;
    }
    if (source->startsWith(QLatin1String("data:"))) {
        return decodeDataAddress(*source);
    }
    return readImageFile(*source);
}
