// The one failure type of file transfers. Codes made by the client: "offline"
// (no answer from the file function or the object store; no status),
// "server" (the function answered an error status without an "error" text),
// "transfer" (the object store refused the upload or download). Any other
// code is the file function's own "error" text ("forbidden", "quota", ...)
// with its HTTP status.
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

class CloudFilesException : public std::exception {
public:
    explicit CloudFilesException(QString error, std::optional<int> status = std::nullopt);

    QString error() const { return m_error; }
    std::optional<int> status() const { return m_status; }
    // "CloudFilesException(<error>, <status>)", or without ", <status>" when
    // there is none.
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    // Whether the failure came from having no network rather than from an
    // answer: such attempts are not counted against a transfer.
    bool isOffline() const { return m_error == QLatin1String("offline"); }

private:
    QString m_error;
    std::optional<int> m_status;
    std::string m_what;
};
