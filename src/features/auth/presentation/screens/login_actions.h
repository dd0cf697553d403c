// What the login screen asks of the rest of the program: sign in with the
// typed inputs, load, save and clear the remembered credentials, read the
// installer's defaults, and start the first synchronisation. The program
// passes ServiceLoginActions (the sign-in service behind it); tests pass a
// fake.
#pragma once

#include "core/i18n/installer_setup.h"
#include "core/session/app_session.h"
#include "core/session/saved_credentials.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <variant>

// The expected ways a sign-in fails; each has its own message.
enum class SignInFailure {
    invalidCredentials, // wrong e-mail, password or company code, or refused by the backend
    tooManyAttempts,    // the backend's rate limit
    accountNotOnDevice, // not on this device and the backend unreachable
};

using SignInResult = std::variant<AppSession, SignInFailure>;

// The credentials remembered from an earlier sign-in.
using RememberedLogin = SavedCredentials;

class LoginActions {
public:
    virtual ~LoginActions() = default;

    // Signs in: a session, or one of the expected failures. Any other
    // failure is thrown. The company code is absent for the operator.
    virtual QCoro::Task<SignInResult> signIn(std::optional<QString> companyCode, QString email,
                                             QString password) = 0;
    // The remembered credentials, or none.
    virtual QCoro::Task<std::optional<RememberedLogin>> loadRemembered() = 0;
    // Remember these credentials / forget the remembered ones; both run
    // without the screen waiting for them.
    virtual void remember(QString companyCode, QString email, QString password) = 0;
    virtual void forget() = 0;
    // The installer's defaults beside the executable, or none.
    virtual QCoro::Task<std::optional<InstallerSetup>> loadInstallerSetup() { return InstallerSetup::load(); }
    // The first synchronisation after a sign-in, started without waiting.
    virtual void startCloudSyncAfterSignIn(QString email, QString password, AppSession session) = 0;
};
