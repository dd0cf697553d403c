// The view models of the client's pages over a local database: the history
// split at the fake clock's "now" with each tile's state, colour and report
// button; a failed read of a report's activities; the profile's lines; the
// new-ticket dialog's check.
#include "../../office/presentation/office_screen_world.h"

#include "features/client/presentation/screens/client_interventions_view_model.h"
#include "features/client/presentation/screens/client_profile_view_model.h"
#include "features/client/presentation/screens/client_support_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include "support/fake_clock.h"

#include <QQuickItem>
#include <QSignalSpy>

namespace {

// Noon on 14 March 2026 is the boundary that the history fixtures are dated around: on(15) lies
// ahead of it, on(12) and on(5) behind it. Every expected split into coming and past rows follows
// from this value, so moving it means checking each fixture day again.
const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0));

// Gives a time on a day of March 2026. With the default hour, on(14) would be 9:00 and thus
// already before kNow.
QDateTime on(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0));
}

struct Row {
    QString name;
    QString status;
    QRgb color;
    bool report;
};

// Reduces the view model's row maps to the compared values and turns ids back into the fixture
// names. An id that is not in the hash gives an empty name, so an unexpected row shows up as a
// name mismatch.
QList<Row> rowsOf(const QVariantList &rows, const QHash<qint64, QString> &names)
{
    QList<Row> result;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        result.append({names.value(map.value("id").toLongLong()), map.value("statusLabel").toString(),
                       map.value("statusColor").value<QColor>().rgb(), map.value("offersReport").toBool()});
    }
    return result;
}

// Reads the client back as the database stores it, because the view model takes a whole Client and
// not an id. The row must exist, since the result is dereferenced directly; pass an id that
// addClient returned.
Client storedClient(OfficeScreenWorld &world, qint64 id)
{
    const ClientsTable t;
    return *awaitTask(world.database()->select(t).where(t.id.equals(id)).getSingleOrNull());
}

// Runs the event loop until the first result is in, for at most five seconds. True only means that
// loading has ended: "empty", "list" and "error" all satisfy it, so the caller still has to check
// the state.
bool waitForList(const ClientInterventionsViewModel &history)
{
    return QTest::qWaitFor([&] { return history.state() != QStringLiteral("loading"); }, 5000);
}

// The leading FF is needed because QColor::rgb() reports full opacity, whatever alpha the colour
// has.
constexpr QRgb kNavy = 0xFF102347;
constexpr QRgb kOrange = 0xFFFF6B35;
constexpr QRgb kGreen = 0xFF2FBF71;

} // namespace

