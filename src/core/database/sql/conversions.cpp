// Storage conversions of date-times and numbers, and the row text forms.
#include "core/database/sql/conversions.h"

#include <QLocale>

#include <cmath>
#include <limits>

// Converts stored SQL values to Qt and C++ types, and formats date-times and doubles as text. The
// readers in sqlrow test the storage class they want, then the ones they can convert, and finish
// in wrongType, which throws with the column's name. Range checks sit in
// dateTimeFromStorageChecked and integerFromDouble, which return an empty optional so that the
// callers here can raise their own error.
qint64 dateTimeToStorage(const QDateTime &value)
{
    // Milliseconds already dropped the microseconds toward negative infinity;
    // integer division drops the milliseconds toward zero.
    return value.toMSecsSinceEpoch() / 1000;
}

std::optional<QDateTime> dateTimeFromStorageChecked(qint64 seconds)
{
    // Seconds whose milliseconds do not fit in 64 bits are no date-time.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    // Must come before the multiplication by 1000, because signed overflow is undefined. The
    // largest accepted value is 9223372036854775; one more second would already exceed 64 bits in
    // milliseconds.
    if (seconds > limit || seconds < -limit) {
        return std::nullopt;
    }
    QDateTime value = QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value;
}

QDateTime dateTimeFromStorage(qint64 seconds)
{
    std::optional<QDateTime> value = dateTimeFromStorageChecked(seconds);
    if (!value) {
        throw DataReadException(QStringLiteral("%1 seconds since 1970 is not a date-time").arg(seconds));
    }
    return *value;
}

std::optional<qint64> integerFromDouble(double value)
{
    // 2^63 is exactly representable; every double below it and at least
    // -2^63 truncates to a qint64. NaN fails both comparisons.
    constexpr double bound = 9223372036854775808.0;
    if (!(value >= -bound && value < bound)) {
        return std::nullopt;
    }
    // Casting a double outside the target range is undefined, so the check above has to come
    // first. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(value);
}

QString formatDateTime(const QDateTime &value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString formatDouble(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    bool onlyDigits = true;
    for (QChar c : text) {
        // A point, an exponent or the letters of inf and nan end the scan and leave the text as it
        // is. So 3.0, printed as "3", becomes "3.0", while "1e+30" is unchanged.
        if (!c.isDigit() && c != QLatin1Char('-')) {
            onlyDigits = false;
            break;
        }
    }
    if (onlyDigits) {
        text += QStringLiteral(".0");
    }
    return text;
}

namespace sqlrow {

namespace {

// Being noreturn, it can stand as the last statement of the readers below without a return value
// after it.
[[noreturn]] void wrongType(const SqlValue &v, const QString &column, const char *expected)
{
    throw DataReadException(QStringLiteral("Column \"%1\" holds %2, which is not %3")
                                .arg(column, sqlValueDebugText(v), QLatin1String(expected)));
}

} // namespace

qint64 intFromStorage(const SqlValue &v, const QString &column)
{
    if (const auto *i = std::get_if<qint64>(&v)) {
        return *i;
    }
    if (const auto *d = std::get_if<double>(&v)) {
        // A fraction is no error: 7.8 reads as 7. Only NaN, infinities and values beyond 64 bits
        // get the range message.
        if (const std::optional<qint64> i = integerFromDouble(*d)) {
            return *i;
        }
        wrongType(v, column, "an integer in range");
    }
    if (const auto *s = std::get_if<QString>(&v)) {
        bool ok = false;
        // The whole text must be an integer: "12" reads as 12, while "12.5" falls through to the
        // error, as blobs do.
        const qint64 parsed = s->toLongLong(&ok);
        if (ok) {
            return parsed;
        }
    }
    wrongType(v, column, "an integer");
}

double doubleFromStorage(const SqlValue &v, const QString &column)
{
    if (const auto *d = std::get_if<double>(&v)) {
        return *d;
    }
    if (const auto *i = std::get_if<qint64>(&v)) {
        // Integers beyond 2^53 in magnitude may be rounded, since a double cannot hold all of them
        // exactly.
        return static_cast<double>(*i);
    }
    if (const auto *s = std::get_if<QString>(&v)) {
        bool ok = false;
        const double parsed = s->toDouble(&ok);
        if (ok) {
            return parsed;
        }
    }
    wrongType(v, column, "a number");
}

QString textFromStorage(const SqlValue &v, const QString &column)
{
    if (const auto *s = std::get_if<QString>(&v)) {
        return *s;
    }
    if (const auto *i = std::get_if<qint64>(&v)) {
        return QString::number(*i);
    }
    if (const auto *d = std::get_if<double>(&v)) {
        // Uses the same form as formatDouble, so a REAL of 3 reads as "3.0" and stays distinct
        // from the INTEGER 3, which reads as "3".
        return formatDouble(*d);
    }
    if (const auto *b = std::get_if<QByteArray>(&v)) {
        // Bytes that are not valid UTF-8 become replacement characters instead of failing the
        // read.
        return QString::fromUtf8(*b);
    }
    wrongType(v, column, "a text");
}

QDateTime dateTimeFromStorage(const SqlValue &v, const QString &column)
{
    // Going through intFromStorage means that a REAL or numeric text also counts as seconds. A
    // value that is no integer throws there; one that is out of range as a date-time throws below.
    if (std::optional<QDateTime> value = dateTimeFromStorageChecked(intFromStorage(v, column))) {
        return *value;
    }
    wrongType(v, column, "a date-time in range");
}

void nullInNonNullable(const char *column)
{
    throw DataReadException(QStringLiteral("Column \"%1\" is not nullable, but the database holds NULL")
                                .arg(QLatin1String(column)));
}

const SqlValue &cell(const SqlRow &row, const QString &prefix, const QString &column)
{
    // Prefix t and column id look up "t.id", the form joined selects give their columns; an empty
    // prefix looks up the bare name.
    const QString key = prefix.isEmpty() ? column : prefix + QLatin1Char('.') + column;
    const auto it = row.constFind(key);
    // Only a missing column fails here; a NULL cell is returned, and readColumn decides whether it
    // is allowed. The returned reference points into row, so it must not be used after row is
    // gone.
    if (it == row.constEnd()) {
        throw DataReadException(QStringLiteral("The result has no column \"%1\"").arg(key));
    }
    return *it;
}

} // namespace sqlrow
