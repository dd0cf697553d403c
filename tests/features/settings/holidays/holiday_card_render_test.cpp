// Renders the holiday calendar card and the country picker in German and
// Italian at a desktop and a phone size, for a person to look at: no country
// with the built-in calendar; the confirmed calendar with a region list and
// nine proposals (eight rows and the line for the rest); a region list that
// failed; the picker with every country and with a search without match.
// Each state's texts are checked to show whole. Pictures go to
// <build>/renders/.
#include "holidays_window.h"

#include "support/text_layout_check.h"
#include "support/theme_environment.h"

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Each test hands a preparation and a check to one helper, which runs the pair for two languages
// and two sizes, four times in all, with a new world and window each time. The preparation fills
// settings, holidays and scripted answers before the card exists. The check waits for the item
// that marks the wanted state, compares its texts, examines the layout and saves a picture under a
// name made of state, language and size. QML warnings and uncaught errors are looked at after the
// check, so they cover whatever it did.
const auto *const themeEnvironment = addThemeEnvironment();

const QSize kSizes[] = {QSize(1280, 800), QSize(390, 844)};

// Examines only the texts below the given root, so a caller passes the section or the dialog part
// it means. The description serves the failure message alone.
void expectTextsWhole(QQuickWindow *window, const QString &what, QQuickItem *root)
{
    // Positions and widths are final only once the window has settled; measured earlier, a text
    // could seem cut or overlapping.
    ASSERT_TRUE(waitUntilSettled(window));
    ASSERT_TRUE(root) << what.toStdString();
    QStringList problems = textLayoutProblems(root);
    // A proposal's name stands on one line, cut with an ellipsis.
    problems.removeIf([](const QString &problem) {
        // Both ends have to match, so only the cut itself is excused: another problem of a
        // proposal's name, or a cut in another text, still fails.
        return problem.startsWith(QLatin1String("holidayPendingName ")) &&
               problem.endsWith(QLatin1String(" is cut off (elided or truncated)"));
    });
    EXPECT_TRUE(problems.isEmpty()) << what.toStdString() << ":\n"
                                    << problems.join(QLatin1Char('\n')).toStdString();
}

// A failed ASSERT inside the check leaves only the check, so the warnings are still examined and
// the remaining combinations still run. One that fails in this function ends them all.
template <typename Prepare, typename Check> void inEachLanguageAndSize(Prepare prepare, Check check)
{
    for (const QString &language : {QStringLiteral("de"), QStringLiteral("it")}) {
        for (const QSize size : kSizes) {
            // A new world for each combination keeps rows from piling up: with a shared one the
            // second run would hold eighteen proposals instead of nine.
            HolidaysWorld world;
            world.localizer.setLocale(language);
            // Runs before the view is built, so the card finds the language and the data when it
            // first loads.
            prepare(world);
            HolidaysView view(world, size);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // The name passed on reads like "de_1280x800"; the checks put the state before it, so
            // no two pictures share a file.
            check(world, view, QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height()));
            EXPECT_TRUE(view.messages.qmlWarnings().isEmpty())
                << view.messages.qmlWarnings().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(world.uncaughtErrors.isEmpty());
        }
    }
}

TEST(HolidayCardRenderTest, NoCountryWithTheBuiltInCalendar)
{
    // Nothing to prepare: a new world has neither a country nor holidays.
    inEachLanguageAndSize([](HolidaysWorld &) {},
                          [](HolidaysWorld &world, HolidaysView &view, const QString &name) {
                              ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("holidayCountry")));
                              EXPECT_EQ(textOf(view.window, QStringLiteral("holidayCountry")),
                                        world.localizer.catalogue().holidayRegionNotSet());
                              // The region field needs a country and the proposals section needs a
                              // proposal, so both must be missing here.
                              EXPECT_FALSE(shows(view.window, QStringLiteral("holidaySubdivisionField")));
                              EXPECT_FALSE(shows(view.window, QStringLiteral("holidayPending")));
                              expectTextsWhole(view.window, QStringLiteral("no country"),
                                               item(view.window, QStringLiteral("holidayCalendarSection")));
                              saveRender(view.window, QStringLiteral("holiday_card_no_country_") + name);
                          });
}