// Six interventions cover the combinations of scheduled, approved and completed. The test compares
// both parts with fixed lists, then moves the clock on and writes a row to see the split made
// again.
TEST(ClientHistoryTest, ComingAndPastAtOneNowEachWithItsStateColourAndButton)
{
    // The clock is set before the view model exists, so that the first split is already made
    // against kNow.
    FakeClock clock(kNow);
    OfficeScreenWorld world;
    const AppLocalizations &t = world.localizer.catalogue();
    const qint64 clientId = world.addClient(QStringLiteral("Hotel Bellavista"));
    QHash<qint64, QString> names;
    // Fills in the client and, where a case gives no creation time, 1 March. The returned id is
    // stored with the case's name for rowsOf.
    const auto add = [&](const QString &name, Intervention row) {
        row.clientId = clientId;
        row.clientName = QStringLiteral("Hotel Bellavista");
        if (!row.createdAt.isValid()) {
            row.createdAt = on(1);
        }
        names.insert(world.addIntervention(row), name);
    };
    using A = ReportApprovalStatus;
    // With no scheduled time this row counts as past and in progress, and its creation on the 10th
    // decides its place in the order.
    add("unscheduled", {.createdAt = on(10)});
    add("tomorrow", {.assignedTechnician = QStringLiteral("Luca Ferrari"), .scheduledAt = on(15)});
    add("in two weeks", {.scheduledAt = on(28)});
    add("awaiting the office",
        {.scheduledAt = on(12), .approvalStatus = A::pendingApproval, .completedAt = on(12, 11)});
    add("approved", {.scheduledAt = on(5), .approvalStatus = A::approved, .completedAt = on(5, 11)});
    // Scheduled for the 20th but completed on the 13th: the completion puts it among the past rows
    // although its date is still ahead, while its label stays the planned one.
    add("completed ahead of its date", {.scheduledAt = on(20), .completedAt = on(13)});

    ClientInterventionsViewModel history(*world.container, world.localizer, storedClient(world, clientId),
                                         QStringLiteral("Disinfestazioni Rossi"));
    // Six is the sum of two coming and four past rows, so the wait ends only when every fixture
    // has landed in one of the parts.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return history.comingRows()->list().size() + history.pastRows()->list().size() == 6; }, 5000));
    ASSERT_EQ(history.state(), QStringLiteral("list"));

    // Both parts keep the repository's order: the furthest date first.
    const QList<Row> coming = rowsOf(history.comingRows()->list(), names);
    const QList<Row> expectedComing = {
        {"in two weeks", t.timelinePlanned(), kNavy, false},
        {"tomorrow", t.timelinePlanned(), kNavy, false},
    };
    const QList<Row> past = rowsOf(history.pastRows()->list(), names);
    // The deciding days run 20, 12, 10, 5, where the 10 is the creation day of the unscheduled
    // row. Only the approved report offers the button; the one awaiting the office does not.
    const QList<Row> expectedPast = {
        {"completed ahead of its date", t.timelinePlanned(), kNavy, false},
        {"awaiting the office", t.timelineInOfficeReview(), kOrange, false},
        {"unscheduled", t.timelineInProgress(), kNavy, false},
        {"approved", t.timelineReportApproved(), kGreen, true},
    };
    for (const auto &[shown, expected, part] :
         {std::tuple(coming, expectedComing, "coming"), std::tuple(past, expectedPast, "past")}) {
        // Sizes are asserted first because the loop indexes both lists by the same i.
        ASSERT_EQ(shown.size(), expected.size()) << part;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(std::string(part) + ": " + expected[i].name.toStdString());
            EXPECT_EQ(shown[i].name, expected[i].name);
            EXPECT_EQ(shown[i].status, expected[i].status);
            EXPECT_EQ(shown[i].color, expected[i].color);
            EXPECT_EQ(shown[i].report, expected[i].report);
        }
    }

    // Without a scheduled time the tile shows its creation time; without a
    // technician, timelineTechnicianUnassigned.
    const QVariantMap unscheduled = history.pastRows()->list()[2].toMap();
    const QVariantMap tomorrow = history.comingRows()->list()[1].toMap();
    // Day before month, from on(10). The check stops at the second slash and so leaves the form of
    // the year open.
    EXPECT_TRUE(unscheduled.value("dateText").toString().contains(QStringLiteral("10/03/")))
        << unscheduled.value("dateText").toString().toStdString();
    EXPECT_TRUE(unscheduled.value("dateText").toString().contains(QStringLiteral(" · ")));
    EXPECT_EQ(unscheduled.value("technicianText").toString(), t.timelineTechnicianUnassigned());
    EXPECT_EQ(tomorrow.value("technicianText").toString(),
              t.timelineTechnician(QStringLiteral("Luca Ferrari")));

    // Once its time has passed, the next emission lists tomorrow's
    // intervention among the past ones, in progress.
    clock.set(on(15, 10));
    add("later write", {.createdAt = on(1)});
    // Past grows from four to six: "later write", which has no schedule, and "tomorrow", whose
    // 9:00 start is now an hour ago. The insert is what brings the new emission after the clock
    // has moved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.pastRows()->list().size() == 6; }, 5000));
    const QList<Row> after = rowsOf(history.comingRows()->list(), names);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].name, QStringLiteral("in two weeks"));
    // Index 1, because the 15th falls between the 20th and the 12th.
    EXPECT_EQ(rowsOf(history.pastRows()->list(), names)[1].name, QStringLiteral("tomorrow"));
    EXPECT_EQ(rowsOf(history.pastRows()->list(), names)[1].status, t.timelineInProgress());
}

// Three view models are built one after another over the same client: no rows, one coming row, and
// a table that can't be read. The inner scopes end the first two before the table is dropped.
TEST(ClientHistoryTest, EmptyComingOnlyAndAFailingList)
{
    FakeClock clock(kNow);
    OfficeScreenWorld world;
    const qint64 clientId = world.addClient(QStringLiteral("Hotel Bellavista"));
    const Client client = storedClient(world, clientId);
    {
        ClientInterventionsViewModel history(*world.container, world.localizer, client, QString());
        ASSERT_TRUE(waitForList(history));
        EXPECT_EQ(history.state(), QStringLiteral("empty"));
    }
    world.addIntervention(Intervention{.clientId = clientId, .scheduledAt = on(15), .createdAt = on(1)});
    {
        ClientInterventionsViewModel history(*world.container, world.localizer, client, QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return history.comingRows()->list().size() == 1; }, 5000));
        // The page then shows the history label with clientNoPast.
        EXPECT_EQ(history.state(), QStringLiteral("list"));
        EXPECT_TRUE(history.pastRows()->list().isEmpty());
    }
    // Dropping the table makes the list's query fail for real, so the error text carries the
    // database's own message.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE interventions")));
    ClientInterventionsViewModel history(*world.container, world.localizer, client, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.state() == QStringLiteral("error"); }, 5000));
    // Formatting with an empty detail yields the fixed part of the message. This works as a prefix
    // as long as the detail stands last in the catalogue's text.
    EXPECT_TRUE(history.errorText().startsWith(world.localizer.catalogue().commonErrorWithDetail(QString())))
        << history.errorText().toStdString();
    EXPECT_TRUE(history.errorText().contains(QStringLiteral("interventions")))
        << history.errorText().toStdString();
}

