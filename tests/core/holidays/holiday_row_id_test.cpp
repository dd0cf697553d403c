// The deterministic row id of a company holiday.
#include "core/holidays/holiday_row_id.h"

#include <gtest/gtest.h>

TEST(HolidayRowIdTest, HashesPaddedDayAndNameUnderTheCompany)
{
    struct Case {
        const char *company;
        QDate date;
        const char *name;
        qint64 id;
    };
    // Expected values are the singleton hash of "holiday|<yyyy-mm-dd>|<name>|<company>".
    const Case cases[] = {
        {"DEMO", QDate(2025, 1, 1), "Capodanno", -257872294488514LL},
        // Year, month and day are zero-padded to four, two and two digits.
        {"ACME", QDate(999, 3, 4), "Festa di Sant'Ambrogio", -17190558680502LL},
        // The name is taken unchanged, hashed by UTF-16 code unit.
        {"DEMO", QDate(2025, 12, 25), "Natale \xF0\x9F\x8E\x84", -108295595495535LL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holidayRowId(QString::fromUtf8(c.company), c.date, QString::fromUtf8(c.name)), c.id);
    }
}

TEST(HolidayRowIdTest, CompanyDayAndNameEachDistinguishRows)
{
    const qint64 base = holidayRowId("DEMO", QDate(2025, 1, 6), "Epifania");
    EXPECT_NE(base, holidayRowId("ACME", QDate(2025, 1, 6), "Epifania"));
    EXPECT_NE(base, holidayRowId("DEMO", QDate(2026, 1, 6), "Epifania"));
    EXPECT_NE(base, holidayRowId("DEMO", QDate(2025, 1, 6), "epifania"));
    EXPECT_LT(base, 0);
}
