// The company settings cards' view models over a local database: what each
// field reads as and stores, what a stored row shows as, the first filling,
// the busy flags, the custom types' list, dialog and name check, and the
// deletion card's confirmation and its failure without a backend.
#include "company_cards_world.h"

#include "features/settings/presentation/cards/company/attendance_gps_section_view_model.h"
#include "features/settings/presentation/cards/company/company_deletion_card_view_model.h"
#include "features/settings/presentation/cards/company/custom_activities_card_view_model.h"
#include "features/settings/presentation/cards/company/payroll_premiums_section_view_model.h"
#include "features/settings/presentation/providers/company_attendance_settings_providers.h"
#include "features/settings/presentation/providers/company_payroll_settings_providers.h"

#include "core/company_lists/company_list_providers.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/sync_id.h"
#include "l10n/generated/app_localizations.h"

#include "support/message_capture.h"

#include <QSignalSpy>

#include <cmath>

namespace {

using Field = PayrollPremiumsSectionViewModel::Field;

// Runs the event loop until the card is no longer busy. A false result means the time-out of
// waitUntil passed first, so callers assert on it before they look at rows or snack bars.
bool settled(const CompanyCard &card)
{
    return CompanyCardsWorld::waitUntil([&] { return !card.busy(); });
}

// ---- payroll premiums

TEST(PayrollPremiumsSectionTest, TypedTextsAreStoredAsNumbersAndShowAsStoredNumbers)
{
    CompanyCardsWorld world;
    // Each field's text, what it stores and what it then shows.
    const struct {
        // The field doubles as an index into the stored percentages and into the card's texts
        // further down.
        Field field;
        const char *typed;
        // Texts that don't read as a finite number count as 0: "abc", "inf" and the overflowing
        // "1e999" all store 0, as the empty text does. A decimal comma and surrounding blanks are
        // accepted, and negative values are kept.
        double stored;
        // A fraction shows with two decimals and a point, so "12,5" is stored as 12.5 and comes
        // back as "12.50", while a whole number such as 30 comes back without decimals.
        const char *shown;
    } cases[] = {
        {Field::Overtime, "12,5", 12.5, "12.50"},
        {Field::Night, "", 0, "0"},
        {Field::NightOvertime, "abc", 0, "0"},
        {Field::Holiday, "inf", 0, "0"},
        {Field::HolidayOvertime, "1e999", 0, "0"},
        {Field::NightHoliday, " 30 ", 30, "30"},
        {Field::NightHolidayOvertime, "-5,25", -5.25, "-5.25"},
    };
    {
        // The card lives in a block of its own, so it is gone before the reopened one is built and
        // the texts checked below can come only from the database.
        PayrollPremiumsSectionViewModel card(world.container, world.localizer);
        for (const auto &c : cases) {
            card.setField(c.field, QString::fromUtf8(c.typed));
        }
        card.save();
        // The busy flag has to be up as soon as save() returns, before the event loop runs again.
        EXPECT_TRUE(card.busy());
        ASSERT_TRUE(settled(card));
    }
    EXPECT_EQ(world.snackBars, QStringList{world.texts().payrollSaved()});
    const auto row = world.companyRow<CompanyPayrollSettingsTable>();
    ASSERT_TRUE(row);
    // The id is computed from the kind of settings and the company code, not drawn at random, so
    // the expected value can be worked out here.
    EXPECT_EQ(row->id, SyncId::forCompanySingleton(QStringLiteral("payroll"), CompanyCardsWorld::kCompany));
    // The order must follow the values of Field, since the loop below picks an element with
    // stored[c.field]. A percentage moved here would be compared with another field's case.
    const double stored[] = {row->overtimePercent,       row->nightPercent,        row->nightOvertimePercent,
                             row->holidayPercent,        row->holidayOvertimePercent, row->nightHolidayPercent,
                             row->nightHolidayOvertimePercent};
    // The settings page opened anew.
    PayrollPremiumsSectionViewModel reopened(world.container, world.localizer);
    // A new card shows "0" until the row arrives, so the first field leaving "0" is the sign that
    // it was filled. This works only while the case of that first field stores something other
    // than 0.
    ASSERT_TRUE(world.waitUntil([&] { return reopened.fields().first() != QStringLiteral("0"); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_DOUBLE_EQ(stored[c.field], c.stored);
        EXPECT_EQ(reopened.fields().at(c.field), QString::fromUtf8(c.shown));
    }
}

// The filling happens once per card and covers all its fields: the first row overwrites what was
// typed before it, and later rows change neither the typed fields nor the untouched ones.
TEST(PayrollPremiumsSectionTest, FieldsFillOnceFromTheFirstRow)
{
    CompanyCardsWorld world;
    PayrollPremiumsSectionViewModel card(world.container, world.localizer);
    // With no row in the database the seven percentages read "0".
    EXPECT_EQ(card.fields(), QStringList(7, QStringLiteral("0")));
    // Typed before the first row arrives: replaced by the row.
    card.setField(Field::Night, QStringLiteral("7"));
    // The repository comes from the card's own container, so what it saves reaches the card
    // through the watched row, without the card's save().
    const auto repository = world.container.read(companyPayrollSettingsRepositoryProvider);
    awaitTask(repository->save(CompanyCardsWorld::kCompany, {.nightPercent = 25, .overtimePercent = 10}));
    ASSERT_TRUE(world.waitUntil([&] { return card.fields().at(Field::Night) == QStringLiteral("25"); }));
    EXPECT_EQ(card.fields().at(Field::Overtime), QStringLiteral("10"));
    // Typed after it: kept while a pull or another card changes the row.
    card.setField(Field::Night, QStringLiteral("8"));
    awaitTask(repository->save(CompanyCardsWorld::kCompany, {.nightPercent = 40, .overtimePercent = 50}));
    // That nothing changes can't be waited for with a condition, so a fixed pause gives the second
    // row time to reach the card. Without it the checks below could pass before the row arrived.
    QTest::qWait(50);
    EXPECT_EQ(card.fields().at(Field::Night), QStringLiteral("8"));
    // This field was never typed into, yet it keeps the 10 of the first row and not the 50 of the
    // second.
    EXPECT_EQ(card.fields().at(Field::Overtime), QStringLiteral("10"));
}

TEST(PayrollPremiumsSectionTest, ASaveWhileSavingIsIgnored)
{
    CompanyCardsWorld world;
    PayrollPremiumsSectionViewModel card(world.container, world.localizer);
    // No row is stored yet, so no first filling comes to replace this text before the save.
    card.setField(Field::Night, QStringLiteral("20"));
    card.save();
    ASSERT_TRUE(card.busy());
    // Typing is still possible during a save. The running save must store the 20 it was started
    // with, and the second press must not queue another one with 99.
    card.setField(Field::Night, QStringLiteral("99"));
    card.save();
    ASSERT_TRUE(settled(card));
    // Leaves time for a second save, had one been started, to write its row and show its snack
    // bar.
    QTest::qWait(50);
    EXPECT_DOUBLE_EQ(world.companyRow<CompanyPayrollSettingsTable>()->nightPercent, 20);
    EXPECT_EQ(world.snackBars.size(), 1);
}

// ---- attendance geofence

TEST(AttendanceGpsSectionTest, SaveChecksTheFieldsAndStoresWhatTheyRead)
{
    CompanyCardsWorld world;
    const QString setLocation = world.texts().attendanceGpsSetLocation();
    const QString invalidRadius = world.texts().attendanceGpsInvalidRadius();
    const QString saved = world.texts().attendanceGpsSaved();
    // The card's inputs; the snack bar; what is then stored (none: the row
    // stays as it was).
    struct Stored {
        // What the row must hold after an accepted save. Coordinates that were left empty or can't
        // be read are stored as absent, not as 0.
        bool enabled;
        std::optional<double> latitude;
        std::optional<double> longitude;
        double radius;
    };
    // Coordinates are required only while the check is enabled: "1e999" and "abc" are refused with
    // it on, but with it off they are stored as none. The radius must be a finite number above 0
    // in both states, so "-5" fails even when the check is off.
    const struct {
        bool enabled;
        const char *latitude;
        const char *longitude;
        const char *radius;
        QString snackBar;
        std::optional<Stored> stored;
    } cases[] = {
        {false, "", "", "100", saved, Stored{false, std::nullopt, std::nullopt, 100}},
        {true, "45,4642", " 9,19 ", "150,5", saved, Stored{true, 45.4642, 9.19, 150.5}},
        {true, "45.1", "", "100", setLocation, std::nullopt},
        {true, "inf", "9", "100", setLocation, std::nullopt},
        {true, "45", "nan", "100", setLocation, std::nullopt},
        {true, "45", "9", "0", invalidRadius, std::nullopt},
        {false, "45", "9", "-5", invalidRadius, std::nullopt},
        {false, "45", "9", "cento", invalidRadius, std::nullopt},
        {false, "45", "9", "inf", invalidRadius, std::nullopt},
        {false, "45", "9", "1e999", invalidRadius, std::nullopt},
        {false, "1e999", "abc", "80", saved, Stored{false, std::nullopt, std::nullopt, 80}},
    };
    // The cases share one world and their order matters: the refused ones follow the save of
    // 45.4642, 9.19 and 150.5, so there is a real row that a wrong write would alter.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.latitude) + " / " + c.longitude + " / " + c.radius);
        // Empty in the first round only, when nothing has been stored yet.
        const auto before = world.companyRow<CompanyAttendanceSettingsTable>();
        // The messages pile up in the world, so the list is emptied to leave just this case's
        // snack bar for the comparison.
        world.snackBars.clear();
        AttendanceGpsSectionViewModel card(world.container, world.localizer);
        // Lets the row of an earlier case fill the new card before the texts are set. A first row
        // that came later would replace them, and the save would then store the old values.
        QTest::qWait(20);
        card.setEnabled(c.enabled);
        card.setLatitude(QString::fromUtf8(c.latitude));
        card.setLongitude(QString::fromUtf8(c.longitude));
        card.setRadius(QString::fromUtf8(c.radius));
        card.save();
        ASSERT_TRUE(settled(card));
        EXPECT_EQ(world.snackBars, QStringList{c.snackBar});
        const auto after = world.companyRow<CompanyAttendanceSettingsTable>();
        if (!c.stored) {
            // Compares the whole optional row, so a refused save may neither create a row nor
            // touch a single column of it.
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_TRUE(after);
        EXPECT_EQ(after->id, SyncId::forCompanySingleton(QStringLiteral("attendance"), CompanyCardsWorld::kCompany));
        EXPECT_EQ(after->gpsCheckEnabled, c.stored->enabled);
        EXPECT_EQ(after->latitude, c.stored->latitude);
        EXPECT_EQ(after->longitude, c.stored->longitude);
        EXPECT_DOUBLE_EQ(after->radiusMeters, c.stored->radius);
    }
}

TEST(AttendanceGpsSectionTest, AStoredRowShowsAsTheCardWritesItAndFillsOnce)
{
    CompanyCardsWorld world;
    const auto repository = world.container.read(companyAttendanceSettingsRepositoryProvider);
    // Stored values and the texts they show with.
    const struct {
        // Coordinates keep at least one decimal and otherwise the digits they have: 45 shows as
        // "45.0", 9.18951 as "9.18951". An absent coordinate shows as an empty text.
        std::optional<double> latitude;
        std::optional<double> longitude;
        // The radius shows with at most one decimal, rounded: 150.25 becomes "150.3", while 150
        // stays "150". The values differ between the cases because the wait below recognises the
        // new row by its radius.
        double radius;
        const char *latitudeText;
        const char *longitudeText;
        const char *radiusText;
    } cases[] = {
        {45, 9.18951, 150, "45.0", "9.18951", "150"},
        {45.4642, -0.5, 150.25, "45.4642", "-0.5", "150.3"},
        {std::nullopt, std::nullopt, 100, "", "", "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.latitudeText);
        // A card shown before the row changes keeps what it showed.
        AttendanceGpsSectionViewModel before(world.container, world.localizer);
        // Gives the card time to take the row of the previous case, if there is one, before its
        // text is noted.
        QTest::qWait(20);
        const QString beforeText = before.latitude();
        awaitTask(repository->save(CompanyCardsWorld::kCompany, true, c.latitude, c.longitude, c.radius));
        // The settings page opened once the row has reached the watchers.
        ASSERT_TRUE(world.waitUntil([&] {
            // Two levels can be empty: the provider may have no value yet, and its value may be
            // that the company has no row. Both are checked before the radius is read.
            const auto row = world.container.read(companyAttendanceSettingsProvider).valueOrNull();
            return row && *row && (*row)->radiusMeters == c.radius;
        }));
        AttendanceGpsSectionViewModel card(world.container, world.localizer);
        ASSERT_TRUE(world.waitUntil([&] { return card.radius() == QString::fromUtf8(c.radiusText); }))
            << card.radius().toStdString() << " " << card.latitude().toStdString();
        EXPECT_TRUE(card.enabled());
        EXPECT_EQ(card.latitude(), QString::fromUtf8(c.latitudeText));
        EXPECT_EQ(card.longitude(), QString::fromUtf8(c.longitudeText));
        QTest::qWait(20);
        // In the first case no row existed when the older card was built, so the row saved in that
        // round is its first one and does fill it. From the second case on it was already filled
        // and must keep its text.
        if (&c != &cases[0]) {
            EXPECT_EQ(before.latitude(), beforeText);
        }
    }
}

TEST(AttendanceGpsSectionTest, TextTypedBeforeTheFirstRowIsReplacedByIt)
{
    CompanyCardsWorld world;
    AttendanceGpsSectionViewModel card(world.container, world.localizer);
    // The values of a card without a row: a radius of 100 and the check off.
    EXPECT_EQ(card.radius(), QStringLiteral("100"));
    EXPECT_FALSE(card.enabled());
    card.setRadius(QStringLiteral("300"));
    const auto repository = world.container.read(companyAttendanceSettingsRepositoryProvider);
    awaitTask(repository->save(CompanyCardsWorld::kCompany, false, 45.0, 9.0, 250));
    ASSERT_TRUE(world.waitUntil([&] { return card.radius() == QStringLiteral("250"); }));
    card.setRadius(QStringLiteral("400"));
    // Changes the company's settings from outside the card, so a new row reaches the watchers
    // although the radius and coordinates were not edited. The 400 typed after the filling must
    // survive it.
    awaitTask(repository->saveHolidayRegion(CompanyCardsWorld::kCompany, QStringLiteral("it")));
    QTest::qWait(50);
    EXPECT_EQ(card.radius(), QStringLiteral("400"));
    // The latitude still comes from the first row, whose 45.0 is shown with its decimal.
    EXPECT_EQ(card.latitude(), QStringLiteral("45.0"));
}

TEST(AttendanceGpsSectionTest, MyPositionFillsTheCoordinatesOrTellsWhyNot)
{
    CompanyCardsWorld world;
    AttendanceGpsSectionViewModel card(world.container, world.localizer);
    // A text already in the field, which the position found must overwrite.
    card.setLatitude(QStringLiteral("1"));
    world.location->position = FakeLocationService::at(45.4642035, 9.189982);
    // Holds the answer back until release(), so that the state while locating can be observed and
    // a second press falls inside it.
    world.location->positionHangs = true;
    card.useMyPosition();
    // Lets the request reach the location service before the second press and the release.
    QTest::qWait(20);
    EXPECT_TRUE(card.locating());
    // A second press while locating asks nothing more.
    card.useMyPosition();
    world.location->release();
    ASSERT_TRUE(world.waitUntil([&] { return !card.locating(); }));
    // The coordinates are shown with the seven and six decimals they came with, not rounded.
    EXPECT_EQ(card.latitude(), QStringLiteral("45.4642035"));
    EXPECT_EQ(card.longitude(), QStringLiteral("9.189982"));
    EXPECT_EQ(world.location->positionRequests, 1);

    // A failed request: the fields stay, the reason shows.
    world.location->position = std::nullopt;
    world.location->positionError = QStringLiteral("timeout");
    world.location->positionHangs = false;
    card.useMyPosition();
    ASSERT_TRUE(world.waitUntil([&] { return !card.locating(); }));
    EXPECT_EQ(card.latitude(), QStringLiteral("45.4642035"));
    // One message in total, so the successful request before it showed none.
    ASSERT_EQ(world.snackBars.size(), 1);
    EXPECT_TRUE(world.snackBars.first().contains(QStringLiteral("timeout"))) << world.snackBars.first().toStdString();
    // Nothing was stored.
    EXPECT_FALSE(world.companyRow<CompanyAttendanceSettingsTable>());
}

// ---- custom activity types

class CustomActivitiesTest : public ::testing::Test {
protected:
    // Two articles whose order by name is the reverse of their order by code and of insertion:
    // ESC01 is "Zeta esca", GEL02 is "Alfa gel". A list sorted by anything but the name is thus
    // noticed.
    void SetUp() override
    {
        awaitTask(world.database()->insert(WarehouseStockItemsCompanion::insert(
            QStringLiteral("ESC01"), QStringLiteral("Zeta esca"), QStringLiteral("kg"),
            {.companyCode = CompanyCardsWorld::kCompany})));
        awaitTask(world.database()->insert(WarehouseStockItemsCompanion::insert(
            QStringLiteral("GEL02"), QStringLiteral("Alfa gel"), QStringLiteral("g"),
            {.companyCode = CompanyCardsWorld::kCompany})));
    }
    // The name is taken by reference, so the returned task must be awaited within the calling
    // expression, as the tests do with awaitTask, while a temporary text is still alive.
    QCoro::Task<void> create(const QString &name, std::optional<QString> article = std::nullopt)
    {
        return repository()->create(CompanyCardsWorld::kCompany, name, std::move(article));
    }
    std::shared_ptr<CustomActivityRepository> repository()
    {
        return world.container.read(customActivityRepositoryProvider);
    }
    // Reads the table itself in sort order, with archived types included, unlike the card's list.
    // Positions in the two can therefore differ, and each call runs a new query, which lets it
    // serve inside waitUntil.
    QList<CustomActivityType> allTypes()
    {
        const CustomActivityTypesTable t;
        return awaitTask(world.database()->select(t).orderBy({t.sortOrder.asc()}).get());
    }
    // Opens the dialog of the type with that id (0: a new one).
    CustomActivityDialogModel *open(CustomActivitiesCardViewModel &card, qint64 id)
    {
        // The spy must exist before edit() is called, because the dialog model is handed over as
        // the first argument of the signal. Without a signal the result is null, which callers
        // check before they use it.
        QSignalSpy requested(&card, &CustomActivitiesCardViewModel::dialogRequested);
        card.edit(id);
        EXPECT_EQ(requested.size(), 1);
        return requested.isEmpty() ? nullptr : requested.first().first().value<CustomActivityDialogModel *>();
    }
    // Saves the dialog and waits for its answer: whether it closed.
    bool saved(CustomActivityDialogModel *dialog)
    {
        // Connected before save(), so a close request sent at once is counted too. The name check
        // runs asynchronously; once checking() is false, a refused name has left the count at 0
        // and an accepted one has made it 1.
        QSignalSpy closed(dialog, &CustomActivityDialogModel::closeRequested);
        dialog->save();
        EXPECT_TRUE(world.waitUntil([&] { return !dialog->checking(); }));
        return closed.size() == 1;
    }
    // Waits on the card's own list, which follows the database with a delay and leaves out
    // archived types.
    bool listed(CustomActivitiesCardViewModel &card, int count)
    {
        return world.waitUntil([&] { return card.types()->count() == count; });
    }

    // The framework builds a new fixture for each test, so every test starts with its own world
    // and an empty list of types.
    CompanyCardsWorld world;
};

TEST_F(CustomActivitiesTest, TypesAreNumberedAfterTheBuiltInOnesWithTheirProduct)
{
    CustomActivitiesCardViewModel card(world.container, world.localizer);
    ASSERT_TRUE(listed(card, 0));
    // The three types are created one after another, each awaited, because their order decides the
    // numbers 11, 12 and 13 expected below.
    awaitTask(create(QStringLiteral("Disinfezione"), QStringLiteral("ESC01")));
    awaitTask(create(QStringLiteral("Trappole"), QStringLiteral("OLD99")));
    awaitTask(create(QStringLiteral("Sopralluogo")));
    ASSERT_TRUE(listed(card, 3));
    // A copy of the rows taken after the list has reached three entries.
    const QList<QVariantMap> rows = card.types()->rows();
    const struct {
        int number;
        const char *name;
        QString product;
    } expected[] = {
        {11, "Disinfezione", world.texts().settingsCustomActivitiesProductLabel(QStringLiteral("Zeta esca"))},
        // No longer in stock: the code stands for the article.
        {12, "Trappole", world.texts().settingsCustomActivitiesProductLabel(QStringLiteral("OLD99"))},
        {13, "Sopralluogo", QString()},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i).value("number").toInt(), expected[i].number);
        EXPECT_EQ(rows.at(i).value("name").toString(), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(rows.at(i).value("productText").toString(), expected[i].product);
    }
}

// Names are compared trimmed and without regard to case, against the other active types only. A
// type may thus keep its own name in another spelling, and an archived type's name is free again.
TEST_F(CustomActivitiesTest, TheNameCheckOfTheDialog)
{
    awaitTask(create(QStringLiteral("Derattizzazione extra")));
    awaitTask(create(QStringLiteral("Blatte")));
    // Archived right after its creation, while "Blatte" is still the last in sort order; one
    // create() later, last() would be "Zanzare".
    awaitTask(repository()->archive(allTypes().last().id));
    awaitTask(create(QStringLiteral("Zanzare")));
    CustomActivitiesCardViewModel card(world.container, world.localizer);
    // Three types exist but one is archived, so the card lists two.
    ASSERT_TRUE(listed(card, 2));
    const qint64 derattizzazione = allTypes().at(0).id;
    // Position 2, not 1, since allTypes() still counts the archived "Blatte" between the two
    // active ones.
    const qint64 zanzare = allTypes().at(2).id;
    const QString required = world.texts().settingsCustomActivitiesNameRequired();
    const QString taken = world.texts().settingsCustomActivitiesNameTaken();
    // The type edited (0: a new one), the typed name, the error (empty: the
    // dialog closes with the trimmed name).
    const struct {
        qint64 id;
        const char *typed;
        QString error;
    } cases[] = {
        {0, "   ", required},
        {0, " DERATTIZZAZIONE extra ", taken},
        {zanzare, "derattizzazione EXTRA", taken},
        {derattizzazione, "  derattizzazione EXTRA ", QString()},
        {0, "blatte", QString()},
    };
    // The accepted cases come last, so the refused names are checked against the types as they
    // were created.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        CustomActivityDialogModel *dialog = open(card, c.id);
        ASSERT_TRUE(dialog);
        dialog->setName(QString::fromUtf8(c.typed));
        EXPECT_EQ(saved(dialog), c.error.isEmpty());
        EXPECT_EQ(dialog->errorText(), c.error);
    }
    // The rename and the name of the archived type were written.
    ASSERT_TRUE(world.waitUntil([&] { return allTypes().size() == 4; }));
    ASSERT_TRUE(world.waitUntil([&] { return allTypes().at(0).name == QStringLiteral("derattizzazione EXTRA"); }));
    // The new type goes to the end of the order and does not revive the archived one at position
    // 1.
    EXPECT_EQ(allTypes().at(3).name, QStringLiteral("blatte"));
    EXPECT_FALSE(allTypes().at(3).archived);
}

TEST_F(CustomActivitiesTest, TheProductSelectorListsTheStockByNameAndKeepsAMissingArticle)
{
    awaitTask(create(QStringLiteral("Trappole"), QStringLiteral("OLD99")));
    CustomActivitiesCardViewModel card(world.container, world.localizer);
    ASSERT_TRUE(listed(card, 1));
    ASSERT_TRUE(world.waitUntil([&] {
        return card.types()->rows().first().value("productText").toString().contains("OLD99");
    }));
    const qint64 id = allTypes().first().id;
    CustomActivityDialogModel *dialog = open(card, id);
    ASSERT_TRUE(dialog);
    // Entry 0 stands for no product and the stock follows by name, so "Alfa gel" comes first
    // although it was inserted second.
    EXPECT_EQ(dialog->productEntries(), (QStringList{world.texts().settingsCustomActivitiesNoProduct(),
                                                     QStringLiteral("Alfa gel"), QStringLiteral("Zeta esca")}));
    // The article is no longer in stock: "no product" shows, the code stays.
    EXPECT_EQ(dialog->productIndex(), 0);
    // Only the name is changed. The save must not take the shown entry 0 for a choice, or the
    // stored code would be lost by a mere rename.
    dialog->setName(QStringLiteral("Trappole a colla"));
    ASSERT_TRUE(saved(dialog));
    ASSERT_TRUE(world.waitUntil([&] { return allTypes().first().name == QStringLiteral("Trappole a colla"); }));
    EXPECT_EQ(allTypes().first().defaultArticleCode, QStringLiteral("OLD99"));

    // Chosen by hand: the entry's code; "no product" clears it.
    dialog = open(card, id);
    // Entry 1 is "Alfa gel", whose code GEL02 is what must be stored.
    dialog->chooseProduct(1);
    EXPECT_EQ(dialog->productIndex(), 1);
    ASSERT_TRUE(saved(dialog));
    ASSERT_TRUE(world.waitUntil([&] { return allTypes().first().defaultArticleCode == QStringLiteral("GEL02"); }));
    dialog = open(card, id);
    // The same entry 0 as in the rename above, but this time chosen, which is what clears the
    // code.
    dialog->chooseProduct(0);
    ASSERT_TRUE(saved(dialog));
    ASSERT_TRUE(world.waitUntil([&] { return !allTypes().first().defaultArticleCode.has_value(); }));
}

TEST_F(CustomActivitiesTest, ASecondSaveWhileTheNameIsCheckedCreatesNothing)
{
    CustomActivitiesCardViewModel card(world.container, world.localizer);
    CustomActivityDialogModel *dialog = open(card, 0);
    ASSERT_TRUE(dialog);
    dialog->setName(QStringLiteral("Zanzare"));
    // The helper saved() is not used here because the second save() has to come before the first
    // one has finished.
    QSignalSpy closed(dialog, &CustomActivityDialogModel::closeRequested);
    dialog->save();
    // The check must be under way when save() returns, otherwise the second press would not
    // overlap it.
    EXPECT_TRUE(dialog->checking());
    dialog->save();
    ASSERT_TRUE(world.waitUntil([&] { return closed.size() > 0; }));
    ASSERT_TRUE(listed(card, 1));
    // Gives a second creation or close request time to appear before both are counted.
    QTest::qWait(50);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(allTypes().size(), 1);
}

TEST_F(CustomActivitiesTest, RemoveAsksThenArchives)
{
    awaitTask(create(QStringLiteral("Zanzare")));
    CustomActivitiesCardViewModel card(world.container, world.localizer);
    ASSERT_TRUE(listed(card, 1));
    const qint64 id = allTypes().first().id;
    QSignalSpy asked(&card, &CustomActivitiesCardViewModel::removeConfirmationRequested);
    // Only asks: the signal carries the texts of the question, and the type must still be active
    // afterwards.
    card.remove(id);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().at(1).toString(), world.texts().settingsCustomActivitiesRemoveTitle("Zanzare"));
    EXPECT_EQ(asked.first().at(2).toString(), world.texts().settingsCustomActivitiesRemoveBody());
    EXPECT_FALSE(allTypes().first().archived);
    card.confirmRemove(id);
    ASSERT_TRUE(listed(card, 0));
    // The type disappears from the card's list while its row stays in the table, marked as
    // archived.
    EXPECT_TRUE(allTypes().first().archived);
}

// ---- company deletion

TEST(CompanyDeletionCardTest, OnlyTheCompanyCodeConfirms)
{
    const struct {
        // Case and surrounding white space, a tab included, don't matter. A blank inside, a
        // missing or extra letter and an accented one do.
        const char *typed;
        bool confirms;
    } cases[] = {
        {"ACME", true}, {"  acme\t", true}, {"AcMe", true}, {"", false},     {"ACM", false},
        {"ACME1", false}, {"A CME", false}, {"ACNE", false}, {"acmé", false},
    };
    // The dialog model needs just a catalogue and a licence row, so no world with a database is
    // set up.
    CompanyLicense row;
    row.companyCode = QStringLiteral("ACME");
    row.companyName = QStringLiteral("Acme Disinfestazioni");
    Localizer localizer;
    localizer.setLocale(QStringLiteral("it"));
    ConfirmDeletionDialogModel dialog(localizer.catalogue(), row);
    EXPECT_EQ(dialog.titleText(), localizer.catalogue().deletionConfirmTitle(row.companyName));
    EXPECT_EQ(dialog.bodyText(), localizer.catalogue().deletionConfirmBody(QStringLiteral("ACME")));
    // One dialog takes the texts in turn, so the answer must also go back to false when a wrong
    // code follows a right one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialog.setTyped(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.canConfirm(), c.confirms);
    }
}

