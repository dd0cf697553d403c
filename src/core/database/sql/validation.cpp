// Validation before writes, with the fixed English messages the error
// text is built from.
#include "core/database/sql/validation.h"

#include "core/database/sql/sql_exceptions.h"

void validateIntegrity(const TableInfo &table, const SqlColumns &carried, bool isInserting,
                       const QString &describedAs)
{
    // One slot per table column, in the same order, as the other overload expects. A slot stays
    // absent when carried has no value under that column's name, and carried names unknown to the
    // table are ignored.
    ColumnValues values(int(table.columns.size()));
    for (int i = 0; i < values.size(); ++i) {
        if (const SqlValue *value = carried.find(table.columns[i].name)) {
            values.set(i, viewOf(*value));
        }
    }
    validateIntegrity(table, values, isInserting, [&describedAs] { return describedAs; });
}

void validateIntegrity(const TableInfo &table, const ColumnValues &values, bool isInserting,
                       const std::function<QString()> &describe)
{
    // Failures are gathered instead of thrown at once, so a single error reports all the failing
    // columns.
    QStringList lines;
    const auto fail = [&lines](const ColumnInfo &column, const QString &message) {
        lines.append(QStringLiteral("\u2022 ") + column.field + QStringLiteral(": ") + message + QLatin1Char('\n'));
    };

    for (int i = 0; i < values.size(); ++i) {
        const ColumnInfo &column = table.columns[i];
        // This precedes the presence test, so an enumeration column left out of an insert is not
        // reported either.
        if (column.kind == ColumnKind::Enum) {
            continue;
        }
        // An absent value is an error only for an insert that needs it; an update just leaves the
        // column alone.
        if (!values.isPresent(i)) {
            if (isInserting && column.isRequiredOnInsert()) {
                fail(column, QStringLiteral("This value was required, but isn't present"));
            }
            continue;
        }
        const ColumnValue *value = &values.at(i);
        // Null here was given explicitly, which differs from absent: SQLite applies a DEFAULT only
        // to a column left out, so a non-nullable column fails even if it has one.
        if (std::holds_alternative<std::monostate>(*value)) {
            if (!column.nullable) {
                fail(column, QStringLiteral("This column is not nullable and doesn't have a default value. "
                                            "Null fields thus can't be inserted."));
            }
            continue;
        }
        if (const auto *text = std::get_if<QStringView>(value)) {
            // Both limits are inclusive: with a minimum of 3, two units fail and three pass. The
            // else keeps it to one line per column.
            if (column.minLength && text->size() < *column.minLength) {
                fail(column, QStringLiteral("Must at least be %1 characters long.").arg(*column.minLength));
            } else if (column.maxLength && text->size() > *column.maxLength) {
                fail(column, QStringLiteral("Must at most be %1 characters long.").arg(*column.maxLength));
            }
        }
    }

    if (!lines.isEmpty()) {
        throw InvalidDataException(QStringLiteral("Sorry, ") + describe() +
                                   QStringLiteral(" cannot be used for that because: \n") + lines.join(QString()));
    }
}
