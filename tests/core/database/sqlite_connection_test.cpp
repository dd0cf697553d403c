// How the connection binds texts: the UTF-8 it writes them as, the values
// of a row bound before the row may go away, and the bytes of a statement
// that another statement runs inside its row callback.
#include "core/database/sql/sqlite_connection.h"
#include "core/database/sql/utf8_text.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace {

// Sizes the buffer for the worst case and takes the length from the end pointer appendUtf8
// returns, so a zero byte inside the text does not cut the result short.
QByteArray utf8Of(QStringView text)
{
    // The extra byte keeps the vector from being empty for an empty text, so data() still points
    // at real storage.
    std::vector<char> buffer(static_cast<std::size_t>(text.size() * kMaxUtf8BytesPerUnit) + 1);
    return QByteArray(buffer.data(), appendUtf8(buffer.data(), text) - buffer.data());
}

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t u : list) {
        text.append(QChar(u));
    }
    return text;
}

TEST(Utf8TextTest, BytesAreThoseQStringGives)
{
    // The last entry sits on the edges of the encoded lengths: 0x7f is the last one-byte unit,
    // 0x80 and 0x7ff the first and last of two bytes, 0x800 the first of three.
    const QString cases[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("a"),
        QStringLiteral("abc"),
        QStringLiteral("abcd"),
        QStringLiteral("abcdefghi"),
        QStringLiteral("Perché è così €, ĳ"),
        QStringLiteral("abcdé"),
        QStringLiteral("é1234"),
        QString::fromUcs4(U"\U0001F600 smile \U00010348"),
        units({0xd800}),             // a high surrogate alone
        units({0xdc00, 'x'}),        // a low surrogate first
        units({'a', 0xd83d}),        // a high surrogate at the end
        units({0xd83d, 0xd83d, 0xde00}),
        units({'a', 'b', 'c', 0xd83d, 'd', 'e', 'f', 'g'}),
        units({0x0, 'z', 0x7f, 0x80, 0x7ff, 0x800, 0xffff, 0xfffe}),
    };
    for (const QString &text : cases) {
        EXPECT_EQ(utf8Of(text), text.toUtf8()) << text.toUtf8().toHex().constData();
    }

    // Random texts of units from every range.
    QRandomGenerator random(1234);
    // High and low surrogates are drawn independently, so valid pairs, reversed pairs and lone
    // halves can all turn up. The fixed seed repeats the same texts on each run.
    const char16_t pool[] = {'a', 'Z', ' ', 0x7f, 0xe9, 0x7ff, 0x20ac, 0xd83d, 0xde00, 0xdbff, 0xdc00, 0xfffd};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int length = int(random.bounded(24));
        for (int i = 0; i < length; ++i) {
            text.append(QChar(pool[random.bounded(int(std::size(pool)))]));
        }
        ASSERT_EQ(utf8Of(text), text.toUtf8()) << text.toUtf8().toHex().constData();
    }

    QByteArray latin1;
    for (int c = 1; c < 256; ++c) {
        latin1.append(char(c));
    }
    // Two bytes per character are enough: 1 to 127 take one byte and 128 to 255 take two, so 127 +
    // 256 = 383 bytes go into a buffer of 510.
    std::vector<char> buffer(std::size_t(latin1.size()) * 2);
    const char *end = appendUtf8(buffer.data(), QLatin1String(latin1));
    EXPECT_EQ(QByteArray(buffer.data(), end - buffer.data()), QString::fromLatin1(latin1).toUtf8());
}

// GoogleTest builds a new fixture for each test, so each starts with its own in-memory database
// and an empty table t.
class SqliteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.open(QStringLiteral(":memory:"));
        db.execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, text TEXT, name TEXT, data BLOB)"));
    }
    SqliteConnection db;
};

