// The order of stored values a patched watch relies on is SQLite's own: the
// same values sorted by compareStored and by SQLite's ORDER BY agree.
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/stored_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

TEST(StoredOrderTest, SortsValuesAsSqliteDoes)
{
    const QList<SqlValue> values{
        SqlValue(QStringLiteral("b")),
        SqlValue(),
        SqlValue(qint64(3)),
        SqlValue(2.5),
        SqlValue(QStringLiteral("a")),
        SqlValue(QStringLiteral("\U0001F600")), // beyond the BMP: after U+FFFD in code point order
        SqlValue(QStringLiteral("\uFFFD")),
        SqlValue(QStringLiteral("\u00E9")),
        SqlValue(QStringLiteral("B")),
        SqlValue(QStringLiteral("")),
        SqlValue(qint64(-7)),
        SqlValue(std::numeric_limits<qint64>::max()),
        SqlValue(9223372036854775808.0),
        SqlValue(9007199254740993LL),
        SqlValue(9007199254740992.0),
        SqlValue(-1e300),
        SqlValue(QByteArray("\x01\x02", 2)),
        SqlValue(QByteArray("\x01", 1)),
        SqlValue(qint64(2)),
        SqlValue(2.0),
    };
    SqliteConnection db;
    db.open(QStringLiteral(":memory:"));
    db.execute(QStringLiteral("CREATE TABLE t (v)"));
    for (const SqlValue &value : values) {
        db.execute(QStringLiteral("INSERT INTO t VALUES (?)"), {value});
    }
    QList<SqlValue> bySqlite;
    for (const SqlRow &row : db.query(QStringLiteral("SELECT v FROM t ORDER BY v, rowid"))) {
        bySqlite.append(row.value(QStringLiteral("v")));
    }
    QList<SqlValue> ours = values;
    std::stable_sort(ours.begin(), ours.end(), [](const SqlValue &a, const SqlValue &b) { return compareStored(a, b) < 0; });
    ASSERT_EQ(ours.size(), bySqlite.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(sqlValueDebugText(ours[i]), sqlValueDebugText(bySqlite[i])) << i;
    }
}

} // namespace