TEST(ClientHistoryTest, AFailingReadOfTheActivitiesShowsTheErrorInASnackBar)
{
    FakeClock clock(kNow);
    OfficeScreenWorld world;
    const qint64 clientId = world.addClient(QStringLiteral("Hotel Bellavista"));
    const qint64 approved =
        world.addIntervention(Intervention{.clientId = clientId,
                                           .scheduledAt = on(5),
                                           .approvalStatus = ReportApprovalStatus::approved,
                                           .createdAt = on(1),
                                           .completedAt = on(5, 11)});
    ClientInterventionsViewModel history(*world.container, world.localizer, storedClient(world, clientId),
                                         QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.pastRows()->list().size() == 1; }, 5000));
    // Dropped only after the list has loaded, so the failure can come only from the read that
    // openReport starts.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TABLE intervention_activities")));

    ScaffoldMessenger messenger;
    // The key outlives this test while the messenger is a local, hence the detaching at the end.
    appScaffoldMessengerKey().attach(&messenger);
    QSignalSpy snackBars(&messenger, &ScaffoldMessenger::snackBarRequested);
    QQuickItem screen;
    QQuickItem tile(&screen);
    history.openReport(approved, &tile, &screen);
    // The flag is already set when the call returns, and that is what lets the second press below
    // be turned away.
    EXPECT_TRUE(history.opening());
    history.openReport(approved, &tile, &screen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !history.opening(); }, 5000));
    // Two reads would have failed twice and requested two snack bars.
    ASSERT_EQ(snackBars.count(), 1) << "the second press was ignored";
    const QString text = snackBars.first().first().toString();
    EXPECT_TRUE(text.startsWith(world.localizer.catalogue().commonErrorWithDetail(QString())))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("intervention_activities"))) << text.toStdString();
    appScaffoldMessengerKey().attach(nullptr);
}

// The lines come in the order address, contact, phone, and a value that is not set leaves no gap.
// The contact's own phone is filled in for the first case but adds no line.
TEST(ClientProfileTest, TheLinesOfWhatIsSetAndTheServiceProvider)
{
    OfficeScreenWorld world;
    const AppLocalizations &t = world.localizer.catalogue();
    const struct {
        const char *name;
        Client client;
        QStringList lines;
    } cases[] = {
        {"everything set",
         Client{.name = QStringLiteral("Hotel Bellavista"),
                .address = QStringLiteral("Via Roma 1, Milano"),
                .phone = QStringLiteral("02 1234567"),
                .contactName = QStringLiteral("Anna Verdi"),
                .contactPhone = QStringLiteral("333 000000")},
         {QStringLiteral("Via Roma 1, Milano"), t.clientProfileContact(QStringLiteral("Anna Verdi")),
          t.clientProfilePhone(QStringLiteral("02 1234567"))}},
        {"name only", Client{.name = QStringLiteral("Bar Sport")}, {}},
        {"blank values count as not set",
         Client{
             .name = QStringLiteral("Bar Sport"), .address = QStringLiteral("  "), .contactName = QString()},
         {}},
    };
    // No waiting is needed: the texts are ready once the view model is constructed from the
    // client.
    for (const auto &c : cases) {
        const ClientProfileViewModel profile(*world.container, world.localizer, c.client,
                                             QStringLiteral("Disinfestazioni Rossi"));
        EXPECT_EQ(profile.name(), c.client.name) << c.name;
        EXPECT_EQ(profile.detailLines(), c.lines) << c.name;
        EXPECT_EQ(profile.providerLine(), t.clientServiceProvider(QStringLiteral("Disinfestazioni Rossi")))
            << c.name;
    }
}

// Needs no world or database, because newTicketFields is a static function of the two texts.
TEST(NewTicketDialogTest, BothFieldsAreTrimmedAndRequired)
{
    // Tabs and line breaks are trimmed like spaces. One blank field is enough to get nullopt, even
    // when the other is filled in.
    const struct {
        QString subject;
        QString description;
        std::optional<NewTicketFields> fields;
    } cases[] = {
        {"  Topi in cantina ", "\tTracce vicino alla caldaia\n",
         NewTicketFields{"Topi in cantina", "Tracce vicino alla caldaia"}},
        {"   ", "Tracce vicino alla caldaia", std::nullopt},
        {"Topi in cantina", " \n ", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<NewTicketFields> fields =
            ClientSupportViewModel::newTicketFields(c.subject, c.description);
        // Asserting equal presence first makes it valid to dereference both optionals below.
        ASSERT_EQ(fields.has_value(), c.fields.has_value()) << c.subject.toStdString();
        if (fields) {
            EXPECT_EQ(fields->subject, c.fields->subject);
            EXPECT_EQ(fields->description, c.fields->description);
        }
    }
}
