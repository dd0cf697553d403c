// The decisions of the technician and vehicle views: the deadline chips'
// day count and state, the technicians' search, the lists' states and card
// texts, the card's active switch, the forms' save rules, the technician
// drop-down of the vehicle form and the deletes. Writes go to a local
// database; the backend is out of reach.
#include "features/office/presentation/screens/technicians_view_model.h"
#include "features/office/presentation/screens/vehicles_view_model.h"
#include "features/office/presentation/widgets/deadline_chip_state.h"

#include "core/utils/password_hash.h"
#include "l10n/generated/app_localizations.h"
#include "master_data_world.h"
#include "support/scoped_time_zone.h"

#include <QSignalSpy>

namespace {

// Local time, since no zone is passed. The mid-morning hour matters: 12 and 30 hours back both
// land on 9 March, yet the chip cases below expect different states for them. The picker limits
// and formatted dates in later tests are also computed from this date.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// Fills just the two fields that the search looks at. The text goes through fromUtf8, so accented
// literals would survive.
Technician technicianNamed(const char *name, const char *code)
{
    Technician technician;
    technician.fullName = QString::fromUtf8(name);
    technician.technicianCode = QString::fromUtf8(code);
    return technician;
}

// Reduces a result to its names in their existing order, so a comparison checks the order as well
// as the content and a failure prints readable text.
QStringList namesOf(const QList<Technician> &technicians)
{
    QStringList names;
    for (const Technician &technician : technicians) {
        names.append(technician.fullName);
    }
    return names;
}

} // namespace

// The state follows from the day count: below 0 is expired, 0 to 30 is dueSoon, 31 or more is ok,
// and a missing deadline is notSet. The count is in whole 24-hour steps cut toward zero, not a
// difference of dates.
TEST(DeadlineChipStateTest, StateByCalendarDaysFromNow)
{
    struct Case {
        const char *name;
        std::optional<QDateTime> deadline;
        DeadlineChipState expected;
    };
    // Worked through: 12 hours past is half a day, cut to 0, so still dueSoon; 30 hours past is
    // -1.25 days, cut to -1, so expired. 744 hours are exactly 31 days and give ok, while one
    // minute less is cut to 30 and gives dueSoon.
    const QList<Case> cases = {
        {"12 hours past", kNow.addSecs(-12 * 3600), DeadlineChipState::dueSoon},
        {"30 hours past", kNow.addSecs(-30 * 3600), DeadlineChipState::expired},
        {"exactly 744 hours ahead", kNow.addSecs(744 * 3600), DeadlineChipState::ok},
        {"a minute less than 744 hours", kNow.addSecs(744 * 3600 - 60), DeadlineChipState::dueSoon},
        {"36 hours ahead", kNow.addSecs(36 * 3600), DeadlineChipState::dueSoon},
        {"now", kNow, DeadlineChipState::dueSoon},
        {"none", std::nullopt, DeadlineChipState::notSet},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(deadlineChipState(c.deadline, kNow), c.expected) << c.name;
    }
    // 36 hours are 1.5 days and count as 1. Rounding to the nearest day would give 2 here.
    EXPECT_EQ(deadlineDayCount(kNow.addSecs(36 * 3600), kNow), 1);
    EXPECT_EQ(deadlineDayCount(kNow.addSecs(-30 * 3600), kNow), -1);
    EXPECT_EQ(deadlineDayCount(kNow.addDays(400), kNow), 400);
    // One second short of 400 days in the past counts as -399, which pins the cut toward zero for
    // negative values. Rounding down would give -400, and would also turn a deadline 12 hours past
    // into an expired one.
    EXPECT_EQ(deadlineDayCount(kNow.addDays(-400).addSecs(1), kNow), -399);
}

