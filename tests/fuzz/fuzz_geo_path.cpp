// Path JSON as it comes from the backend or a damaged column: decoding never
// crashes, and what decodes writes back to text that decodes to the same.
#include "core/utils/geo_path_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<TimedGeoPoint> path;
    try {
        path = decodeGeoPath(text);
    } catch (const GeoPathFormatError &) {
        return 0;
    }
    if (decodeGeoPath(encodeGeoPath(path)) != path) {
        std::abort();
    }
    return 0;
}
