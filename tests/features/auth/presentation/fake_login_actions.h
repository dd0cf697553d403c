// LoginActions for tests: answers from fields the test sets, records every
// call, and can hold the sign-in or the prefill until the test releases it.
#pragma once

#include "features/auth/presentation/screens/login_actions.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

// A session of a role and company, the rest left empty.
inline AppSession sessionOf(AppRole role, const QString &companyCode)
{
    AppSession session;
    session.role = role;
    session.companyCode = companyCode;
    return session;
}

class FakeLoginActions : public QObject, public LoginActions {
    Q_OBJECT

public:
    struct SignInCall {
        std::optional<QString> companyCode;
        QString email;
        QString password;
    };

    // Answers.
    std::optional<RememberedLogin> remembered;
    std::optional<InstallerSetup> setup;
    SignInResult nextResult = sessionOf(AppRole::office, QStringLiteral("ACME"));
    // Thrown by the sign-in instead of an answer when set.
    std::optional<QString> unexpectedError;
    bool holdSignIn = false;
    bool holdPrefill = false;

    // Calls.
    QList<SignInCall> signIns;
    QList<QStringList> remembers; // {companyCode, email, password}
    int forgets = 0;
    QList<AppSession> syncsStarted;
    int installerSetupReads = 0;

    void release() { emit released(); }

    QCoro::Task<SignInResult> signIn(std::optional<QString> companyCode, QString email,
                                     QString password) override
    {
        signIns.append({companyCode, email, password});
        if (holdSignIn) {
            co_await qCoro(this, &FakeLoginActions::released);
        }
        if (unexpectedError) {
            throw std::runtime_error(unexpectedError->toStdString());
        }
        // A copy: QCoro moves from what co_return names.
        SignInResult result = nextResult;
        co_return result;
    }
    QCoro::Task<std::optional<RememberedLogin>> loadRemembered() override
    {
        if (holdPrefill) {
            co_await qCoro(this, &FakeLoginActions::released);
        }
        std::optional<RememberedLogin> result = remembered;
        co_return result;
    }
    void remember(QString companyCode, QString email, QString password) override
    {
        remembers.append({companyCode, email, password});
    }
    void forget() override { ++forgets; }
    QCoro::Task<std::optional<InstallerSetup>> loadInstallerSetup() override
    {
        ++installerSetupReads;
        std::optional<InstallerSetup> result = setup;
        co_return result;
    }
    void startCloudSyncAfterSignIn(QString, QString, AppSession session) override
    {
        syncsStarted.append(session);
    }

signals:
    void released();
};
