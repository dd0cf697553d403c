// The published update manifest "latest.json": the newest release's version
// text, its build number (what orders releases), its notes by language and
// the installers it carries. Its content is untrusted: the version is only
// shown (and sanitised before it names a file), numbers are range-checked.
#pragma once

#include "core/update/update_file.h"

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>

#include <optional>

struct UpdateManifest {
    // Shown to the user; never used unchanged in a path.
    QString version;
    qint64 build = 0;
    // Language code -> trimmed, non-blank text.
    QMap<QString, QString> notes;
    std::optional<UpdateFile> windows;
    std::optional<UpdateFile> android;

    // The manifest in text, or none when it is no JSON object with a
    // "version" text and a "build" number. "notes" may be an object of
    // language code to text or a single text (kept under "it"); entries that
    // are no text or blank are dropped. A build number outside the range of
    // an int, or a file's unusable "size", throws UpdateManifestError.
    static std::optional<UpdateManifest> parse(const QByteArray &text);

    // The notes in languageCode, else in English, else in Italian, else "".
    QString notesFor(const QString &languageCode) const;

    friend bool operator==(const UpdateManifest &, const UpdateManifest &) = default;
};

Q_DECLARE_METATYPE(UpdateManifest)
