// Whole numbers of the update manifest: JSON numbers truncated towards zero,
// refused when they are no number, not finite or outside their range (a
// hostile manifest must not overflow the integer it is stored in).
#pragma once

#include <QJsonValue>

#include <limits>

// The largest size a manifest may give: every whole number up to it is exact
// in a JSON double.
inline constexpr qint64 kMaxManifestSize = qint64(1) << 53;

// The truncated number, or UpdateManifestError naming the field.
qint64 manifestWholeNumber(const QJsonValue &value, const char *field, qint64 min, qint64 max);
