// Storage conversions and the generated members of row classes, companions
// and enumerations: text forms, JSON, equality and hashing.
#include "core/database/sql/conversions.h"
#include "core/database/sql/sqlite_connection.h"
#include "core/database/tables/enums.h"
#include "core/database/tables/pending_pushes.h"
#include "core/database/tables/pending_uploads.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Negative inputs tell truncation from rounding down: -1500 ms must give -1, where a floor would
// give -2, and -999 ms must give 0.
TEST(ConversionsTest, DateTimeDropsTheFractionTowardZero)
{
    const struct {
        qint64 ms;
        qint64 seconds;
    } cases[] = {
        {1735689600000, 1735689600}, {1735689600999, 1735689600}, {999, 0}, {-999, 0}, {-1000, -1}, {-1500, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(dateTimeToStorage(QDateTime::fromMSecsSinceEpoch(c.ms, Qt::UTC)), c.seconds) << c.ms;
    }
    // 1735689600 seconds is midnight UTC on 1 January 2025. QDateTime's == compares instants and
    // ignores the zone, so the first check passes for a UTC or a local value; the time spec needs
    // its own check.
    const QDateTime read = dateTimeFromStorage(1735689600);
    EXPECT_EQ(read, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
}

TEST(ConversionsTest, BoolReadsZeroAsFalseAndAnythingElseAsTrue)
{
    // A column without the CHECK constraint, as a file edited by hand may hold.
    SqliteConnection db;
    db.open(":memory:");
    db.execute("CREATE TABLE t (b INTEGER)");
    db.execute("INSERT INTO t VALUES (0), (1), (2), (-1)");
    QList<bool> read;
    // The order by rowid keeps the insertion order, which ties each position in the list to the
    // number stored there.
    for (const SqlRow &row : db.query("SELECT b FROM t ORDER BY rowid")) {
        read.append(sqlrow::readColumn<bool>(row, {}, "b"));
    }
    EXPECT_EQ(read, (QList<bool>{false, true, true, true}));
    // Writing gives only 1 or 0, so a stored 2 that was read as true would be written back as 1.
    EXPECT_EQ(sqlrow::toSqlValue(true), SqlValue(qint64(1)));
    EXPECT_EQ(sqlrow::toSqlValue(false), SqlValue(qint64(0)));
}

// The requested type decides what a null means: the same empty value throws for qint64 and gives
// an empty optional for std::optional<qint64>.
TEST(ConversionsTest, NullInANonNullableColumnFailsTheRead)
{
    const SqlRow row{{"n", SqlValue()}};
    EXPECT_THROW(sqlrow::readColumn<qint64>(row, {}, "n"), DataReadException);
    EXPECT_EQ(sqlrow::readColumn<std::optional<qint64>>(row, {}, "n"), std::nullopt);
}

// Numbers from storage are read exactly or refused as malformed, never
// wrapped: a REAL outside the range of qint64 once became INT64_MIN, and
// seconds beyond the range of milliseconds wrapped into another date.
TEST(ConversionsTest, OutOfRangeNumbersFailTheReadInsteadOfWrapping)
{
    // 9223372036854775807 / 1000 truncates to 9223372036854775. Times 1000 this still fits in a
    // qint64; one second more gives 9223372036854776000 milliseconds, which does not.
    constexpr qint64 maxSeconds = std::numeric_limits<qint64>::max() / 1000;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Integer and date-time results are separate expectations, because a number can be a valid
    // qint64 and still be out of range as seconds. A row with dateTime set must also have an
    // integer, since the date-time check dereferences it.
    struct Case {
        const char *name;
        SqlValue stored;
        std::optional<qint64> integer; // none: refused
        bool dateTime;                 // read as a date-time too
    };
    // The two REAL limits are not symmetric. -2^63 is exactly the lowest qint64 and is accepted,
    // while the highest qint64 has no exact double: the nearest one is 2^63, already one too
    // large, so it must be refused.
    const Case cases[] = {
        {"small integer", SqlValue(qint64(42)), 42, true},
        {"fraction toward zero", SqlValue(3.9), 3, true},
        {"negative fraction toward zero", SqlValue(-3.9), -3, true},
        {"lowest qint64 as REAL", SqlValue(-9223372036854775808.0), std::numeric_limits<qint64>::min(), false},
        {"2^63 as REAL", SqlValue(9223372036854775808.0), std::nullopt, false},
        {"1e300", SqlValue(1e300), std::nullopt, false},
        {"-1e300", SqlValue(-1e300), std::nullopt, false},
        {"NaN", SqlValue(nan), std::nullopt, false},
        {"infinity", SqlValue(inf), std::nullopt, false},
        {"text beyond qint64", SqlValue(QStringLiteral("99999999999999999999")), std::nullopt, false},
        {"largest seconds", SqlValue(maxSeconds), maxSeconds, true},
        {"seconds beyond milliseconds", SqlValue(maxSeconds + 1), maxSeconds + 1, false},
        {"lowest qint64", SqlValue(std::numeric_limits<qint64>::min()), std::numeric_limits<qint64>::min(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.integer) {
            EXPECT_EQ(sqlrow::intFromStorage(c.stored, "n"), *c.integer);
        } else {
            EXPECT_THROW(sqlrow::intFromStorage(c.stored, "n"), DataReadException);
        }
        if (c.dateTime) {
            // The expected instant is built from the truncated integer, so a stored -3.9 must read
            // as 3 seconds before the epoch.
            EXPECT_EQ(sqlrow::fromStorage<QDateTime>(c.stored, "t"),
                      QDateTime::fromSecsSinceEpoch(*c.integer, Qt::UTC));
        } else {
            EXPECT_THROW(sqlrow::fromStorage<QDateTime>(c.stored, "t"), DataReadException);
        }
    }
    // The plain function is called directly here, without a SqlValue around the number, and must
    // refuse both extremes by itself.
    EXPECT_THROW(dateTimeFromStorage(std::numeric_limits<qint64>::max()), DataReadException);
    EXPECT_THROW(dateTimeFromStorage(std::numeric_limits<qint64>::min()), DataReadException);
}

TEST(ConversionsTest, DoublesPrintShortestWithAFractionPart)
{
    // Whole numbers get ".0" so that 500.0 stays recognisable as a double, 0.1 prints without
    // rounding noise, and a text with an exponent such as 1e+21 gets no fraction part.
    const struct {
        double value;
        const char *text;
    } cases[] = {{500.0, "500.0"}, {0.1, "0.1"}, {-2.5, "-2.5"}, {0.0, "0.0"}, {1e21, "1e+21"}};
    for (const auto &c : cases) {
        EXPECT_EQ(formatDouble(c.value).toStdString(), c.text);
    }
}

TEST(EnumsTest, NamesTextFormAndUnknownNames)
{
    EXPECT_EQ(toName(InterventionStatus::inProgress), "inProgress");
    // toString puts the type name before the value, whereas toName gives the bare name that
    // fromName reads back.
    EXPECT_EQ(toString(PendingUploadStatus::pending), "PendingUploadStatus.pending");
    EXPECT_EQ(fromName<BaitConsumption>("p25"), BaitConsumption::p25);
    // The size and the last and first values pin the contents and order of the lists, so adding or
    // moving an enumerator can fail these lines.
    EXPECT_EQ(enumValues<TechnicianActivityType>().size(), 10);
    EXPECT_EQ(toName(enumValues<TechnicianActivityType>().last()), "altro");
    EXPECT_EQ(toName(enumValues<HolidaySource>().first()), "builtIn");
    EXPECT_THROW(fromName<PendingUploadStatus>("done"), DataReadException);
    // Lookup is case-sensitive: "pending" is a name, "Pending" is refused like any unknown text.
    EXPECT_THROW(fromName<PendingUploadStatus>("Pending"), DataReadException);
}

// Row shared by the tests below, whose expected texts repeat its values. createdAt carries 120 ms
// so that forms keeping milliseconds differ from those storing seconds, and one optional field is
// empty while another is filled. Local times keep the printed text the same in whatever zone the
// tests run.
PendingUpload sampleUpload()
{
    return PendingUpload{
        .id = 7,
        .companyCode = "DEMO",
        .bucketId = "signatures",
        .remotePath = "DEMO/signatures/7_client.png",
        .localFilePath = "/tmp/7_client.png",
        .contentType = "image/png",
        .retryCount = 2,
        .status = PendingUploadStatus::failed,
        .direction = PendingUploadDirection::download,
        .lastError = std::nullopt,
        .createdAt = QDateTime(QDate(2025, 3, 4), QTime(8, 30, 5, 120), Qt::LocalTime),
        .lastAttemptAt = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::LocalTime),
    };
}

TEST(RowClassTest, ToStringListsEveryFieldInColumnOrder)
{
    EXPECT_EQ(sampleUpload().toString().toStdString(),
              "PendingUpload(id: 7, companyCode: DEMO, bucketId: signatures, remotePath: DEMO/signatures/7_client.png, "
              "localFilePath: /tmp/7_client.png, contentType: image/png, retryCount: 2, "
              "status: PendingUploadStatus.failed, direction: PendingUploadDirection.download, lastError: null, "
              "createdAt: 2025-03-04 08:30:05.120, lastAttemptAt: 2025-03-04 09:00:00.000)");

    // An explicitly passed nullopt is a present null and prints as "null"; fields never given
    // print as "<absent>". The two must stay distinct, as only the first sets the column.
    auto companion = PendingPushesCompanion::insert("clients", 42, "{}", {.onConflict = std::nullopt});
    EXPECT_EQ(companion.toString().toStdString(),
              "PendingPushesCompanion(id: <absent>, targetTableName: clients, recordId: 42, payloadJson: {}, "
              "onConflict: null, retryCount: <absent>, createdAt: <absent>)");
}

TEST(RowClassTest, ToJsonUsesFieldNamesMillisecondsAndValueNames)
{
    const PendingUpload row = sampleUpload();
    const QJsonObject json = row.toJson();
    // The count catches a field added to or lost from the JSON that the single checks below would
    // not notice.
    EXPECT_EQ(json.keys().size(), 12);
    EXPECT_EQ(json["id"].toInteger(), 7);
    EXPECT_EQ(json["remotePath"].toString(), "DEMO/signatures/7_client.png");
    EXPECT_EQ(json["status"].toString(), "failed");
    EXPECT_EQ(json["direction"].toString(), "download");
    // A missing key would read as undefined, for which isNull() is false, so this also proves that
    // the null field is written.
    EXPECT_TRUE(json["lastError"].isNull());
    EXPECT_EQ(json["createdAt"].toInteger(), row.createdAt.toMSecsSinceEpoch());
    EXPECT_TRUE(json["createdAt"].isDouble()); // a JSON number, not a text
    EXPECT_FALSE(json.contains("created_at"));
}

TEST(RowClassTest, ToColumnsConvertsToStoredForms)
{
    const PendingUpload row = sampleUpload();
    const SqlColumns all = row.toColumns(false);
    // Comparing whole name lists checks the order of the columns as well as their presence.
    EXPECT_EQ(all.names(), PendingUploadsTable::tableInfo().columnNames());
    EXPECT_EQ(all.value("status"), SqlValue(QStringLiteral("failed")));
    // The stored form is whole seconds, so the 120 ms of createdAt are lost here but kept in the
    // JSON.
    EXPECT_EQ(all.value("created_at"), SqlValue(row.createdAt.toSecsSinceEpoch()));
    EXPECT_TRUE(all.contains("last_error"));
    // With true, empty values are left out of the columns; with false they are kept as nulls. The
    // filled last_attempt_at stays either way.
    EXPECT_FALSE(row.toColumns(true).contains("last_error"));
    EXPECT_TRUE(row.toColumns(true).contains("last_attempt_at"));
}

TEST(RowClassTest, EqualityAndHashCoverEveryField)
{
    const PendingUpload a = sampleUpload();
    EXPECT_EQ(a, sampleUpload());
    // Equal rows must share a hash, or a lookup in a QHash or QSet would miss them.
    EXPECT_EQ(qHash(a), qHash(sampleUpload()));

    // Each change touches one field. Setting lastError to QString() checks that a present but null
    // string differs from an empty optional, and the added millisecond checks that equality is
    // finer than the stored seconds.
    const std::function<void(PendingUpload &)> changes[] = {
        [](PendingUpload &r) { r.id = 8; },
        [](PendingUpload &r) { r.remotePath += "x"; },
        [](PendingUpload &r) { r.status = PendingUploadStatus::pending; },
        [](PendingUpload &r) { r.lastError = QString(); },
        [](PendingUpload &r) { r.lastAttemptAt = std::nullopt; },
        [](PendingUpload &r) { r.createdAt = r.createdAt.addMSecs(1); },
        // The same instant in UTC is a different zone kind.
        [](PendingUpload &r) { r.createdAt = r.createdAt.toUTC(); },
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        // A fresh copy for each change keeps an earlier difference from hiding a field that
        // equality ignores.
        PendingUpload b = sampleUpload();
        changes[i](b);
        EXPECT_FALSE(a == b) << "change " << i;
    }
}

} // namespace
