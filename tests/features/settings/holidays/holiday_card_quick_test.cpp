// The holiday calendar card driven in a Qt Quick window with the mouse and
// keys: a country typed in the picker and picked (stored national only, the
// check time cleared, the snack bar), a search without match and a cancel; a
// region chosen from the drop-down; a proposal confirmed and one rejected by
// the login e-mail; check-now with each outcome's message; the export
// through the fake file picker, cancelled, failed and with nothing to export.
#include "holidays_window.h"

#include "features/settings/domain/holidays_csv.h"

#include "support/fake_file_picker.h"
#include "support/theme_environment.h"

#include <QFile>
#include <QTemporaryDir>

using namespace render_support;

namespace {

// Each test prepares stored settings, holidays or scripted service answers in the world, opens the
// card with show() and drives it by item name. Results are checked on both sides: what the window
// displays and what the world has stored. The card answers asynchronously, so the steps wait for a
// condition with a time limit, and short fixed pauses stand where a popup is settling or nothing
// is expected to happen. The script can be replaced while the window is open, which lets one test
// walk through several outcomes in a set order.
const auto *const themeEnvironment = addThemeEnvironment();

// Types the text into the focused field, key by key.
void typeText(QQuickWindow *window, const QString &text)
{
    // The keys go to the window, which passes them to the item with active focus. A character
    // outside Latin-1 would become a zero here, so the texts typed have to stay within it.
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

// The helpers reach through the view, which is empty until show() has run, so a test calls show()
// before any of them. Data that the card should find on opening goes into the world before that.
class HolidayCardQuickTest : public ::testing::Test {
protected:
    void show()
    {
        view.emplace(world, QSize(1000, 900));
        ASSERT_TRUE(view->window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    }
    void TearDown() override
    {
        // A test that ended before show() has no view to ask. The warnings are read before the
        // reset because the capture belongs to the view.
        if (view) {
            EXPECT_TRUE(view->messages.qmlWarnings().isEmpty())
                << view->messages.qmlWarnings().join(QLatin1Char('\n')).toStdString();
        }
        // The view closes before the world's errors are read, so an error raised while closing
        // counts as well.
        view.reset();
        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
            << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }
    QQuickWindow *window() const { return view->window; }
    const AppLocalizations &texts() const { return world.localizer.catalogue(); }
    QQuickItem *shown(const QString &name) { return waitUntilShown(window(), name); }
    bool snackBarShows(const QString &text)
    {
        // The comparison is with the bar showing now and needs the exact text; a bar that already
        // carries it passes at once.
        return QTest::qWaitFor([&] { return view->snackBarText() == text; }, 5000);
    }
    void clickButton(const QString &name)
    {
        QQuickItem *button = shown(name);
        ASSERT_TRUE(button) << name.toStdString();
        // The card can be taller than the window, and a mouse click reaches only what lies inside
        // it, so the button is scrolled into view first.
        view->scrollTo(button);
        click(window(), button);
    }
    // Opens the picker from the card and waits until it stands open.
    QQuickItem *openPicker()
    {
        clickButton(QStringLiteral("holidayCountryButton"));
        QQuickItem *field = shown(QStringLiteral("countrySearchField"));
        // Typed keys arrive only once the search field has the focus; a field that was never found
        // fails here as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return field && field->hasActiveFocus(); }, 5000));
        // The focus can come while the popup is still moving; the pause keeps later clicks on rows
        // from missing their place.
        QTest::qWait(300);
        return field;
    }
    bool pickerClosed()
    {
        return QTest::qWaitFor([&] { return !shows(window(), QStringLiteral("countrySearchField")); }, 5000);
    }

    // Declared before the view, so the world outlives the window built on it.
    HolidaysWorld world;
    std::optional<HolidaysView> view;
};

TEST_F(HolidayCardQuickTest, TypingInThePickerAndPickingStoresTheCountryNationalOnly)
{
    // Country, region and check time all start filled, so that the test can tell a cleared value
    // from one that was never set.
    world.setRegion(QStringLiteral("DE"), QStringLiteral("DE-BY"));
    world.markChecked(QDateTime::currentDateTime());
    show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window(), QStringLiteral("holidayCountry")) == "Germania"; }, 5000));

    // A search without match, then Cancel: nothing changes.
    openPicker();
    // The trailing space is part of the test: the message must repeat the text as typed, "xyz "
    // and not "xyz".
    typeText(window(), QStringLiteral("xyz "));
    QQuickItem *noMatch = shown(QStringLiteral("countryNoMatch"));
    ASSERT_TRUE(noMatch);
    EXPECT_EQ(noMatch->property("text").toString(), texts().holidayRegionNoMatch(QStringLiteral("xyz ")));
    EXPECT_FALSE(shows(window(), QStringLiteral("countryList")));
    click(window(), shown(QStringLiteral("countryPickerCancel")));
    ASSERT_TRUE(pickerClosed());
    // Gives a write or a snack bar set off by the cancel time to appear before their absence is
    // checked.
    QTest::qWait(100);
    EXPECT_EQ(world.settings()->holidayCountryCode, QStringLiteral("DE"));
    EXPECT_TRUE(view->snackBars.isEmpty());

    // The search text lives as long as the dialog: it opens empty again.
    QQuickItem *field = openPicker();
    EXPECT_EQ(field->property("text").toString(), QString());
    // The lower-case "svizz" has to find "Svizzera", so the search goes by the displayed name and
    // ignores case.
    typeText(window(), QStringLiteral("svizz"));
    QQuickItem *row = shown(QStringLiteral("country:CH"));
    ASSERT_TRUE(row);
    click(window(), row);
    ASSERT_TRUE(pickerClosed());
    ASSERT_TRUE(snackBarShows(texts().holidayRegionSaved(QStringLiteral("Svizzera"))));
    const std::optional<CompanyAttendanceSetting> stored = world.settings();
    EXPECT_EQ(stored->holidayCountryCode, QStringLiteral("CH"));
    EXPECT_EQ(stored->holidaySubdivisionCode.value_or(QStringLiteral("<none>")), QString());
    // The old check time belonged to the calendar of Germany and says nothing about that of
    // Switzerland.
    EXPECT_FALSE(stored->holidaysCheckedAt);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return textOf(window(), QStringLiteral("holidayCountry")) == QStringLiteral("Svizzera"); },
        5000));
}

