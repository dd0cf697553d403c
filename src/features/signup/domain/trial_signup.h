// What the company sign-up sends and answers, and what the public catalogue
// gives.
#pragma once

#include "core/legal/legal_document.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The sign-up request, as the form fills it.
struct TrialSignup {
    QString companyName;
    QString vatNumber;
    QString country; // ISO 3166-1 alpha-2
    QString email;
    QString password; // as typed
    bool demoData = false;
    QString language; // code of one of the nine languages
    bool legalAccepted = false;
    bool clausesApproved = false;
    QMap<QString, QString> legalVersions; // document code -> version

    // {"companyName", "vatNumber", "country", "email", "password",
    // "demoData", "language", "legalAccepted", "clausesApproved",
    // "legalVersions"}.
    QJsonObject toJson() const;
};

enum class SignupStep {
    verify,  // a code sent by e-mail must be confirmed
    created, // the company exists
};

// The answer of both sign-up actions.
struct SignupResult {
    SignupStep step = SignupStep::created;
    std::optional<QString> verificationId;
    std::optional<QString> companyCode;

    // "status" "verify" gives verify, anything else created;
    // "verificationId" and "companyCode" as texts when present.
    static SignupResult fromJson(const QJsonObject &json);
};

// The public catalogue, read for its legal documents.
struct PublicCatalog {
    QList<LegalDocument> legal;

    // The "legal" member (absent or null: none), each entry read by
    // LegalDocument::fromJson; an entry that cannot be read fails the whole
    // catalogue (LegalDocumentFormatError).
    static PublicCatalog fromJson(const QJsonObject &json);
};