// Day counts are taken from the clock readings of both moments, not from the seconds elapsed
// between them. Dividing elapsed seconds by 86400 would shift the switch moments by an hour
// whenever a clock change lies in between.
TEST(DeadlineChipStateTest, AcrossADaylightSavingChangeTheSwitchMomentsStayOnTheClock)
{
    // Must come before the dates below and stay alive until the end of the test, because local
    // date-times are interpreted in the zone in force. In a zone without these clock changes the
    // cases would no longer exercise the difference.
    const ScopedTimeZone rome("Europe/Rome");
    const auto at = [](int year, int month, int day, int hour, int minute) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute));
    };
    struct Case {
        const char *name;
        QDateTime deadline;
        QDateTime now;
        DeadlineChipState expected;
    };
    // Clocks go forward on 29 March 2026 and back on 25 October 2026.
    const QList<Case> cases = {
        // 31 calendar days ahead are 743 hours: still green at the midnight
        // that begins day D-31, orange a minute later.
        {"green at the midnight of D-31", at(2026, 4, 28, 0, 0), at(2026, 3, 28, 0, 0), DeadlineChipState::ok},
        {"orange a minute later", at(2026, 4, 28, 0, 0), at(2026, 3, 28, 0, 1), DeadlineChipState::dueSoon},
        // Day D of 25 hours: orange until its last minute, red from the
        // midnight that ends it.
        {"orange late on a 25-hour day", at(2026, 10, 25, 0, 0), at(2026, 10, 25, 23, 30),
         DeadlineChipState::dueSoon},
        {"red from the midnight that ends it", at(2026, 10, 25, 0, 0), at(2026, 10, 26, 0, 0),
         DeadlineChipState::expired},
    };
    // For the 25-hour day, 00:00 to 23:30 is 24.5 real hours but 23.5 hours on the clock, so the
    // count is 0 and the chip stays dueSoon. At the next midnight the clock difference is a full
    // day, the count is -1 and the chip is expired.
    for (const Case &c : cases) {
        EXPECT_EQ(deadlineChipState(c.deadline, c.now), c.expected) << c.name;
    }
}