TEST_F(HolidayCardQuickTest, ChoosingARegionStoresItsCode)
{
    // The script is filled before show(), so the region list is there when the card first asks for
    // it.
    world.script->subdivisions = {{QStringLiteral("DE-BY"), QStringLiteral("Bayern")},
                                  {QStringLiteral("DE-BE"), QStringLiteral("Berlin")}};
    world.setRegion(QStringLiteral("DE"));
    show();
    QQuickItem *box = shown(QStringLiteral("holidaySubdivisionBox"));
    ASSERT_TRUE(box);
    // A country stored without a region shows the national entry as the current choice.
    EXPECT_EQ(box->property("displayText").toString(), texts().holidayRegionNationalOnly());
    view->scrollTo(box);
    click(window(), box);
    QQuickItem *entry = nullptr;
    // The entry is looked for by its displayed text, name and code together; the assignment inside
    // the condition keeps the item found for the click below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (entry = buttonShowing(window()->contentItem(), QStringLiteral("Berlin (DE-BE)"))); },
        5000));
    QTest::qWait(300);
    click(window(), entry);
    // What is stored is the bare code, not the text of the entry, and the country beside it stays
    // as it was.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return world.settings()->holidaySubdivisionCode == QStringLiteral("DE-BE"); }, 5000));
    EXPECT_EQ(world.settings()->holidayCountryCode, QStringLiteral("DE"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return box->property("displayText").toString() == QStringLiteral("Berlin (DE-BE)"); }, 5000));
}