TEST(CompanyDeletionCardTest, WithoutTheBackendTheRequestFailsAndTheRowStays)
{
    CompanyCardsWorld world;
    // The deletion card works on the company's licence row, so one is stored first and waited for
    // below.
    awaitTask(world.database()->insert(CompanyLicensesCompanion::insert(
        CompanyCardsWorld::kCompany, QStringLiteral("Acme Disinfestazioni"), QDateTime(QDate(2025, 1, 1), QTime(8, 0)))));
    CompanyDeletionCardViewModel card(world.container, world.localizer);
    ASSERT_TRUE(world.waitUntil([&] { return card.hasRow(); }));
    EXPECT_FALSE(card.scheduled());
    EXPECT_TRUE(card.scheduledText().isEmpty());
    QSignalSpy asked(&card, &CompanyDeletionCardViewModel::confirmationRequested);
    // Asks for confirmation only; the backend is not called until confirmRequest().
    card.request();
    ASSERT_EQ(asked.size(), 1);

    QStringList lines;
    // Installing null restores the default handler and returns the one that was active, which is
    // kept to be put back afterwards.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // A message handler is a plain function pointer, so the lambda can't capture the local list
    // and reaches it through this static pointer instead.
    static QStringList *captured = nullptr;
    captured = &lines;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { captured->append(text); });
    card.confirmRequest();
    EXPECT_TRUE(card.busy());
    // Presses while busy do nothing.
    card.request();
    card.confirmRequest();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(settled(card));
    // The old handler goes back before the pointer is cleared; in the other order a message in
    // between would be appended through null.
    qInstallMessageHandler(previous);
    captured = nullptr;

    EXPECT_EQ(world.snackBars, QStringList{world.texts().deletionFailed()});
    // Exactly one line may carry this prefix, so the failure is logged once and the presses made
    // while busy sent no request of their own.
    EXPECT_EQ(lines.filter(QStringLiteral("[Cancellazione] vantoro_request_company_deletion non riuscita: ")).size(), 1)
        << lines.join('\n').toStdString();
    // The failed request leaves the row without a date, and the card goes on showing no deletion
    // as scheduled.
    EXPECT_FALSE(world.companyRow<CompanyLicensesTable>()->deletionScheduledFor);
    EXPECT_FALSE(card.scheduled());
}

