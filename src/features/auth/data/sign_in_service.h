// The sign-in service: turns an e-mail, a password and (for the company
// roles) a company code into the session of one of the four roles, or
// refuses with one of the three sign-in exceptions.
//
// Local first: an account whose row is on the device and whose password
// matches there signs in without any network access. Only when no local
// account matches does it ask the backend to verify the credentials
// (provision-user); after the backend's yes it pulls the company's data and
// looks again. On the way it replaces legacy plain-text passwords by hashes
// and pushes the changed rows. Password hashing and verification run on a
// worker thread, never on the UI thread.
//
// Not here: the login form and what happens after a sign-in (session,
// remembered credentials, first sync: the login page's view model,
// service_login_actions.h, cloud_sync_after_sign_in.h).
#pragma once

#include "core/session/app_session.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class CloudSyncService;

// companyCode may be absent (the login screen passes none for the
// operator); email and password are the typed values. Raises
// InvalidCredentialsException, TooManyLoginAttemptsException or
// CloudVerificationUnavailableException (sign_in_exceptions.h); failures of
// the local database reach the caller unchanged. Backend failures never
// raise: they are outcomes of the verification, and pushes that cannot be
// sent wait in the push queue.
QCoro::Task<AppSession> authenticate(std::shared_ptr<AppDatabase> database,
                                     std::shared_ptr<CloudSyncService> cloud,
                                     std::optional<QString> companyCode, QString email, QString password);