// The query is trimmed at its ends and then looked for as a substring of the name or the code,
// ignoring case. Matches keep the order of the input list.
TEST(TechnicianSearchTest, NameOrCodeAnywhereInAnyCase)
{
    const QList<Technician> all = {technicianNamed("Anna Bianchi", "MX-7"), technicianNamed("Luca Verdi", "t02"),
                                   technicianNamed("Mario Rossi", "T01")};
    struct Case {
        const char *query;
        QStringList expected;
    };
    // A blank query matches everybody. "x-7" is found in the middle of the code MX-7, "T0" finds
    // both t02 and T01, and "a v" shows that an inner space is kept and matched literally, here
    // across "Luca Verdi".
    const QList<Case> cases = {
        {"", {"Anna Bianchi", "Luca Verdi", "Mario Rossi"}},
        {"   ", {"Anna Bianchi", "Luca Verdi", "Mario Rossi"}},
        {"ROSS", {"Mario Rossi"}},
        {" bianchi ", {"Anna Bianchi"}},
        {"x-7", {"Anna Bianchi"}},
        {"T0", {"Luca Verdi", "Mario Rossi"}},
        {"a v", {"Luca Verdi"}},
        {"nessuno", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(namesOf(TechniciansViewModel::filter(all, QString::fromUtf8(c.query))), c.expected) << c.query;
    }
}

// The chosen name is put in front even when the list does not contain it, and the rest follows in
// list order without repeats. Names are the only key here, so two technicians with the same name
// share one entry.
TEST(VehicleTechnicianChoicesTest, ChosenFirstThenTheListEachNameOnce)
{
    struct Case {
        const char *name;
        std::optional<QString> chosen;
        QStringList technicians;
        QStringList expected;
    };
    // For a chosen Mario and the list Anna, Mario, the result is Mario, Anna: the chosen name is
    // not repeated at its old place. With an empty list the choice alone remains, so a form opened
    // early can still show it.
    const QList<Case> cases = {
        {"no choice", std::nullopt, {"Anna", "Mario"}, {"Anna", "Mario"}},
        {"a listed name moves first", QStringLiteral("Mario"), {"Anna", "Mario"}, {"Mario", "Anna"}},
        {"a renamed or deleted technician stays offered", QStringLiteral("Vecchio Nome"), {"Anna"},
         {"Vecchio Nome", "Anna"}},
        {"two equal names give one entry", std::nullopt, {"Anna", "Anna", "Mario"}, {"Anna", "Mario"}},
        {"before the list loads", QStringLiteral("Mario"), {}, {"Mario"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vehicleTechnicianChoices(c.chosen, c.technicians), c.expected) << c.name;
    }
}

// The two parts are joined by a single space only when both are present, so no leading or trailing
// space appears. Two empty parts give an empty string; the card test below shows the replacement
// text used in that case.
TEST(VehicleCardTextTest, MakeAndModelLeaveOutAnEmptyPart)
{
    EXPECT_EQ(VehiclesViewModel::makeAndModel(QStringLiteral("Fiat"), QStringLiteral("Doblò")),
              QStringLiteral("Fiat Doblò"));
    EXPECT_EQ(VehiclesViewModel::makeAndModel(QStringLiteral("Fiat"), QString()), QStringLiteral("Fiat"));
    EXPECT_EQ(VehiclesViewModel::makeAndModel(QString(), QStringLiteral("Ducato")), QStringLiteral("Ducato"));
    EXPECT_EQ(VehiclesViewModel::makeAndModel(QString(), QString()), QString());
}

// Google Test builds a new fixture for each test, so rows, snack bars and recorded errors do not
// carry over from one test to the next.
class MasterDataViewModelTest : public ::testing::Test {
protected:
    // Expected texts come from the same catalogue that the view models receive through the
    // localizer, so the checks hold whatever wording the catalogue has.
    const AppLocalizations &texts() const { return world.localizer.catalogue(); }

    // Started at the fixed moment, so results that depend on today are repeatable; a test that
    // needs time to pass advances the world's clock.
    MasterDataWorld world{kNow};
};

TEST_F(MasterDataViewModelTest, TechniciansListStatesAndCards)
{
    TechniciansViewModel screen(world.container, world.localizer);
    // The list loads asynchronously, so its state is polled until it settles. Checking it right
    // after construction could meet a state from before the first result.
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("empty"); }));
    // With no technicians the empty text shows whatever the query.
    screen.setQuery(QStringLiteral("zz"));
    EXPECT_EQ(screen.listState(), QStringLiteral("empty"));

    world.addTechnician({.fullName = QStringLiteral("Mario Rossi"),
                         .technicianCode = QStringLiteral("T01"),
                         .phoneNumber = QStringLiteral("+39 333 1234567"),
                         .hireDate = QDateTime(QDate(2021, 9, 1), QTime(0, 0)),
                         .loginEmail = QStringLiteral("mario@example.com")});
    world.addTechnician(
        {.fullName = QStringLiteral("Anna Bianchi"), .technicianCode = QStringLiteral("T02"), .isActive = false});
    // A query of blanks counts as no query: both technicians are listed and the state is "list"
    // rather than "noMatch". It replaces the earlier "zz", which matches neither of them.
    screen.setQuery(QStringLiteral("   "));
    ASSERT_TRUE(world.waitUntil([&] { return screen.cards()->list().size() == 2; }));
    EXPECT_EQ(screen.listState(), QStringLiteral("list"));
    // The no-match text repeats the query as typed.
    screen.setQuery(QStringLiteral(" Zz Top "));
    EXPECT_EQ(screen.listState(), QStringLiteral("noMatch"));
    EXPECT_EQ(screen.noMatchText(), texts().techniciansNoMatch(QStringLiteral(" Zz Top ")));
    screen.setQuery(QString());
    // Anna was added second but is expected first, so the cards are in name order and not in
    // insertion order.
    const QVariantList cards = screen.cards()->list();
    ASSERT_EQ(cards.size(), 2);
    const QVariantMap anna = cards[0].toMap();
    const QVariantMap mario = cards[1].toMap();
    EXPECT_EQ(anna.value("fullName").toString(), QStringLiteral("Anna Bianchi"));
    EXPECT_FALSE(anna.value("active").toBool());
    EXPECT_EQ(anna.value("statusText").toString(), texts().techniciansInactive());
    // Unset optional values reach the card as empty strings, without a label or a placeholder.
    EXPECT_EQ(anna.value("phone").toString(), QString());
    EXPECT_EQ(anna.value("hiredText").toString(), QString());
    EXPECT_EQ(mario.value("codeText").toString(), texts().techniciansCode(QStringLiteral("T01")));
    EXPECT_EQ(mario.value("statusText").toString(), texts().technicianFormActive());
    EXPECT_EQ(mario.value("hiredText").toString(), texts().techniciansHiredOn(QStringLiteral("01/09/2021")));
    EXPECT_EQ(mario.value("email").toString(), QStringLiteral("mario@example.com"));
}

