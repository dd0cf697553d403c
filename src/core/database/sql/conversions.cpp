// Storage conversions of date-times and numbers, and the row text forms.
#include "core/database/sql/conversions.h"

#include <QLocale>

qint64 dateTimeToStorage(const QDateTime &value)
{
    // Milliseconds already dropped the microseconds toward negative infinity;
    // integer division drops the milliseconds toward zero.
    return value.toMSecsSinceEpoch() / 1000;
}

QDateTime dateTimeFromStorage(qint64 seconds)
{
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::LocalTime);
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
        return static_cast<qint64>(*d);
    }
    if (const auto *s = std::get_if<QString>(&v)) {
        bool ok = false;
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
        return formatDouble(*d);
    }
    if (const auto *b = std::get_if<QByteArray>(&v)) {
        return QString::fromUtf8(*b);
    }
    wrongType(v, column, "a text");
}

const SqlValue &cell(const SqlRow &row, const QString &prefix, const QString &column)
{
    const QString key = prefix.isEmpty() ? column : prefix + QLatin1Char('.') + column;
    const auto it = row.constFind(key);
    if (it == row.constEnd()) {
        throw DataReadException(QStringLiteral("The result has no column \"%1\"").arg(key));
    }
    return *it;
}

} // namespace sqlrow
