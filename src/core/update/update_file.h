// One downloadable file of an update manifest: its name relative to the
// update site, its SHA-256 digest and, optionally, its size in bytes.
#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

// A manifest field of the right kind but an unusable value (a size or build
// number that is negative, not finite or out of range, a size that is no
// number). The caller of the parse logs it as a failed check.
class UpdateManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct UpdateFile {
    QString file;
    // Lower-case hexadecimal, as read (compared in lower case).
    QString sha256;
    std::optional<qint64> size;

    // The file described by a JSON object, or none when value is no object,
    // has no non-empty "file" text or no "sha256" text. A "size" that is
    // present but no finite number from 0 to 2^53 throws UpdateManifestError.
    static std::optional<UpdateFile> fromJson(const QJsonValue &value);

    friend bool operator==(const UpdateFile &, const UpdateFile &) = default;
};