TEST_F(MasterDataViewModelTest, TheSwitchWritesOnlyTheFlagAndTheCardFollowsTheStoredValue)
{
    const qint64 id = world.addTechnician({.fullName = QStringLiteral("Mario Rossi"),
                                           .technicianCode = QStringLiteral("T01"),
                                           .phoneNumber = QStringLiteral("333"),
                                           .loginEmail = QStringLiteral("mario@example.com"),
                                           .loginPassword = QStringLiteral("segreta")});
    TechniciansViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("list"); }));
    // Read back from the database rather than built by hand, so it includes the id and whatever
    // else was filled in on insertion.
    const Technician before = *world.technician(id);

    screen.setActive(id, false);
    ASSERT_TRUE(
        world.waitUntil([&] { return !screen.cards()->list().value(0).toMap().value("active").toBool(); }));
    // Comparing the whole record with only the flag changed proves that the switch leaves the
    // phone, the email and the stored password as they were.
    Technician expected = before;
    expected.isActive = false;
    EXPECT_EQ(*world.technician(id), expected);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

TEST_F(MasterDataViewModelTest, TechnicianFormSaveRules)
{
    TechniciansViewModel screen(world.container, world.localizer);
    // Id 0 stands for a new technician; any stored id opens the form for editing.
    TechnicianFormViewModel *form = screen.openForm(0);
    EXPECT_FALSE(form->editing());
    EXPECT_EQ(form->titleText(), texts().technicianFormNew());
    EXPECT_TRUE(form->active());
    EXPECT_EQ(form->hireDateText(), texts().commonNotSpecifiedFem());
    EXPECT_EQ(form->pickerFirstDate(), QStringLiteral("2000-01-01"));
    // The last selectable day is one year after the world's today, and with no hire date set the
    // picker opens on today.
    EXPECT_EQ(form->pickerLastDate(), QStringLiteral("2027-03-10"));
    EXPECT_EQ(form->pickerInitialDate(), QStringLiteral("2026-03-10"));
    QSignalSpy closed(form, &TechnicianFormViewModel::closeRequested);

    // Required fields, after trimming.
    for (const auto &[name, code] : {std::pair{"  ", "T01"}, std::pair{"Mario", " "}}) {
        form->setFullName(QString::fromUtf8(name));
        form->setTechnicianCode(QString::fromUtf8(code));
        // Each round leaves one required field blank, first the name and then the code, and each
        // refused save adds one snack bar. That is why two equal messages are expected afterwards.
        form->save();
    }
    EXPECT_EQ(world.snackBars, QStringList(2, texts().technicianFormRequired()));
    // A write started by mistake would finish only later, so the event loop runs briefly before
    // the table is checked. Without this pause the check could pass too early.
    QTest::qWait(50);
    EXPECT_TRUE(world.technicians().isEmpty());
    EXPECT_EQ(closed.count(), 0);

    // The name, the code and the email are trimmed, and the email keeps its capitals. A phone of
    // blanks is stored as null, not as an empty string.
    form->setFullName(QStringLiteral("  Mario Rossi "));
    form->setTechnicianCode(QStringLiteral(" T01 "));
    form->setPhone(QStringLiteral("   "));
    form->setLoginEmail(QStringLiteral(" Mario@Example.com "));
    form->setPassword(QStringLiteral(" con spazi "));
    // The form takes dates in ISO order and shows them day first: 2024-05-06 becomes 06/05/2024.
    // The row then holds local midnight of that day.
    form->setHireDate(QStringLiteral("2024-05-06"));
    form->setActive(false);
    EXPECT_EQ(form->hireDateText(), QStringLiteral("06/05/2024"));
    form->save();
    // QSignalSpy::wait sees only emissions that happen after it starts, so this relies on the
    // close signal coming later from the event loop. The row is read after that signal, when the
    // write has finished.
    ASSERT_TRUE(closed.wait(10000));
    const QList<Technician> rows = world.technicians();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].fullName, QStringLiteral("Mario Rossi"));
    EXPECT_EQ(rows[0].technicianCode, QStringLiteral("T01"));
    EXPECT_EQ(rows[0].phoneNumber, std::nullopt);
    EXPECT_EQ(rows[0].loginEmail, QStringLiteral("Mario@Example.com"));
    EXPECT_EQ(rows[0].hireDate, QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    EXPECT_FALSE(rows[0].isActive);
    // The password as typed, its spaces included.
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral(" con spazi "), rows[0].loginPassword.value_or(QString())));
    // The counterpart without spaces must be refused; otherwise trimming the password on both
    // sides would go unnoticed.
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("con spazi"), rows[0].loginPassword.value_or(QString())));
}

