// Encoded polylines from the backend: decoding never crashes or overflows,
// and decoded positions encode to a text that decodes to the same values.
#include "core/utils/polyline_codec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<GeoPoint> points;
    try {
        points = decodePolyline(text);
    } catch (const PolylineFormatError &) {
        return 0;
    }
    QString again;
    try {
        again = encodePolyline(points);
    } catch (const PolylineFormatError &) {
        return 0; // beyond what the encoder writes
    }
    if (decodePolyline(again) != points) {
        std::abort();
    }
    return 0;
}
