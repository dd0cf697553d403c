// The error model of every call to the backend and of the HTTP helpers. The
// sync reacts differently to each kind, so they are distinct types:
// - ServerRefusalError: the server answered with an error status (REST,
//   procedure or authentication), carrying the backend's code, message,
//   details and hint;
// - FunctionCallError: a serverless function answered with an error status,
//   carrying its decoded body (usually {"error": <code>});
// - NoAnswerError: no usable answer at all (network failure, time-out, an
//   answer that could not be read).
#pragma once

#include <QJsonValue>
#include <QString>
#include <exception>
#include <string>

class BackendError : public std::exception {
public:
    const char *what() const noexcept override { return m_what.c_str(); }
    // Name of the concrete type, for diagnostic lines.
    virtual QString typeName() const = 0;
    QString text() const { return QString::fromStdString(m_what); }

protected:
    explicit BackendError(const QString &what) : m_what(what.toStdString()) {}

private:
    std::string m_what;
};

class ServerRefusalError final : public BackendError {
public:
    ServerRefusalError(int status, QString code, QString message, QString details, QString hint);

    QString typeName() const override { return QStringLiteral("ServerRefusalError"); }
    int status() const { return m_status; }
    QString code() const { return m_code; }
    QString message() const { return m_message; }
    QString details() const { return m_details; }
    QString hint() const { return m_hint; }
    // A 5xx answer: the server failed rather than judged the request.
    bool isServerFault() const { return m_status >= 500; }
    // A 4xx answer that asking again cannot change: not an expired sign-in
    // (401), a time-out (408) or a rate limit (429).
    bool isPermanent() const
    {
        return m_status >= 400 && m_status < 500 && m_status != 401 && m_status != 408 && m_status != 429;
    }

private:
    int m_status;
    QString m_code, m_message, m_details, m_hint;
};

class FunctionCallError final : public BackendError {
public:
    FunctionCallError(int status, QJsonValue details);

    QString typeName() const override { return QStringLiteral("FunctionCallError"); }
    int status() const { return m_status; }
    // The decoded answer body: a JSON value, or the raw text as a string when
    // the body was no JSON.
    QJsonValue details() const { return m_details; }
    // The "error" text of an object body, empty when there is none.
    QString error() const;

private:
    int m_status;
    QJsonValue m_details;
};

class NoAnswerError final : public BackendError {
public:
    enum class Kind { NetworkFailure, TimedOut, MalformedAnswer };
    NoAnswerError(Kind kind, QString detail);

    QString typeName() const override { return QStringLiteral("NoAnswerError"); }
    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
