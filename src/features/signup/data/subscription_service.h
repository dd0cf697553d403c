// The client of the company backend's operations outside the table sync:
// the sign-up function ("start", "confirm"), the public catalogue function
// (its legal documents) and the two sample-data procedures. Function calls
// fail only with SubscriptionError; the procedures let the backend client's
// own errors through.
#pragma once

#include "core/billing/subscription_error.h"
#include "features/signup/domain/trial_signup.h"

#include <QJsonObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

class BackendClient;

class SubscriptionService {
public:
    explicit SubscriptionService(std::shared_ptr<BackendClient> client);

    QCoro::Task<PublicCatalog> publicCatalog();
    QCoro::Task<SignupResult> startTrial(TrialSignup signup);
    QCoro::Task<SignupResult> confirmTrial(QString verificationId, QString code);
    // True only when the procedure answers the boolean true.
    QCoro::Task<bool> claimDemoSeeding();
    // {"clients": [...], "article_catalog_items": [...], "interventions": [...]},
    // or nullopt to forget the sample data.
    QCoro::Task<void> setDemoRows(std::optional<QJsonObject> rows);

private:
    // One function call: an answer object with a text "error" raises that
    // code; an error status raises the "error" text of its details (else
    // "server") with the status; anything else unusable raises "offline"
    // after the diagnostic line "[Abbonamento] <name> non raggiungibile: <error>".
    QCoro::Task<QJsonObject> _invoke(QString name, QJsonObject body);

    std::shared_ptr<BackendClient> m_client;
};
