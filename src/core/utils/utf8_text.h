// Strict UTF-8 decoding for bytes that must be text (decompressed paths and
// KML): malformed sequences are an error, not silently replaced. A leading
// byte-order mark is kept as U+FEFF, so text survives a round trip unchanged.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of the bytes, or nullopt when they are not valid UTF-8.
std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes);
