// gzip payloads (compressed paths, KML, documents): inflation is bounded and
// never crashes; what inflates compresses and inflates back to the same; the
// Base64 path form fails only with an exception.
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/gzip_bytes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QByteArray inflated = decompressGzipBytes(bytes, 1 << 20);
        if (decompressGzipBytes(compressBytesToGzip(inflated), 1 << 20) != inflated) {
            std::abort();
        }
    } catch (const GzipError &) {
    }
    try {
        decompressBase64GzipGeoPath(QString::fromLatin1(bytes));
    } catch (const std::exception &) {
    }
    return 0;
}
