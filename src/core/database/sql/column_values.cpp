// Values that view a row, and their owned forms.
#include "core/database/sql/column_values.h"

// Converts between SqlValue and ColumnValue by visiting whichever alternative is held. viewOf
// copies numbers but points into its argument for text and bytes, so that argument must outlive
// the result. ownedValue copies the viewed data, ending that dependence.
ColumnValue viewOf(const SqlValue &value)
{
    struct Visitor {
        ColumnValue operator()(std::monostate) const { return {}; }
        ColumnValue operator()(qint64 v) const { return v; }
        ColumnValue operator()(double v) const { return v; }
        ColumnValue operator()(const QString &v) const { return QStringView(v); }
        ColumnValue operator()(const QByteArray &v) const { return QByteArrayView(v); }
    };
    return std::visit(Visitor{}, value);
}

SqlValue ownedValue(const ColumnValue &value)
{
    struct Visitor {
        SqlValue operator()(std::monostate) const { return {}; }
        SqlValue operator()(qint64 v) const { return v; }
        SqlValue operator()(double v) const { return v; }
        SqlValue operator()(QStringView v) const { return v.toString(); }
        // Latin-1 names are widened to QString here, so they are stored as the same kind of text
        // as any other string.
        SqlValue operator()(QLatin1String v) const { return QString(v); }
        SqlValue operator()(QByteArrayView v) const { return v.toByteArray(); }
    };
    return std::visit(Visitor{}, value);
}
