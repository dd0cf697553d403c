// Strict whole numbers of the update manifest.
#include "core/update/manifest_numbers.h"

#include "core/update/update_file.h"

#include <cmath>

qint64 manifestWholeNumber(const QJsonValue &value, const char *field, qint64 min, qint64 max)
{
    if (!value.isDouble()) {
        throw UpdateManifestError(std::string("\"") + field + "\" is no number");
    }
    const double number = std::trunc(value.toDouble());
    // The comparison happens in double: min and max are exact there (|x| <= 2^53).
    if (!std::isfinite(number) || number < double(min) || number > double(max)) {
        throw UpdateManifestError(std::string("\"") + field + "\" is out of range");
    }
    return qint64(number);
}