TEST(HolidayCardRenderTest, ConfirmedCalendarWithRegionsAndNineProposals)
{
    inEachLanguageAndSize(
        [](HolidaysWorld &world) {
            // The list has to contain the stored region, because the box turns the code DE-BY into
            // "Bayern (DE-BY)" with its help.
            world.script->subdivisions = {{QStringLiteral("DE-BW"), QStringLiteral("Baden-Württemberg")},
                                          {QStringLiteral("DE-BY"), QStringLiteral("Bayern")},
                                          {QStringLiteral("DE-BE"), QStringLiteral("Berlin")}};
            world.setRegion(QStringLiteral("DE"), QStringLiteral("DE-BY"));
            // These two are the confirmed holidays that the calendar line counts below.
            world.addHoliday(QDate(2026, 1, 1), QStringLiteral("Neujahr"), HolidayStatus::confirmed);
            world.addHoliday(QDate(2026, 12, 25), QStringLiteral("1. Weihnachtstag"),
                             HolidayStatus::confirmed);
            // Names and dates belong together by position, so a name added here needs its date in
            // the list below. The very long seventh name tries the cut with an ellipsis and, in
            // this order, falls within the eight rows shown.
            const QStringList names{
                QStringLiteral("Heilige Drei Könige"),
                QStringLiteral("Karfreitag"),
                QStringLiteral("Ostermontag"),
                QStringLiteral("Tag der Arbeit"),
                QStringLiteral("Christi Himmelfahrt"),
                QStringLiteral("Pfingstmontag"),
                QStringLiteral("Fronleichnam (nur in Gemeinden mit überwiegend katholischer Bevölkerung)"),
                QStringLiteral("Mariä Himmelfahrt"),
                QStringLiteral("Tag der Deutschen Einheit")};
            // In ascending order, so the order of adding and the order by date are the same.
            const QList<QDate> dates{QDate(2026, 1, 6), QDate(2026, 4, 3),  QDate(2026, 4, 6),
                                     QDate(2026, 5, 1), QDate(2026, 5, 14), QDate(2026, 5, 25),
                                     QDate(2026, 6, 4), QDate(2026, 8, 15), QDate(2026, 10, 3)};
            for (qsizetype i = 0; i < names.size(); ++i) {
                world.addHoliday(dates[i], names[i], HolidayStatus::proposed);
            }
        },
        [](HolidaysWorld &world, HolidaysView &view, const QString &name) {
            const AppLocalizations &texts = world.localizer.catalogue();
            QQuickItem *box = waitUntilShown(view.window, QStringLiteral("holidaySubdivisionBox"));
            ASSERT_TRUE(box);
            EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("Bayern (DE-BY)"));
            ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("holidayPendingMore")));
            // Nine proposals less the eight rows shown leave one for this line.
            EXPECT_EQ(textOf(view.window, QStringLiteral("holidayPendingMore")),
                      texts.holidayCalendarAndMore(1));
            EXPECT_EQ(textOf(view.window, QStringLiteral("holidayCalendarInUse")),
                      texts.holidayCalendarInUseConfirmed(2));
            // The limit of eight lies in the model itself and not just in what the window paints.
            EXPECT_EQ(view.viewModel->pending()->count(), 8);
            expectTextsWhole(view.window, QStringLiteral("confirmed"),
                             item(view.window, QStringLiteral("holidayCalendarSection")));
            saveRender(view.window, QStringLiteral("holiday_card_confirmed_top_") + name);
            // The end of the list can lie below the window's edge, above all at the phone size, so
            // a second picture is taken after scrolling there.
            view.scrollTo(item(view.window, QStringLiteral("holidayPendingMore")));
            saveRender(view.window, QStringLiteral("holiday_card_confirmed_proposals_") + name);
        });
}

TEST(HolidayCardRenderTest, RegionListThatFailed)
{
    inEachLanguageAndSize(
        [](HolidaysWorld &world) {
            // Only the region list fails; the country stays set and shown, and a notice takes the
            // place of the drop-down.
            world.script->subdivisionsFail = true;
            world.setRegion(QStringLiteral("IT"));
        },
        [](HolidaysWorld &world, HolidaysView &view, const QString &name) {
            ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("holidayNoSubdivisions")));
            EXPECT_FALSE(shows(view.window, QStringLiteral("holidaySubdivisionBox")));
            // Only the Italian run expects the Italian name; the German run expects "Italy".
            EXPECT_EQ(textOf(view.window, QStringLiteral("holidayCountry")),
                      world.localizer.localeName().startsWith(QLatin1String("it")) ? QStringLiteral("Italia")
                                                                                   : QStringLiteral("Italy"));
            expectTextsWhole(view.window, QStringLiteral("failed regions"),
                             item(view.window, QStringLiteral("holidayCalendarSection")));
            saveRender(view.window, QStringLiteral("holiday_card_regions_failed_") + name);
        });
}

TEST(HolidayCardRenderTest, PickerWithEveryCountryAndWithoutMatch)
{
    inEachLanguageAndSize(
        [](HolidaysWorld &) {},
        [](HolidaysWorld &world, HolidaysView &view, const QString &name) {
            click(view.window, waitUntilShown(view.window, QStringLiteral("holidayCountryButton")));
            QQuickItem *field = waitUntilShown(view.window, QStringLiteral("countrySearchField"));
            ASSERT_TRUE(field);
            // The keys typed further down go to whichever item has the focus, so the field must
            // have it first.
            ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, 5000));
            // A country row on show means that the list is filled, so the picture does not catch
            // an empty picker.
            ASSERT_TRUE(waitUntilShown(view.window, QStringLiteral("country:AD")));
            QQuickItem *content = item(view.window, QStringLiteral("countryPickerContent"));
            // The limit matters in the wide window, where the dialog must not stretch with the
            // 1280 pixels on offer.
            EXPECT_LE(content->width(), 420);
            expectTextsWhole(view.window, QStringLiteral("picker"), content);
            // The title is examined as a root of its own, next to the content.
            expectTextsWhole(view.window, QStringLiteral("picker title"),
                             item(view.window, QStringLiteral("countryPickerTitle")));
            saveRender(view.window, QStringLiteral("country_picker_all_") + name);

            // Going through a QByteArray leaves out the closing zero of the literal, which a loop
            // over the plain char array would send as one more key.
            for (const char c : QByteArray("atlantide")) {
                QTest::keyClick(view.window, c);
            }
            QQuickItem *noMatch = waitUntilShown(view.window, QStringLiteral("countryNoMatch"));
            ASSERT_TRUE(noMatch);
            EXPECT_EQ(noMatch->property("text").toString(),
                      world.localizer.catalogue().holidayRegionNoMatch(QStringLiteral("atlantide")));
            // The dialog has stayed open since the first picture, so the content item found then
            // is still the one to examine.
            expectTextsWhole(view.window, QStringLiteral("no match"), content);
            saveRender(view.window, QStringLiteral("country_picker_no_match_") + name);
        });
}

} // namespace