TEST_F(SqliteConnectionTest, ValuesOfARowAreBoundBeforeTheRowMayGoAway)
{
    QString text = QStringLiteral("testo originale");
    QByteArray data("\x01\x02\x03", 3);
    ColumnValues values(4);
    values.set(0, qint64(7));
    values.set(1, QStringView(text));
    values.set(2, QLatin1String("inProgress"));
    values.set(3, QByteArrayView(data));
    // Shows that the callback ran; without it nothing would have changed and the value checks
    // below would prove nothing.
    bool bound = false;
    // The values were set from views, which own no bytes, so they must be read before the callback
    // runs. Were the blob read afterwards, the row would hold ff ff ff instead of 01 02 03.
    db.executeRow(QStringLiteral("INSERT INTO t (id, text, name, data) VALUES (?, ?, ?, ?)"), values, [&] {
        // The row changes in place once its values are bound.
        bound = true;
        text.fill(QLatin1Char('x'));
        data.fill('\xff');
    });
    EXPECT_TRUE(bound);
    const QList<SqlRow> rows = db.query(QStringLiteral("SELECT id, text, name, data FROM t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(QStringLiteral("id")), SqlValue(qint64(7)));
    EXPECT_EQ(rows[0].value(QStringLiteral("text")), SqlValue(QStringLiteral("testo originale")));
    EXPECT_EQ(rows[0].value(QStringLiteral("name")), SqlValue(QStringLiteral("inProgress")));
    EXPECT_EQ(rows[0].value(QStringLiteral("data")), SqlValue(QByteArray("\x01\x02\x03", 3)));
}

TEST_F(SqliteConnectionTest, EmptyTextsStayTextAndNullsStayNull)
{
    // A default-constructed QString is null, and SQLite binds NULL when given a null text pointer.
    // The stored type must come out as text all the same.
    const QString empty;
    ColumnValues values(4);
    values.set(0, qint64(1));
    values.set(1, QStringView(empty));
    values.set(2, ColumnValue());
    values.set(3, QByteArrayView());
    db.executeRow(QStringLiteral("INSERT INTO t (id, text, name, data) VALUES (?, ?, ?, ?)"), values);
    db.execute(QStringLiteral("INSERT INTO t (id, text, name, data) VALUES (?, ?, ?, ?)"),
               {qint64(2), QString(), SqlValue(), QByteArray()});
    // Row 1 was written through executeRow and row 2 through execute; ORDER BY id makes rows[0]
    // the first of them.
    const QList<SqlRow> rows =
        db.query(QStringLiteral("SELECT typeof(text) AS t, typeof(name) AS n, typeof(data) AS d FROM t ORDER BY id"));
    ASSERT_EQ(rows.size(), 2);
    for (const SqlRow &row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("t")), SqlValue(QStringLiteral("text")));
        EXPECT_EQ(row.value(QStringLiteral("n")), SqlValue(QStringLiteral("null")));
    }
    EXPECT_EQ(rows[0].value(QStringLiteral("d")), SqlValue(QStringLiteral("blob")));
}

TEST_F(SqliteConnectionTest, StatementRunInsideARowCallbackLeavesTheOuterTextsAlone)
{
    for (int i = 1; i <= 3; ++i) {
        db.execute(QStringLiteral("INSERT INTO t (id) VALUES (?)"), {qint64(i)});
    }
    const QString outer = QStringLiteral("esterno-") + QString(40, QLatin1Char('o'));
    QStringList seen;
    // The parameter is needed again for each row, so its bytes must outlive the inner inserts.
    // Those add rows 4, 5 and 6 to the table being read; id <= 3 keeps them out and ends the loop
    // after three rows.
    db.forEachRow(SqlStatement{QStringLiteral("SELECT ? || id AS v FROM t WHERE id <= 3 ORDER BY id"), {outer}},
                  [&](const SqlCursor &row) {
                      seen.append(row.text(0));
                      // Texts of its own, longer than the outer one's room.
                      db.execute(QStringLiteral("INSERT INTO t (text) VALUES (?)"),
                                 {QString(5000, QLatin1Char('i'))});
                  });
    EXPECT_EQ(seen, QStringList({outer + QLatin1Char('1'), outer + QLatin1Char('2'), outer + QLatin1Char('3')}));
}

} // namespace
