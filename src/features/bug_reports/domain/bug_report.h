// A problem report as the cloud table "bug_reports" holds it, and the
// outcome of sending one. The reports are read and written directly, never
// synchronised into the local database.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct BugReport {
    QString id;
    QDateTime createdAt;
    QString companyCode;
    QString role;
    QString note;
    bool resolved = false;
    std::optional<QString> reporter;
    std::optional<QString> appVersion;
    std::optional<QString> platform;
    std::optional<QString> logPath;
    std::optional<qint64> logBytes;
    std::optional<QDateTime> resolvedAt;

    // Reads a row; throws std::invalid_argument without an "id" text or a
    // readable "created_at". Times are given in local time.
    static BugReport fromJson(const QJsonObject &row);

    bool operator==(const BugReport &) const = default;
};

enum class BugReportSendResult { sent, notConnected, failed };
