// What the sign-up page asks of the rest of the program: the catalogue and
// the two sign-up actions of the company backend, the sign-in with the new
// company code and the first synchronisation after it, and the country
// picker. The program passes the actions over the backend services (made in
// app/, which sees the sign-in and the picker); tests pass a fake.
#pragma once

#include "core/country/country.h"
#include "core/session/app_session.h"
#include "features/signup/domain/trial_signup.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QQuickItem;

class SignupActions {
public:
    virtual ~SignupActions() = default;

    // The public catalogue; any failure is thrown.
    virtual QCoro::Task<PublicCatalog> publicCatalog() = 0;
    // The two sign-up actions; a refusal is thrown as SubscriptionError.
    virtual QCoro::Task<SignupResult> startTrial(TrialSignup signup) = 0;
    virtual QCoro::Task<SignupResult> confirmTrial(QString verificationId, QString code) = 0;
    // Signs the new administrator in; any failure is thrown.
    virtual QCoro::Task<AppSession> authenticate(QString companyCode, QString email, QString password) = 0;
    // The first synchronisation after the sign-in, started without waiting.
    virtual void startCloudSyncAfterSignIn(QString email, QString password, AppSession session) = 0;
    // The country picker over the window of `context`, the countries named
    // in `languageCode`; none when it was closed without a choice.
    virtual QCoro::Task<std::optional<Country>> chooseCountry(QQuickItem *context, QString languageCode) = 0;
};
