// The bytes of an image that settings and rows store either inline, as a data
// address ("data:image/png;base64,..."), or as the path of a local file (the
// company logo, certification images, signatures).
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The image's bytes, or none when there is no source, the data address has no
// "," or no valid base64 after it, the file is missing or unreadable, or the
// bytes would exceed kMaxImageBytes. A path is read as given and only as
// given: it must be absolute and name a regular file itself, not a link to
// one elsewhere.
std::optional<QByteArray> decodeLocalImageBytes(const std::optional<QString> &source);
