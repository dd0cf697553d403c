// Reading a file object of the update manifest.
#include "core/update/update_file.h"

#include "core/update/manifest_numbers.h"

#include <QJsonObject>

// An absent key also ends up here as none, because QJsonObject::value then gives an undefined
// value, which is no object.
std::optional<UpdateFile> UpdateFile::fromJson(const QJsonValue &value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    const QJsonValue file = object.value(QLatin1String("file"));
    const QJsonValue sha256 = object.value(QLatin1String("sha256"));
    if (!file.isString() || file.toString().isEmpty() || !sha256.isString()) {
        return std::nullopt;
    }
    UpdateFile result;
    result.file = file.toString();
    result.sha256 = sha256.toString();
    const QJsonValue size = object.value(QLatin1String("size"));
    // Absent and null both leave the size unset. A value of another kind, such as the text "12",
    // goes on to the number check and throws.
    if (!size.isUndefined() && !size.isNull()) {
        result.size = manifestWholeNumber(size, "size", 0, kMaxManifestSize);
    }
    return result;
}
