// KML text from files users pick and from the backend: the parser never
// throws or crashes, whatever the XML; the gzip form fails only with an
// exception.
#include "core/utils/kml_gzip_codec.h"
#include "core/utils/kml_parser.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const GeoPoint &point : parseKmlCoordinates(QString::fromUtf8(bytes))) {
        if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude)) {
            std::abort();
        }
    }
    try {
        parseKmlCoordinates(decompressKmlBytes(bytes));
    } catch (const std::exception &) {
    }
    return 0;
}