TEST(CompanyDeletionCardTest, AScheduledDeletionShowsItsStoredDate)
{
    CompanyCardsWorld world;
    awaitTask(world.database()->insert(CompanyLicensesCompanion::insert(
        CompanyCardsWorld::kCompany, QStringLiteral("Acme"), QDateTime(QDate(2025, 1, 1), QTime(8, 0)),
        {.deletionScheduledFor = QDateTime(QDate(2026, 4, 9), QTime(3, 0))})));
    CompanyDeletionCardViewModel card(world.container, world.localizer);
    // The stored date alone makes the card show a scheduled deletion; no request was made in this
    // session.
    ASSERT_TRUE(world.waitUntil([&] { return card.scheduled(); }));
    // Only the day is shown, in the format of the language: 9 April 2026 at 03:00 reads
    // "09/04/2026" in Italian.
    EXPECT_EQ(card.scheduledText(), world.texts().deletionScheduled(QStringLiteral("09/04/2026")));
    // The open card has to follow a change of language: the same date then reads "09.04.2026",
    // within the German sentence.
    world.localizer.setLocale(QStringLiteral("de"));
    EXPECT_EQ(card.scheduledText(), world.localizer.catalogue().deletionScheduled(QStringLiteral("09.04.2026")));
    // No request while one is scheduled.
    QSignalSpy asked(&card, &CompanyDeletionCardViewModel::confirmationRequested);
    card.request();
    EXPECT_EQ(asked.size(), 0);
}

} // namespace