TEST_F(MasterDataViewModelTest, EditingKeepsOrReplacesThePasswordAndEmptiedValuesBecomeNull)
{
    const qint64 id = world.addTechnician({.fullName = QStringLiteral("Mario Rossi"),
                                           .technicianCode = QStringLiteral("T01"),
                                           .phoneNumber = QStringLiteral("333"),
                                           .hireDate = QDateTime(QDate(1998, 2, 3), QTime(0, 0)),
                                           .loginEmail = QStringLiteral("mario@example.com"),
                                           .loginPassword = QStringLiteral("vecchia")});
    TechniciansViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("list"); }));
    // Kept for comparison after the first save, which leaves the password field blank and so must
    // not touch this value.
    const QString storedHash = world.technician(id)->loginPassword.value_or(QString());

    TechnicianFormViewModel *form = screen.openForm(id);
    ASSERT_TRUE(form->editing());
    EXPECT_EQ(form->titleText(), texts().technicianFormEdit());
    // The form never fills in the stored password. The empty field means "keep", and the hint says
    // so.
    EXPECT_EQ(form->password(), QString());
    EXPECT_EQ(form->passwordHint(), texts().commonLeaveBlankToKeep());
    // A hire date before the picker's window opens as it is.
    EXPECT_EQ(form->pickerInitialDate(), QStringLiteral("1998-02-03"));
    // An empty text and a text of blanks are both tried, since either one must clear the column to
    // null.
    form->setPhone(QString());
    form->setLoginEmail(QStringLiteral("  "));
    QSignalSpy closed(form, &TechnicianFormViewModel::closeRequested);
    form->save();
    ASSERT_TRUE(closed.wait(10000));
    Technician row = *world.technician(id);
    EXPECT_EQ(row.phoneNumber, std::nullopt);
    EXPECT_EQ(row.loginEmail, std::nullopt);
    // Equality with the earlier value shows that a blank password was neither hashed again nor
    // written as null.
    EXPECT_EQ(row.loginPassword, storedHash);
    EXPECT_EQ(row.hireDate, QDateTime(QDate(1998, 2, 3), QTime(0, 0)));

    // Waits for the list to pick up the first save before the form is opened again, so that the
    // second form does not start from the outdated phone number.
    ASSERT_TRUE(world.waitUntil(
        [&] { return screen.cards()->list().value(0).toMap().value("phone").toString().isEmpty(); }));
    form = screen.openForm(id);
    form->setPassword(QStringLiteral("nuova"));
    // A separate spy, because the first one is attached to the earlier form and already holds its
    // emission.
    QSignalSpy closedAgain(form, &TechnicianFormViewModel::closeRequested);
    form->save();
    ASSERT_TRUE(closedAgain.wait(10000));
    row = *world.technician(id);
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("nuova"), row.loginPassword.value_or(QString())));
}

