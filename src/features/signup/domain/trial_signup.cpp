// Sign-up request and answers.
#include "features/signup/domain/trial_signup.h"

#include <QJsonArray>

QJsonObject TrialSignup::toJson() const
{
    // The versions stay an object of their own under "legalVersions", while the other fields are
    // top-level members that startTrial copies one by one.
    QJsonObject versions;
    for (auto it = legalVersions.begin(); it != legalVersions.end(); ++it) {
        versions.insert(it.key(), it.value());
    }
    return QJsonObject{{"companyName", companyName},
                       {"vatNumber", vatNumber},
                       {"country", country},
                       {"email", email},
                       {"password", password},
                       {"demoData", demoData},
                       {"language", language},
                       {"legalAccepted", legalAccepted},
                       {"clausesApproved", clausesApproved},
                       {"legalVersions", versions}};
}

SignupResult SignupResult::fromJson(const QJsonObject &json)
{
    SignupResult result;
    // Only the exact text "verify" asks for the code step; another status, or none, counts as
    // created.
    result.step = json.value(QLatin1String("status")) == QJsonValue(QStringLiteral("verify"))
                      ? SignupStep::verify
                      : SignupStep::created;
    // A missing or non-text id leaves the member at its default instead of failing; the company
    // code below is treated the same way.
    if (json.value(QLatin1String("verificationId")).isString()) {
        result.verificationId = json.value(QLatin1String("verificationId")).toString();
    }
    if (json.value(QLatin1String("companyCode")).isString()) {
        result.companyCode = json.value(QLatin1String("companyCode")).toString();
    }
    return result;
}

PublicCatalog PublicCatalog::fromJson(const QJsonObject &json)
{
    PublicCatalog catalog;
    const QJsonValue legal = json.value(QLatin1String("legal"));
    // No list at all is accepted as a catalogue without documents, whereas a "legal" member of
    // another type is an error.
    if (legal.isUndefined() || legal.isNull()) {
        return catalog;
    }
    if (!legal.isArray()) {
        throw LegalDocumentFormatError("the catalogue's \"legal\" member is no list");
    }
    // One bad entry rejects the whole catalogue: with a number as the second of three entries, the
    // first document is discarded along with the local result.
    for (const QJsonValue &entry : legal.toArray()) {
        if (!entry.isObject()) {
            throw LegalDocumentFormatError("a legal document of the catalogue is no object");
        }
        catalog.legal.append(LegalDocument::fromJson(entry.toObject()));
    }
    return catalog;
}
