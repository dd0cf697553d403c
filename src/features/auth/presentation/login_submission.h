// The sign-in of one login screen, without its form: runs authenticate for
// what the screen submitted and, when it succeeds, sets the session,
// remembers or forgets the credentials and starts the first sync, neither
// of them waited for.
//
// One sign-in at a time per screen: a submission while one is running is
// ignored, whichever key or button sent it. Validating the form (missing
// e-mail, password or company code) and turning a result into a message
// stay with the screen.
#pragma once

#include "core/providers/provider_container.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class LoginSubmission {
public:
    struct Request {
        // Trimmed.
        QString email;
        // As typed.
        QString password;
        // Trimmed; not used for the operator's e-mail.
        QString companyCode;
        bool rememberCredentials = false;
    };

    enum class Result {
        // Another sign-in of this screen was still running.
        ignored,
        signedIn,
        invalidCredentials,
        tooManyAttempts,
        // The account is not on the device and the backend cannot be reached.
        accountNotOnDevice,
        // The screen went away before the answer came; nothing was changed.
        screenGone,
    };

    // The container must outlive the submissions' tasks.
    explicit LoginSubmission(ProviderContainer &container);
    // The screen goes away: a running submission changes nothing more.
    ~LoginSubmission();
    LoginSubmission(const LoginSubmission &) = delete;
    LoginSubmission &operator=(const LoginSubmission &) = delete;

    bool isBusy() const;
    // Called whenever busy changes (not after the screen went away).
    void setOnBusyChanged(std::function<void()> onBusyChanged);

    // Signs in. Failures other than the three sign-in refusals travel
    // through the task unchanged.
    QCoro::Task<Result> submit(Request request);

    struct State;

private:
    std::shared_ptr<State> m_state;
};
