// SignupActions for tests: answers from fields the test sets (or a refusal
// with a code), records every call, and can hold a request until the test
// releases it.
#pragma once

#include "core/billing/subscription_error.h"
#include "core/country/countries.h"
#include "features/signup/presentation/screens/signup_actions.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

// Answers the sign-up page from fields a test sets, so its flow runs without a network. A start,
// confirm or sign-in is recorded first, then waits for the released signal if holdRequests is set,
// and only then returns its answer or throws. Start and confirm share one path, so a refusal hits
// whichever of them gets there first. The catalogue and the country picker answer at once, even
// while requests are held.
class FakeSignupActions : public QObject, public SignupActions {
    Q_OBJECT

public:
    // Answers.
    std::optional<PublicCatalog> catalog; // none: the catalogue call fails
    SignupResult startAnswer{SignupStep::verify, QStringLiteral("ver-1"), std::nullopt};
    SignupResult confirmAnswer{SignupStep::created, std::nullopt, QStringLiteral("ACME42")};
    // A refusal of the next start or confirm (taken once).
    std::optional<QString> refusal;
    std::optional<AppSession> session; // none: the sign-in fails
    std::optional<Country> chosenCountry;
    bool holdRequests = false;

    // Calls.
    int catalogLoads = 0;
    QList<TrialSignup> starts;
    QList<QStringList> confirms; // {verificationId, code}
    QList<QStringList> signIns;  // {companyCode, email, password}
    QList<AppSession> syncsStarted;
    QStringList countryPickerLanguages;

    // Wakes the requests waiting at this moment. An emission with nobody waiting is lost, so call
    // it after the request has begun. holdRequests stays as it was, so the next request waits
    // again.
    void release() { emit released(); }

    QCoro::Task<PublicCatalog> publicCatalog() override
    {
        ++catalogLoads;
        if (!catalog) {
            throw SubscriptionError(QStringLiteral("offline"));
        }
        PublicCatalog result = *catalog;
        co_return result;
    }
    QCoro::Task<SignupResult> startTrial(TrialSignup signup) override
    {
        starts.append(signup);
        QCoro::Task<SignupResult> answering = answer(startAnswer);
        co_return co_await std::move(answering);
    }
    QCoro::Task<SignupResult> confirmTrial(QString verificationId, QString code) override
    {
        confirms.append({verificationId, code});
        QCoro::Task<SignupResult> answering = answer(confirmAnswer);
        co_return co_await std::move(answering);
    }
    QCoro::Task<AppSession> authenticate(QString companyCode, QString email, QString password) override
    {
        signIns.append({companyCode, email, password});
        if (holdRequests) {
            co_await qCoro(this, &FakeSignupActions::released);
        }
        // Read after the wait, so a test can still change the session while the sign-in is held.
        if (!session) {
            throw std::runtime_error("sign-in refused");
        }
        AppSession result = *session;
        co_return result;
    }
    void startCloudSyncAfterSignIn(QString, QString, AppSession started) override
    {
        syncsStarted.append(started);
    }
    QCoro::Task<std::optional<Country>> chooseCountry(QQuickItem *, QString languageCode) override
    {
        countryPickerLanguages.append(languageCode);
        std::optional<Country> result = chosenCountry;
        co_return result;
    }

signals:
    void released();

private:
    // The answer is passed by value: changing startAnswer or confirmAnswer during a hold does not
    // affect the request already waiting.
    QCoro::Task<SignupResult> answer(SignupResult given)
    {
        if (holdRequests) {
            co_await qCoro(this, &FakeSignupActions::released);
        }
        if (refusal) {
            // Copied before the reset, which destroys the stored string that the exception still
            // needs.
            const QString code = *refusal;
            refusal.reset();
            throw SubscriptionError(code, 400);
        }
        co_return given;
    }
};
