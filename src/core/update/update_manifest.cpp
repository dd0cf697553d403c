// Parsing the update manifest.
#include "core/update/update_manifest.h"

#include "core/update/manifest_numbers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

// Returns an empty map when the notes are missing or of another kind, since toObject() then gives
// an empty object and the loop has nothing to visit.
QMap<QString, QString> readNotes(const QJsonValue &value)
{
    QMap<QString, QString> notes;
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (!text.isEmpty()) {
            notes.insert(QStringLiteral("it"), text);
        }
        return notes;
    }
    const QJsonObject byLanguage = value.toObject();
    for (auto it = byLanguage.begin(); it != byLanguage.end(); ++it) {
        if (!it.value().isString()) {
            continue;
        }
        const QString text = it.value().toString().trimmed();
        if (!text.isEmpty()) {
            notes.insert(it.key(), text);
        }
    }
    return notes;
}

} // namespace

std::optional<UpdateManifest> UpdateManifest::parse(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue build = object.value(QLatin1String("build"));
    // Only the kind is tested here: a build written as "12" in quotes gives none, while a number
    // outside the int range passes and makes manifestWholeNumber throw.
    if (!version.isString() || !build.isDouble()) {
        return std::nullopt;
    }
    UpdateManifest manifest;
    manifest.version = version.toString();
    manifest.build =
        manifestWholeNumber(build, "build", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    manifest.notes = readNotes(object.value(QLatin1String("notes")));
    // A missing or malformed file entry just leaves its platform empty and the manifest stays
    // usable, but a bad "size" in either entry throws and ends the whole parse.
    manifest.windows = UpdateFile::fromJson(object.value(QLatin1String("windows")));
    manifest.android = UpdateFile::fromJson(object.value(QLatin1String("android")));
    return manifest;
}

QString UpdateManifest::notesFor(const QString &languageCode) const
{
    // The first language present wins, and since readNotes drops blank texts, a parsed entry never
    // hides a later language behind an empty one. With notes only under "it", a request for "de"
    // misses "de" and "en" and returns the Italian text.
    for (const QString &code : {languageCode, QStringLiteral("en"), QStringLiteral("it")}) {
        const auto found = notes.constFind(code);
        if (found != notes.constEnd()) {
            return *found;
        }
    }
    return QString();
}