TEST_F(HolidayCardQuickTest, ConfirmAndRejectAreRecordedByTheLoginEmail)
{
    // The id returned here is part of the row's object name, so each proposal can be addressed on
    // its own.
    const qint64 first = world.addHoliday(QDate(2026, 6, 2), QStringLiteral("Festa della Repubblica"),
                                          HolidayStatus::proposed);
    const qint64 second =
        world.addHoliday(QDate(2026, 8, 15), QStringLiteral("Ferragosto"), HolidayStatus::proposed);
    show();
    QQuickItem *firstRow = shown(QStringLiteral("holidayPendingRow:%1").arg(first));
    ASSERT_TRUE(firstRow);
    view->scrollTo(firstRow);
    // The buttons have the same names in each row, so the search starts at the row and not at the
    // window.
    click(window(), findItem(firstRow, QStringLiteral("holidayConfirm")));
    // Looked up after the first click, because a reviewed proposal leaves the list and the rows
    // below it can move.
    QQuickItem *secondRow = shown(QStringLiteral("holidayPendingRow:%1").arg(second));
    ASSERT_TRUE(secondRow);
    click(window(), findItem(secondRow, QStringLiteral("holidayReject")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shows(window(), QStringLiteral("holidayPending")); }, 5000));
    const QList<CompanyHoliday> rows = world.holidays();
    // The June holiday comes first and the August one second, in the order they were added as well
    // as by date; the checks by index rely on this.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].status, HolidayStatus::confirmed);
    EXPECT_EQ(rows[1].status, HolidayStatus::rejected);
    for (const CompanyHoliday &row : rows) {
        EXPECT_EQ(row.reviewedBy.value_or(QString()), HolidaysWorld::kEmail);
        EXPECT_TRUE(row.reviewedAt);
    }
    // Of the two reviewed holidays only the confirmed one counts as in use, hence 1.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return textOf(window(), QStringLiteral("holidayCalendarInUse")) ==
                   texts().holidayCalendarInUseConfirmed(1);
        },
        5000));
}

TEST_F(HolidayCardQuickTest, CheckNowShowsTheMessageOfEachOutcome)
{
    show();
    // No country yet.
    clickButton(QStringLiteral("holidayCheckNow"));
    ASSERT_TRUE(snackBarShows(texts().holidayCheckNoCountry()));

    world.setRegion(QStringLiteral("IT"));
    // The services fail.
    world.script->fetch = [](const QString &, const std::optional<QString> &, int) {
        // The second member carries the failure. Its detail does not reach the user, who gets the
        // general message for unreachable services, and the check time stays empty because nothing
        // was checked.
        return HolidayFetchResult{{}, QStringLiteral("127.0.0.1: HTTP 503")};
    };
    clickButton(QStringLiteral("holidayCheckNow"));
    ASSERT_TRUE(snackBarShows(texts().holidayCheckUnreachable()));
    EXPECT_FALSE(world.settings()->holidaysCheckedAt);

    // Two new holidays in the first year.
    const int year = QDate::currentDate().year();
    world.script->fetch = [year](const QString &, const std::optional<QString> &, int asked) {
        // Any year but the current one gets an empty answer without a failure, so the total stays
        // at two however many years the check asks for.
        if (asked != year) {
            return HolidayFetchResult{};
        }
        const auto holiday = [](QDate date, const QString &name) {
            FetchedHoliday fetched;
            fetched.date = date;
            fetched.name = name;
            return fetched;
        };
        return HolidayFetchResult{{holiday(QDate(year, 6, 2), QStringLiteral("Festa della Repubblica")),
                                   holiday(QDate(year, 8, 15), QStringLiteral("Ferragosto"))},
                                  std::nullopt};
    };
    clickButton(QStringLiteral("holidayCheckNow"));
    ASSERT_TRUE(snackBarShows(texts().holidayCheckAdded(2)));
    EXPECT_TRUE(world.settings()->holidaysCheckedAt);
    ASSERT_TRUE(shown(QStringLiteral("holidayPending")));

    // The same again: up to date.
    view->messenger.hideCurrentSnackBar();
    // Both holidays are already stored as proposals, so the same answer adds nothing.
    clickButton(QStringLiteral("holidayCheckNow"));
    ASSERT_TRUE(snackBarShows(texts().holidayCheckUpToDate()));

    // Both confirmed, then the services list neither: two gone.
    for (const CompanyHoliday &row : world.holidays()) {
        world.setStatus(row.id, HolidayStatus::confirmed);
    }
    // An empty list without a failure is a valid answer, unlike the HTTP 503 above, so the
    // confirmed holidays it lacks count as gone. The message then joins both parts with a space: 0
    // added, 2 disappeared.
    world.script->fetch = [](const QString &, const std::optional<QString> &, int) {
        return HolidayFetchResult{};
    };
    clickButton(QStringLiteral("holidayCheckNow"));
    ASSERT_TRUE(
        snackBarShows(texts().holidayCheckAdded(0) + QLatin1Char(' ') + texts().holidayCheckDisappeared(2)));
}

