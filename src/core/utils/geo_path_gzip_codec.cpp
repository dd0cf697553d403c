// Base64 of gzip of the path JSON.
#include "core/utils/geo_path_gzip_codec.h"

#include "core/utils/geo_path_codec.h"
#include "core/utils/gzip_bytes.h"
#include "core/utils/utf8_text.h"

// Chains path JSON, UTF-8, gzip and Base64 in one direction and undoes them in reverse order in
// the other, so a failure at any stage throws and no partial path is returned.
QString compressGeoPathToBase64Gzip(const QList<TimedGeoPoint> &path)
{
    return QString::fromLatin1(compressBytesToGzip(encodeGeoPath(path).toUtf8()).toBase64());
}

QList<TimedGeoPoint> decompressBase64GzipGeoPath(const QString &text)
{
    // Empty text decodes without error to zero bytes, hence the separate isEmpty test below.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into "?", which Base64 refuses.
    if (!decoded || text.isEmpty()) {
        throw GeoPathFormatError("compressed path: not Base64");
    }
    const auto json = decodeUtf8Strictly(decompressGzipBytes(*decoded, kMaxGeoPathJsonBytes));
    if (!json) {
        throw GeoPathFormatError("compressed path: not UTF-8 text");
    }
    return decodeGeoPath(*json);
}
