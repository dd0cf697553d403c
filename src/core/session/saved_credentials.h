// Sign-in credentials remembered on request: what the login form is
// prefilled with at the next start.
#pragma once

#include <QString>

#include <optional>

struct SavedCredentials {
    // As typed, trimmed (not lower-cased).
    QString email;
    // As typed.
    QString password;
    // As typed, trimmed (not upper-cased); none when it was empty.
    std::optional<QString> companyCode;

    bool operator==(const SavedCredentials &) const = default;
};