TEST_F(HolidayCardQuickTest, ExportSavesTheCsvThroughThePicker)
{
    // The fake is not handed to the view; creating it is enough for the export to reach it, so it
    // is created before the window and lives to the end of the test.
    FakeFilePicker picker;
    show();
    // Nothing to export yet.
    clickButton(QStringLiteral("holidayExport"));
    ASSERT_TRUE(snackBarShows(texts().holidayExportEmpty()));
    // With an empty calendar the export ends before the user is asked for a place.
    EXPECT_TRUE(picker.saveRequests.isEmpty());

    // Neither holiday is confirmed, yet both belong in the file: the export covers the stored rows
    // whatever their status.
    world.addHoliday(QDate(2026, 6, 2), QStringLiteral("Festa della Repubblica"), HolidayStatus::proposed);
    world.addHoliday(QDate(2026, 8, 15), QStringLiteral("Ferragosto"), HolidayStatus::rejected);
    // Waits until the card has taken in the new rows, or the export could still find the calendar
    // empty.
    ASSERT_TRUE(shown(QStringLiteral("holidayPending")));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The answers are used up in order, one for each request: the first export saves into the
    // folder, the second is cancelled, the third fails.
    picker.saveAnswers = {folder.path(), FakeFilePicker::Cancel{},
                          FakeFilePicker::Fail{QStringLiteral("disco pieno")}};

    view->messenger.hideCurrentSnackBar();
    clickButton(QStringLiteral("holidayExport"));
    ASSERT_TRUE(snackBarShows(texts().holidayExportDone()));
    ASSERT_EQ(picker.saveRequests.size(), 1);
    EXPECT_EQ(picker.saveRequests[0].title, texts().holidayExportDialogTitle());
    EXPECT_EQ(picker.saveRequests[0].fileName, QStringLiteral("calendario_festivo.csv"));
    QFile saved(folder.filePath(QStringLiteral("calendario_festivo.csv")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The expected bytes come from the export's own function over the stored rows, so this proves
    // that the file arrives complete and unaltered, not that the CSV format is right.
    EXPECT_EQ(saved.readAll(), holidaysCsvBytes(world.holidays()));

    // Cancelled: no message.
    view->messenger.hideCurrentSnackBar();
    QTest::qWait(200);
    // Counted after the pause, so that a bar arriving late from the step before is not taken for
    // one of the cancelled export.
    const qsizetype before = view->snackBars.size();
    clickButton(QStringLiteral("holidayExport"));
    // The second request proves that the picker was asked; only from then on does a missing
    // message mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.saveRequests.size() == 2; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(view->snackBars.size(), before);

    // A failed write names the failure.
    clickButton(QStringLiteral("holidayExport"));
    ASSERT_TRUE(snackBarShows(texts().holidayExportFailed(QStringLiteral("disco pieno"))));
}

} // namespace
