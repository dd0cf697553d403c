/*
 * Turns one JSON row of the cloud table into a typed report. It is strict about the id and the
 * creation time, whose absence throws and makes the service's list skip the row, and lenient about
 * the rest, which falls back to empty text or an empty optional.
 */
#include "features/bug_reports/domain/bug_report.h"

#include "core/cloud/cloud_row_readers.h"

#include <QJsonValue>

#include <cmath>
#include <stdexcept>

namespace {

// Keeps a missing key or JSON null apart from an empty string, which stays present. For log_path
// that difference decides whether the report has a log.
std::optional<QString> optionalText(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Unreadable text gives an empty result, not an exception, so the caller decides: created_at
// rejects the row, resolved_at just stays empty.
std::optional<QDateTime> parsedTime(const QJsonValue &value)
{
    if (!value.isString()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> instant = instantFromWire(value.toString());
    if (!instant) {
        return std::nullopt;
    }
    return instant->toLocalTime();
}

} // namespace

BugReport BugReport::fromJson(const QJsonObject &row)
{
    const QJsonValue id = row.value(QStringLiteral("id"));
    if (!id.isString()) {
        throw std::invalid_argument("bug report without an id");
    }
    const std::optional<QDateTime> createdAt = parsedTime(row.value(QStringLiteral("created_at")));
    if (!createdAt) {
        throw std::invalid_argument("bug report without a readable created_at");
    }
    BugReport report;
    report.id = id.toString();
    report.createdAt = *createdAt;
    report.companyCode = row.value(QStringLiteral("company_code")).toString();
    report.role = row.value(QStringLiteral("role")).toString();
    report.note = row.value(QStringLiteral("note")).toString();
    // Only this exact text counts as resolved; any other status, or none, leaves the report open.
    report.resolved = row.value(QStringLiteral("status")).toString() == QLatin1String("resolved");
    report.reporter = optionalText(row.value(QStringLiteral("reporter")));
    report.appVersion = optionalText(row.value(QStringLiteral("app_version")));
    report.platform = optionalText(row.value(QStringLiteral("platform")));
    report.logPath = optionalText(row.value(QStringLiteral("log_path")));
    const QJsonValue bytes = row.value(QStringLiteral("log_bytes"));
    // The bound lies just below 2^53, up to which a double holds whole numbers exactly, and keeps
    // the cast within qint64, since casting an out-of-range double is undefined. A value of 1536.7
    // is stored as 1536; a rejected one leaves the size empty.
    if (bytes.isDouble() && std::isfinite(bytes.toDouble()) && std::abs(bytes.toDouble()) < 9.0e15) {
        report.logBytes = static_cast<qint64>(std::trunc(bytes.toDouble()));
    }
    report.resolvedAt = parsedTime(row.value(QStringLiteral("resolved_at")));
    return report;
}
