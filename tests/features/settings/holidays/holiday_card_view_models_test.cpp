// The holiday calendar card's decisions over a local database and a scripted
// holiday service: the check's message for each outcome, the calendar in
// use, the first eight proposals and the rest counted, the reviewer, the
// country's name, and the region drop-down's entries, selection and save.
#include "holidays_world.h"

#include "features/settings/presentation/cards/holidays/holiday_calendar_section_view_model.h"

#include "support/snack_bar_recorder.h"

#include <gtest/gtest.h>

namespace {

// Polls the condition while the Qt event loop runs, so database updates and coroutine steps can
// arrive between two looks at it. It gives false after 5000 ms, and the callers wrap it in
// ASSERT_TRUE so that a test stops there instead of reading state that never came.
bool waitUntil(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

TEST(HolidayCardTest, CheckMessageOfEachOutcome)
{
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    const AppLocalizations &texts = localizer.catalogue();
    struct Case {
        const char *what;
        std::optional<HolidaySyncOutcome> outcome;
        QString message;
    };
    // The first two numbers are the added and the disappeared holidays. With {0, 2} the "added"
    // sentence is still written, with 0, before the one for the disappeared; only {0, 0} without
    // an error becomes "up to date". The error's own text does not appear in the message.
    const Case cases[] = {
        {"no country", std::nullopt, texts.holidayCheckNoCountry()},
        {"unreachable", HolidaySyncOutcome{0, 0, QStringLiteral("h: HTTP 500")},
         texts.holidayCheckUnreachable()},
        {"added", HolidaySyncOutcome{3, 0, std::nullopt}, texts.holidayCheckAdded(3)},
        {"only disappeared", HolidaySyncOutcome{0, 2, std::nullopt},
         texts.holidayCheckAdded(0) + QLatin1Char(' ') + texts.holidayCheckDisappeared(2)},
        {"both", HolidaySyncOutcome{1, 1, std::nullopt},
         texts.holidayCheckAdded(1) + QLatin1Char(' ') + texts.holidayCheckDisappeared(1)},
        {"up to date", HolidaySyncOutcome{0, 0, std::nullopt}, texts.holidayCheckUpToDate()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HolidayCalendarSectionViewModel::checkMessage(texts, c.outcome), c.message) << c.what;
    }
}

TEST(HolidayCardTest, ShowsEightProposalsByDateAndCountsTheRest)
{
    HolidaysWorld world;
    // Inserted from day 9 down to day 1, the reverse of the expected order, so that "Proposta 1"
    // can come first only if the card sorts by date.
    for (int day = 9; day >= 1; --day) {
        world.addHoliday(QDate(2026, 3, day), QStringLiteral("Proposta %1").arg(day),
                         HolidayStatus::proposed);
    }
    // This row is earlier than the proposals: if rejected rows were taken in, the count would be
    // 10 and "Capodanno" would be the first row.
    world.addHoliday(QDate(2026, 1, 1), QStringLiteral("Capodanno"), HolidayStatus::rejected);
    HolidayCalendarSectionViewModel card(*world.container, world.localizer);
    const AppLocalizations &texts = world.localizer.catalogue();
    ASSERT_TRUE(waitUntil([&] { return card.pendingCount() == 9; }));
    // The list stops at eight while pendingCount() keeps the full number, which gives 9 - 8 = 1
    // for the line about the rest.
    EXPECT_EQ(card.pending()->count(), 8);
    EXPECT_EQ(card.pending()->rows().first().value(QStringLiteral("name")).toString(),
              QStringLiteral("Proposta 1"));
    EXPECT_EQ(card.pending()->rows().last().value(QStringLiteral("name")).toString(),
              QStringLiteral("Proposta 8"));
    EXPECT_EQ(card.moreText(), texts.holidayCalendarAndMore(1));
    EXPECT_EQ(card.pendingTitle(), texts.holidayCalendarPending(9));
    // Only proposed and rejected rows: the built-in calendar.
    EXPECT_EQ(card.inUseText(), texts.holidayCalendarInUseBuiltIn());

    // One confirmed row switches to confirmed mode; the proposals stay.
    world.addHoliday(QDate(2026, 8, 15), QStringLiteral("Ferragosto"), HolidayStatus::confirmed);
    // The wait is on the text because the pending count is 9 before and after the insert, so
    // waiting on the count would not show that the new row had arrived.
    ASSERT_TRUE(waitUntil([&] { return card.inUseText() == texts.holidayCalendarInUseConfirmed(1); }));
    EXPECT_EQ(card.pendingCount(), 9);
    // Eight proposals: no line for the rest.
    world.setStatus(holidayRowId(HolidaysWorld::kCompany, QDate(2026, 3, 9), QStringLiteral("Proposta 9")),
                    HolidayStatus::rejected);
    // The row was found again by the id that addHoliday() derives from company, day and name; a
    // different spelling of any of them would update nothing and this wait would run out.
    ASSERT_TRUE(waitUntil([&] { return card.pendingCount() == 8; }));
    EXPECT_EQ(card.moreText(), QString());
    // An exception in background work reaches only the hook of the world, so without this line it
    // would not fail the test.
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST(HolidayCardTest, ReviewerIsTheLoginEmailElseTheDisplayNameElseTheOffice)
{
    HolidaysWorld world;
    // One card serves all the cases, so its reviewer has to follow the session as it changes.
    HolidayCalendarSectionViewModel card(*world.container, world.localizer);
    struct Case {
        std::optional<QString> email;
        QString displayName;
        QString reviewer;
    };
    const Case cases[] = {
        {QStringLiteral("a@b.example"), QStringLiteral("Anna"), QStringLiteral("a@b.example")},
        {QStringLiteral(""), QStringLiteral("Anna"), QStringLiteral("Anna")},
        {std::nullopt, QStringLiteral("Anna"), QStringLiteral("Anna")},
        {std::nullopt, QString(), QStringLiteral("ufficio")},
    };
    for (const Case &c : cases) {
        // A new session for each case keeps the e-mail of the world's own office login, or of the
        // case before, from reaching the cases without one.
        AppSession session;
        session.role = AppRole::office;
        session.companyCode = HolidaysWorld::kCompany;
        session.email = c.email;
        session.displayName = c.displayName;
        world.container->notifier(sessionProvider).setState(session);
        // Read directly after setState(), with no wait: the reviewer must already be that of the
        // new session.
        EXPECT_EQ(card.reviewer(), c.reviewer) << c.displayName.toStdString();
    }
}

TEST(HolidayCardTest, RegionPickerNamesTheStoredCountryInTheViewsLanguage)
{
    HolidaysWorld world;
    HolidayRegionPickerViewModel picker(*world.container, world.localizer);
    // A pointer, because it is set again to the current catalogue after the language changes
    // below.
    const AppLocalizations *texts = &world.localizer.catalogue();
    ASSERT_TRUE(waitUntil([&] { return picker.countryText() == texts->holidayRegionNotSet(); }));
    EXPECT_FALSE(picker.countrySet());
    EXPECT_EQ(picker.buttonText(), texts->countryPickerTitle());

    // The code is stored in lower case and must still be found as Switzerland.
    world.setRegion(QStringLiteral("ch"));
    ASSERT_TRUE(waitUntil([&] { return picker.countrySet(); }));
    EXPECT_EQ(picker.countryText(), QStringLiteral("Svizzera"));
    EXPECT_EQ(picker.buttonText(), texts->holidayRegionChange());
    world.localizer.setLocale(QStringLiteral("de"));
    texts = &world.localizer.catalogue();
    // With German set, the expected country name is the English one, while the button's text comes
    // from the German catalogue. Both are read without a wait after setLocale().
    EXPECT_EQ(picker.countryText(), QStringLiteral("Switzerland"));
    EXPECT_EQ(picker.buttonText(), texts->holidayRegionChange());

    // A code the table does not know (it may arrive with a synced row).
    world.setRegion(QStringLiteral("XK"));
    ASSERT_TRUE(waitUntil([&] { return !picker.countrySet(); }));
    EXPECT_EQ(picker.countryText(), texts->holidayRegionNotSet());
}

TEST(HolidayCardTest, RegionDropDownOffersNationalOnlyAndTheListedSubdivisions)
{
    HolidaysWorld world;
    world.script->subdivisions = {{QStringLiteral("DE-BY"), QStringLiteral("Bayern")},
                                  {QStringLiteral("DE-BE"), QStringLiteral("Berlin")}};
    world.setRegion(QStringLiteral("DE"), QStringLiteral("DE-BY"));
    HolidayRegionPickerViewModel picker(*world.container, world.localizer);
    // The same field object is used to the end, so it must take up later changes of region by
    // itself.
    HolidaySubdivisionFieldViewModel *field = picker.subdivisionField();
    const AppLocalizations &texts = world.localizer.catalogue();
    ASSERT_TRUE(waitUntil([&] { return field->state() == QLatin1String("list"); }));
    EXPECT_EQ(field->entries(),
              (QStringList{texts.holidayRegionNationalOnly(), QStringLiteral("Bayern (DE-BY)"),
                           QStringLiteral("Berlin (DE-BE)")}));
    // National only holds index 0, so the subdivisions start at 1: DE-BY is 1 and DE-BE is 2.
    EXPECT_EQ(field->currentIndex(), 1);
    // The scripted fetcher notes each request, so equality with a one-element list also shows that
    // the service was asked just once so far.
    EXPECT_EQ(world.script->subdivisionQueries, QStringList{QStringLiteral("DE")});

    // A choice is stored and clears the time of the last check.
    world.markChecked(QDateTime::currentDateTime());
    // The time stored just before gives this choice something to clear; otherwise the check for an
    // absent time would pass without proving anything.
    field->choose(2);
    ASSERT_TRUE(
        waitUntil([&] { return world.settings()->holidaySubdivisionCode == QStringLiteral("DE-BE"); }));
    EXPECT_FALSE(world.settings()->holidaysCheckedAt);
    ASSERT_TRUE(waitUntil([&] { return field->currentIndex() == 2; }));
    field->choose(0);
    ASSERT_TRUE(waitUntil([&] { return world.settings()->holidaySubdivisionCode == QString(); }));
    EXPECT_EQ(world.settings()->holidayCountryCode, QStringLiteral("DE"));

    // A stored subdivision the service no longer lists shows as national
    // only and stays stored.
    world.setRegion(QStringLiteral("DE"), QStringLiteral("DE-HH"));
    // The index is already 0 from choose(0), so the wait is on the picker's code; only then does
    // the index say anything about DE-HH.
    ASSERT_TRUE(waitUntil([&] { return picker.subdivisionCode() == QStringLiteral("DE-HH"); }));
    EXPECT_EQ(field->currentIndex(), 0);
    // Showing index 0 must not write back, or merely displaying the card would replace the
    // office's stored region.
    EXPECT_EQ(world.settings()->holidaySubdivisionCode, QStringLiteral("DE-HH"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
}

TEST(HolidayCardTest, RegionDropDownGivesWayToALineWithoutSubdivisions)
{
    // The script's subdivision list is empty by default, so the first pass tests an empty answer
    // and the second an exception from the fetcher. Both must end in the same "none" state, each
    // in a world of its own so that nothing loaded earlier is reused.
    for (const bool fails : {false, true}) {
        HolidaysWorld world;
        world.script->subdivisionsFail = fails;
        world.setRegion(QStringLiteral("IT"));
        HolidayRegionPickerViewModel picker(*world.container, world.localizer);
        ASSERT_TRUE(waitUntil([&] { return picker.subdivisionField()->state() == QLatin1String("none"); }))
            << (fails ? "failed" : "empty");
    }
}

} // namespace
