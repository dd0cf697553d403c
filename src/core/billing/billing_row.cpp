/*
 * Reads typed values from one row's JSON object and turns a value that does not fit into a
 * BillingRowError that names its column. Absent and null count as the same thing, tested before
 * the JSON type. The required readers build on the optional ones, and the date readers on text(),
 * so a change to text() reaches them all. Reading leaves the row unchanged, so the order of calls
 * matters only for which error is thrown first.
 */
#include "core/billing/billing_row.h"

#include "core/billing/billing_amount.h"

#include <QDateTime>
#include <QJsonValue>

#include <cmath>

BillingRowError::BillingRowError(const QString &column, const QString &problem)
    : std::runtime_error(QStringLiteral("%1: %2").arg(column, problem).toStdString())
{
}

namespace {

QString nameOf(const char *key)
{
    return QString::fromLatin1(key);
}

// "yyyy-MM-dd", also as the start of a date-time.
std::optional<QDate> dateFromText(const QString &text)
{
    // Ten characters cover "yyyy-MM-dd", so "2024-03-15T10:00:00" reads as 2024-03-15. A day that
    // does not exist, such as 2024-02-30, gives none.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

std::optional<QString> BillingRow::text(const char *key) const
{
    const QJsonValue value = m_row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw BillingRowError(nameOf(key), QStringLiteral("not text"));
    }
    const QString trimmed = value.toString().trimmed();
    // Blank text becomes none here, which is why requiredText reports it as missing.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QString BillingRow::requiredText(const char *key) const
{
    const std::optional<QString> value = text(key);
    if (!value) {
        throw BillingRowError(nameOf(key), QStringLiteral("missing"));
    }
    return *value;
}

std::optional<int> BillingRow::optionalWhole(const char *key) const
{
    const QJsonValue value = m_row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        throw BillingRowError(nameOf(key), QStringLiteral("not a number"));
    }
    // Truncation comes before the range check, so 2147483647.9 still fits and -2.7 gives -2. The
    // check must precede the cast, which is undefined for a double outside int.
    const double truncated = std::trunc(value.toDouble());
    if (!std::isfinite(truncated) || truncated < -2147483648.0 || truncated > 2147483647.0) {
        throw BillingRowError(nameOf(key), QStringLiteral("out of range"));
    }
    return static_cast<int>(truncated);
}

int BillingRow::whole(const char *key, int whenAbsent) const
{
    return optionalWhole(key).value_or(whenAbsent);
}

bool BillingRow::boolean(const char *key, bool whenAbsent) const
{
    const QJsonValue value = m_row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return whenAbsent;
    }
    // Numbers and text are not converted: 1 or "true" throws.
    if (!value.isBool()) {
        throw BillingRowError(nameOf(key), QStringLiteral("not a boolean"));
    }
    return value.toBool();
}

// The fallback is in hundredths too and is returned as given, so 100 stands for 1.00.
qint64 BillingRow::hundredths(const char *key, qint64 whenAbsent) const
{
    const QJsonValue value = m_row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return whenAbsent;
    }
    if (!value.isDouble()) {
        throw BillingRowError(nameOf(key), QStringLiteral("not a number"));
    }
    const std::optional<qint64> exact = hundredthsFromNumber(value.toDouble());
    if (!exact) {
        throw BillingRowError(nameOf(key), QStringLiteral("out of range"));
    }
    return *exact;
}

// Unreadable text gives none, but a value that is not text still throws from text().
std::optional<QDate> BillingRow::date(const char *key) const
{
    const std::optional<QString> value = text(key);
    return value ? dateFromText(*value) : std::nullopt;
}

QDate BillingRow::requiredDate(const char *key) const
{
    const std::optional<QDate> value = date(key);
    if (!value) {
        throw BillingRowError(nameOf(key), QStringLiteral("not a date"));
    }
    return *value;
}

void BillingRow::requireDateTime(const char *key) const
{
    const QString value = requiredText(key);
    // A plain date is enough, and a date-time whose time part Qt cannot read passes on its first
    // ten characters.
    if (!QDateTime::fromString(value, Qt::ISODateWithMs).isValid() && !dateFromText(value)) {
        throw BillingRowError(nameOf(key), QStringLiteral("not a date-time"));
    }
}
