// The published legal documents (terms, privacy notice, ...): where each is
// found for a language, and opening one in the system's browser.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <stdexcept>

// A catalogue entry that does not have the expected members.
class LegalDocumentFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LegalDocument {
    QString code;
    QString version;
    // An address in which "{lang}" stands for a language code.
    QString urlTemplate;

    // Reads "code", "version" and "url_template" (texts) of a catalogue
    // entry; "requires_acceptance" may be absent or a flag and is not kept.
    // Throws LegalDocumentFormatError for a missing or wrongly typed member.
    static LegalDocument fromJson(const QJsonObject &map);

    // The template with every "{lang}" replaced by the code; invalid when the
    // result is no address.
    QUrl url(const QString &languageCode) const;
    // "<legalSiteBaseUrl>/<languageCode>/<code>/" on the public legal site
    // (build setting VANTORO_LEGAL_SITE_BASE_URL).
    static QUrl fallbackUrl(const QString &code, const QString &languageCode);

    bool operator==(const LegalDocument &) const = default;
};

// Opens a web address (http or https) in the system's browser through the
// UrlLauncher; answers whether that worked. Any other address, or a failure
// to open, prints "[Legal] apertura di <address> non riuscita: <error>" and
// answers false.
QCoro::Task<bool> openLegalDocument(QUrl address);
