// gzip of KML text.
#include "core/utils/kml_gzip_codec.h"

#include "core/utils/gzip_bytes.h"
#include "core/utils/utf8_text.h"

#include <stdexcept>

// Stores KML text as gzipped UTF-8 and restores it, with inflation capped at kMaxKmlBytes and
// invalid UTF-8 refused by an exception rather than replaced.
QByteArray compressKmlText(const QString &text)
{
    return compressBytesToGzip(text.toUtf8());
}

QString decompressKmlBytes(const QByteArray &bytes)
{
    const auto text = decodeUtf8Strictly(decompressGzipBytes(bytes, kMaxKmlBytes));
    if (!text) {
        throw std::runtime_error("KML: the decompressed bytes are not UTF-8 text");
    }
    return *text;
}