TEST_F(MasterDataViewModelTest, DeletingATechnicianAsksFirstThenCloses)
{
    const qint64 id =
        world.addTechnician({.fullName = QStringLiteral("Mario Rossi"), .technicianCode = QStringLiteral("T01")});
    TechniciansViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("list"); }));
    TechnicianFormViewModel *form = screen.openForm(id);
    QSignalSpy asked(form, &TechnicianFormViewModel::deleteConfirmationRequested);
    QSignalSpy closed(form, &TechnicianFormViewModel::closeRequested);
    // Only asks: the signal carries the title and the body for the dialog, and the row is still
    // there afterwards. The delete itself starts with confirmDelete.
    form->requestDelete();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toString(), texts().technicianDeleteTitle());
    EXPECT_EQ(asked[0][1].toString(), texts().technicianDeleteBody(QStringLiteral("Mario Rossi")));
    EXPECT_TRUE(world.technician(id).has_value());
    form->confirmDelete();
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_FALSE(world.technician(id).has_value());
    // The list is not told to reload here; it has to follow the change in the database by itself.
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("empty"); }));
}

TEST_F(MasterDataViewModelTest, VehicleCardsShowTheirTextsAndChips)
{
    VehiclesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("empty"); }));
    // The three dates repeat the boundary cases of the chip state test, and the service deadline
    // is left unset, so one card shows all four states.
    world.addVehicle({.plate = QStringLiteral("AB123CD"),
                      .make = QStringLiteral("Fiat"),
                      .assignedTechnicianName = QStringLiteral("Mario Rossi"),
                      .insuranceExpiresAt = kNow.addSecs(-30 * 3600),
                      .inspectionExpiresAt = kNow.addSecs(-12 * 3600),
                      .roadTaxExpiresAt = kNow.addSecs(744 * 3600),
                      .notes = QStringLiteral("Gomme invernali")});
    world.addVehicle({.plate = QStringLiteral("ZZ999ZZ")});
    ASSERT_TRUE(world.waitUntil([&] { return screen.cards()->list().size() == 2; }));
    const QVariantMap first = screen.cards()->list()[0].toMap();
    EXPECT_EQ(first.value("plate").toString(), QStringLiteral("AB123CD"));
    EXPECT_EQ(first.value("makeModelText").toString(), QStringLiteral("Fiat"));
    EXPECT_EQ(first.value("technicianName").toString(), QStringLiteral("Mario Rossi"));
    EXPECT_EQ(first.value("notes").toString(), QStringLiteral("Gomme invernali"));
    QStringList states;
    for (const QVariant &chip : first.value("chips").toList()) {
        states.append(chip.toMap().value("state").toString());
    }
    // The chips come in a fixed order: insurance, inspection, road tax, service. The index-based
    // checks below depend on it.
    EXPECT_EQ(states, (QStringList{"expired", "dueSoon", "ok", "notSet"}));
    // 30 hours before 10 March 10:00 is 9 March 04:00, hence the date in the text.
    EXPECT_EQ(first.value("chips").toList()[0].toMap().value("text").toString(),
              texts().vehicleInsurance() + QStringLiteral(": 09/03/2026"));
    EXPECT_EQ(first.value("chips").toList()[3].toMap().value("text").toString(),
              texts().vehiclesServiceShort() + QStringLiteral(": ") + texts().vehiclesNotSet());
    const QVariantMap second = screen.cards()->list()[1].toMap();
    EXPECT_EQ(second.value("makeModelText").toString(), texts().vehiclesNoMakeModel());
    EXPECT_EQ(second.value("technicianName").toString(), QString());

    // The chips follow the clock: 30 more days and the green one turns orange.
    world.clock.advanceSecs(31LL * 86400);
    const QVariantList chips = screen.cards()->list()[0].toMap().value("chips").toList();
    EXPECT_EQ(chips[2].toMap().value("state").toString(), QStringLiteral("dueSoon"));
}

