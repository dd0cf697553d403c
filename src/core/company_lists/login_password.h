// The stored form of a login password given to a client or technician form:
// its PBKDF2 hash, computed on a worker thread. An empty password counts as
// none given, so no account ever gets an empty password.
#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// None when no password was given; the hash otherwise.
QCoro::Task<std::optional<QString>> hashedLoginPassword(std::optional<QString> password);
