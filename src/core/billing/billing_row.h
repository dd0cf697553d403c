// Read access to one row of the billing tables as the backend answers it (a
// JSON object keyed by column name). Every reading of the billing records
// goes through here, so they share one rule per kind of value:
// - text: absent, null or blank after trimming is none, otherwise the
//   trimmed text; a value of another JSON type fails the row;
// - whole numbers: any JSON number, truncated towards zero;
// - money and quantities: any JSON number with at most eleven integer
//   digits, held as hundredths (billing_amount.h);
// - dates: "yyyy-MM-dd" text (a date-time's date part).
// A value that does not fit throws BillingRowError naming the column.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

class BillingRowError : public std::runtime_error {
public:
    BillingRowError(const QString &column, const QString &problem);
};

class BillingRow {
public:
    explicit BillingRow(QJsonObject row) : m_row(std::move(row)) {}

    std::optional<QString> text(const char *key) const;
    // text() that must be present.
    QString requiredText(const char *key) const;
    int whole(const char *key, int whenAbsent) const;
    std::optional<int> optionalWhole(const char *key) const;
    bool boolean(const char *key, bool whenAbsent) const;
    qint64 hundredths(const char *key, qint64 whenAbsent) const;
    // A date; none when absent or not a date.
    std::optional<QDate> date(const char *key) const;
    // A date that must be present and readable.
    QDate requiredDate(const char *key) const;
    // An ISO-8601 date-time that must be present and readable.
    void requireDateTime(const char *key) const;

private:
    QJsonObject m_row;
};