TEST_F(MasterDataViewModelTest, VehicleFormSaveRules)
{
    VehiclesViewModel screen(world.container, world.localizer);
    VehicleFormViewModel *form = screen.openForm(0);
    // openForm can return null, as the test with the failed technician list shows, so the pointer
    // is checked before use.
    ASSERT_TRUE(form);
    EXPECT_EQ(form->titleText(), texts().vehicleNew());
    // The limit is 3650 days, not ten calendar years: the leap days of 2028, 2032 and 2036 move it
    // from 10 March back to 7 March.
    EXPECT_EQ(form->pickerLastDate(), QStringLiteral("2036-03-07"));
    QSignalSpy closed(form, &VehicleFormViewModel::closeRequested);
    form->setPlate(QStringLiteral("   "));
    form->save();
    EXPECT_EQ(world.snackBars, QStringList{texts().vehiclePlateRequired()});
    EXPECT_EQ(closed.count(), 0);

    // The plate is trimmed and also turned to upper case, while the make is only trimmed.
    form->setPlate(QStringLiteral(" ab123cd "));
    form->setMake(QStringLiteral(" Fiat "));
    form->setNotes(QStringLiteral("  "));
    form->setDeadline(VehicleFormViewModel::insurance, QStringLiteral("2026-06-30"));
    // Set and then cleared, to show that clearing really removes a value; it must end as "not set"
    // in the form and as null in the row.
    form->setDeadline(VehicleFormViewModel::roadTax, QStringLiteral("2026-01-31"));
    form->clearDeadline(VehicleFormViewModel::roadTax);
    // The entries have the same order as the chips, so index 0 is the insurance and index 2 the
    // road tax.
    const QVariantList deadlines = form->deadlines();
    EXPECT_TRUE(deadlines[0].toMap().value("set").toBool());
    EXPECT_EQ(deadlines[0].toMap().value("text").toString(), QStringLiteral("30/06/2026"));
    EXPECT_EQ(deadlines[2].toMap().value("text").toString(), texts().commonNotSet());
    form->save();
    ASSERT_TRUE(closed.wait(10000));
    const QList<CompanyVehicle> rows = world.vehicles();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].plate, QStringLiteral("AB123CD"));
    EXPECT_EQ(rows[0].make, QStringLiteral("Fiat"));
    // A model left out is stored as an empty string, unlike the notes and the technician, which
    // become null.
    EXPECT_EQ(rows[0].model, QString());
    EXPECT_EQ(rows[0].notes, std::nullopt);
    EXPECT_EQ(rows[0].assignedTechnicianName, std::nullopt);
    EXPECT_EQ(rows[0].insuranceExpiresAt, QDateTime(QDate(2026, 6, 30), QTime(0, 0)));
    EXPECT_EQ(rows[0].roadTaxExpiresAt, std::nullopt);
}

TEST_F(MasterDataViewModelTest, TechnicianDropDownKeepsAnOldNameAndSavesTheChoice)
{
    // The repeated name checks that the drop-down merges equal names, and the vehicle's technician
    // below is in none of these rows.
    for (const char *name : {"Anna", "Anna", "Mario"}) {
        world.addTechnician({.fullName = QString::fromUtf8(name), .technicianCode = QStringLiteral("T")});
    }
    world.addVehicle({.plate = QStringLiteral("AB123CD"),
                      .assignedTechnicianName = QStringLiteral("Vecchio Nome"),
                      .insuranceExpiresAt = QDateTime(QDate(1999, 12, 1), QTime(0, 0))});
    VehiclesViewModel screen(world.container, world.localizer);
    // Both lists must be loaded: the vehicle for openForm to find it, and the technicians for the
    // drop-down to offer more than the current name.
    ASSERT_TRUE(world.waitUntil([&] {
        return screen.listState() == QStringLiteral("list") &&
               world.container.read(techniciansProvider).hasValue();
    }));
    const qint64 id = world.vehicles()[0].id;

    // Kept on save unless another entry is chosen.
    VehicleFormViewModel *form = screen.openForm(id);
    const QString none = texts().commonNone();
    // Entry 0 is always the "none" choice, followed by the current name and then the other
    // technicians, so an assigned vehicle starts at index 1.
    EXPECT_EQ(form->technicianEntries(), (QStringList{none, "Vecchio Nome", "Anna", "Mario"}));
    EXPECT_EQ(form->technicianIndex(), 1);
    // A deadline before the picker's window opens as it is.
    EXPECT_EQ(form->deadlines()[0].toMap().value("initialDate").toString(), QStringLiteral("1999-12-01"));
    QSignalSpy closed(form, &VehicleFormViewModel::closeRequested);
    form->save();
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_EQ(world.vehicles()[0].assignedTechnicianName, QStringLiteral("Vecchio Nome"));
    EXPECT_EQ(world.vehicles()[0].insuranceExpiresAt, QDateTime(QDate(1999, 12, 1), QTime(0, 0)));

    form = screen.openForm(id);
    // Index 3 refers to the entries as they stand before the call, here Mario. The list is then
    // rebuilt with Mario in front, so his index becomes 1, and the old name disappears because it
    // is neither chosen nor listed.
    form->chooseTechnician(3);
    EXPECT_EQ(form->technicianEntries(), (QStringList{none, "Mario", "Anna"}));
    EXPECT_EQ(form->technicianIndex(), 1);
    // Choosing "none" brings the plain list order back. The next call with index 1 therefore picks
    // Anna, not Mario as it would have a moment earlier.
    form->chooseTechnician(0);
    EXPECT_EQ(form->technicianIndex(), 0);
    EXPECT_EQ(form->technicianEntries(), (QStringList{none, "Anna", "Mario"}));
    form->chooseTechnician(1);
    QSignalSpy closedAgain(form, &VehicleFormViewModel::closeRequested);
    form->save();
    ASSERT_TRUE(closedAgain.wait(10000));
    EXPECT_EQ(world.vehicles()[0].assignedTechnicianName, QStringLiteral("Anna"));
}

