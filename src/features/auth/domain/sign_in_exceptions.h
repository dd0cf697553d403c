// The three ways a sign-in can be refused. Only the login screen tells them
// apart (each has its own message); they carry nothing but their type.
#pragma once

#include <stdexcept>

// The common type of the three, for callers that only need to know that the
// sign-in was refused.
class SignInException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The company code is empty, the backend rejected the credentials, the
// backend was unreachable although the account is on the device, or nothing
// matched after the backend's positive answer and the pull.
class InvalidCredentialsException : public SignInException {
public:
    InvalidCredentialsException() : SignInException("InvalidCredentialsException") {}
};

// The backend answered that too many attempts were made.
class TooManyLoginAttemptsException : public SignInException {
public:
    TooManyLoginAttemptsException() : SignInException("TooManyLoginAttemptsException") {}
};

// The backend was unreachable (or its answer unusable) and the account is not
// on the device, so nothing could verify it.
class CloudVerificationUnavailableException : public SignInException {
public:
    CloudVerificationUnavailableException() : SignInException("CloudVerificationUnavailableException") {}
};