TEST_F(MasterDataViewModelTest, BeforeTheTechniciansLoadTheDropDownOffersNoneAndTheCurrentName)
{
    CompanyVehicle vehicle;
    vehicle.id = 5;
    vehicle.plate = QStringLiteral("AB123CD");
    vehicle.assignedTechnicianName = QStringLiteral("Mario");
    // Built directly with an empty technician list instead of through openForm, which fixes the
    // state before loading without depending on timing. The vehicle is not stored, and nothing is
    // saved here.
    VehicleFormViewModel form(world.container, world.localizer, vehicle, {});
    EXPECT_EQ(form.technicianEntries(), (QStringList{texts().commonNone(), "Mario"}));
    EXPECT_EQ(form.technicianIndex(), 1);
}

TEST_F(MasterDataViewModelTest, AFailedTechnicianListOpensNoVehicleForm)
{
    // Renaming the table makes the technicians query fail. It has to be finished before the view
    // model is created, or the list could still load normally.
    awaitTask(world.database()->customStatement(QStringLiteral("ALTER TABLE technicians RENAME TO technicians_gone")));
    VehiclesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return world.container.read(techniciansProvider).hasError(); }));
    // Even a new vehicle gets no form, since its technician choices could not be offered.
    EXPECT_EQ(screen.openForm(0), nullptr);
    // Exactly one error is expected, so both a swallowed failure and a repeated report would fail
    // the test.
    EXPECT_EQ(world.uncaughtErrors.size(), 1);
}

TEST_F(MasterDataViewModelTest, DeletingAVehicleAsksFirstThenCloses)
{
    world.addVehicle({.plate = QStringLiteral("AB123CD")});
    VehiclesViewModel screen(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("list"); }));
    VehicleFormViewModel *form = screen.openForm(world.vehicles()[0].id);
    QSignalSpy asked(form, &VehicleFormViewModel::deleteConfirmationRequested);
    QSignalSpy closed(form, &VehicleFormViewModel::closeRequested);
    form->requestDelete();
    ASSERT_EQ(asked.count(), 1);
    // Argument 1 is the dialog's body, which names the vehicle by its plate; argument 0 is the
    // title.
    EXPECT_EQ(asked[0][1].toString(), texts().vehicleDeleteBody(QStringLiteral("AB123CD")));
    form->confirmDelete();
    ASSERT_TRUE(closed.wait(10000));
    EXPECT_TRUE(world.vehicles().isEmpty());
    // The close signal shows that the delete has finished, but the list learns of it separately,
    // so its state is awaited rather than checked at once.
    ASSERT_TRUE(world.waitUntil([&] { return screen.listState() == QStringLiteral("empty"); }));
}
