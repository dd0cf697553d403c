// The client portal's tabs and its shell's view model over a local
// database: tab positions, the chip, the badge, the tour's section switcher,
// tab requests, and what the pages are made from.
#include "client_portal_window.h"

#include "app/app_pages.h"
#include "core/i18n/label_enums.h"
#include "features/client/presentation/screens/client_support_view_model.h"

#include <QSignalSpy>

namespace {

using Shell = ClientPortalShellViewModel;

// Checks the portal shell's view model over a local database, without opening a window. The first
// three tests cover static helpers: tab positions, the chip's initial and the badge's text. The
// fixture tests build a Shell on the world's container, then change rows or the tab request and
// watch the shell's getters. Row changes reach the shell later through the event loop, so they are
// awaited with qWaitFor, while a tab change is read straight after the call that makes it.
TEST(ClientTabs, PositionsAnchorsAndTheTabsShown)
{
    const struct {
        ClientTabId id;
        int position;
        std::optional<int> shown;
        const char *anchor;
    } cases[] = {
        {ClientTabId::anagrafica, 0, 0, "client.nav.anagrafica"},
        {ClientTabId::supporto, 2, 2, "client.nav.supporto"},
        {ClientTabId::documentale, 4, 4, "client.nav.documentale"},
        {ClientTabId::compliance, 6, 6, "client.nav.compliance"},
        {ClientTabId::impostazioni, 7, 7, "client.nav.impostazioni"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.anchor);
        EXPECT_EQ(clientTabIndexOf(c.id), c.position);
        EXPECT_EQ(shownClientTabIndexOf(c.id), c.shown);
        EXPECT_EQ(clientNavAnchorId(c.id), QString::fromUtf8(c.anchor));
    }
    // The table's positions run up to 7, so eight visible tabs mean that none is hidden. That is
    // why both positions agree in each case above.
    EXPECT_EQ(visibleClientTabIds().size(), 8);
}

// Null, empty and blank names share "?", and leading spaces are skipped, so "  bar Rossi " gives
// "B". Taking just the first QChar would fail the last two cases: it would cut a surrogate pair in
// half and drop the combining accent.
TEST(ClientPortalChip, InitialIsTheFirstWholeCharacterUpperCased)
{
    const struct {
        std::optional<QString> name;
        QString initial;
    } cases[] = {
        {std::nullopt, "?"},
        {QString(), "?"},
        {"   \t ", "?"},
        {"  bar Rossi ", "B"},
        {"émile", "É"},
        // Outside the Basic Multilingual Plane: both UTF-16 units.
        {QString::fromUtf8("\xF0\x9F\x90\x9C Formiche Srl"), QString::fromUtf8("\xF0\x9F\x90\x9C")},
        // A letter with a combining accent stays with its accent.
        {QString::fromUtf8("e\xCC\x81lite"), QString::fromUtf8("E\xCC\x81")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.value_or("<none>").toStdString());
        EXPECT_EQ(Shell::chipInitialOf(c.name), c.initial);
    }
}

// Zero and negative counts give empty text rather than "0". The comparison with QString() accepts
// a null or an empty string alike.
TEST(ClientPortalBadge, ShowsOnlyAboveZero)
{
    EXPECT_EQ(Shell::badgeTextOf(0), QString());
    EXPECT_EQ(Shell::badgeTextOf(-1), QString());
    EXPECT_EQ(Shell::badgeTextOf(1), "1");
    EXPECT_EQ(Shell::badgeTextOf(12), "12");
}

class ClientPortalShellTest : public ::testing::Test {
protected:
    // Runs the event loop until the state matches and returns false after five seconds, so callers
    // wrap it in ASSERT_TRUE to stop there.
    bool waitForState(Shell &shell, const QString &state)
    {
        return QTest::qWaitFor([&] { return shell.state() == state; }, 5000);
    }
    // Passing nullopt clears the date, which lifts the read-only mode again. The row is written on
    // return, but the shell may not have heard of it yet, so callers still wait on what the shell
    // reports.
    void setDeletionDate(std::optional<QDateTime> date)
    {
        const CompanyLicensesTable t;
        CompanyLicensesCompanion change;
        change.deletionScheduledFor = date;
        awaitTask(world.database()->update(change, t.companyCode.equals(PortalWorld::kCompany)));
    }
    void renameCompany(const QString &name)
    {
        const CompanyLicensesTable t;
        CompanyLicensesCompanion change;
        change.companyName = name;
        awaitTask(world.database()->update(change, t.companyCode.equals(PortalWorld::kCompany)));
    }

    // GoogleTest makes a new fixture for each test, so rows and requests do not carry over. A
    // Shell local to a test body is destroyed before this member, so the container outlives the
    // shell that reads it.
    PortalWorld world;
};

TEST_F(ClientPortalShellTest, ChipBadgeAndCompanyFollowTheRows)
{
    const qint64 id = world.addPortalClient("   ");
    world.signInAsClient(id);
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    ASSERT_TRUE(waitForState(shell, "tabs"));
    // A blank name: "?" in the circle and the name as stored beside it.
    EXPECT_EQ(shell.chipInitial(), "?");
    EXPECT_EQ(shell.chipName(), "   ");
    EXPECT_TRUE(shell.clientLoaded());
    EXPECT_EQ(shell.currentIndex(), 0);
    EXPECT_EQ(shell.tabCount(), 8);
    EXPECT_EQ(shell.documentsTabIndex(), 4);
    EXPECT_EQ(shell.tabs()[4].toMap().value("anchor"), "client.nav.documentale");
    EXPECT_EQ(shell.tabs()[2].toMap().value("label"), world.localizer.catalogue().sectionSupport());
    EXPECT_EQ(shell.badgeText(), QString());
    // The company's name can arrive after the client row, so the "tabs" state alone does not
    // promise it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.companyName() == "Acme Disinfestazioni"; }));
    EXPECT_FALSE(shell.readOnly());

    QList<qint64> documents;
    for (int i = 0; i < 12; ++i) {
        documents.append(world.addDocument(id, {.title = QStringLiteral("Doc %1").arg(i)}));
    }
    // Thirteen documents are now stored, but this one is read, so the badge must settle at 12.
    world.addDocument(id, {.title = "Letto", .read = true});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.badgeText() == "12"; }));

    // A stored deletion date is what turns the shell read-only.
    setDeletionDate(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.readOnly(); }));

    // Losing the row while the portal is open moves the shell from "tabs" to "notFound", and the
    // old name is dropped rather than kept.
    world.deleteClient(id);
    ASSERT_TRUE(waitForState(shell, "notFound"));
    EXPECT_EQ(shell.chipInitial(), "?");
    EXPECT_EQ(shell.chipName(), QString());
}

TEST_F(ClientPortalShellTest, WithoutARegistryRowTheProductNameStandsIn)
{
    const CompanyLicensesTable t;
    // PortalWorld stores this row by default, so it is removed before the shell is built.
    awaitTask(world.database()->deleteWhere(t, t.companyCode.equals(PortalWorld::kCompany)));
    const qint64 id = world.addPortalClient("Bar Rossi");
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    ASSERT_TRUE(waitForState(shell, "tabs"));
    EXPECT_EQ(shell.chipInitial(), "B");
    EXPECT_EQ(shell.companyName(), "Vantoro");
    EXPECT_FALSE(shell.readOnly());
}

TEST_F(ClientPortalShellTest, AMissingClientIsNotFound)
{
    Shell shell(world.container, world.localizer, 424242, clientTabMounts());
    ASSERT_TRUE(waitForState(shell, "notFound"));
    // Callers must expect null here: index 0 is a valid tab, yet no page is made without a client.
    EXPECT_EQ(shell.createPageViewModel(0, &shell), nullptr);
}

TEST_F(ClientPortalShellTest, TheTourSwitchesOnlyToShownTabsOnceTheRowHasLoaded)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    // Before the row has loaded.
    ASSERT_EQ(shell.state(), "loading");
    // The refused call must also leave no request behind, or the tab would jump once the row
    // arrived.
    EXPECT_FALSE(shell.navigateTour(QVariant::fromValue(ClientTabId::supporto)));
    EXPECT_EQ(world.tabRequest(), std::nullopt);
    ASSERT_TRUE(waitForState(shell, "tabs"));

    const struct {
        const char *what;
        QVariant section;
        bool answer;
    } cases[] = {
        {"an office section", QVariant::fromValue(OfficeScreenId::ticket), false},
        {"a technician section", QVariant::fromValue(TechnicianScreenId::oggi), false},
        {"a tab's name as text", QVariant(QStringLiteral("supporto")), false},
        {"nothing", QVariant(), false},
        {"a shown tab", QVariant::fromValue(ClientTabId::documentale), true},
    };
    // The accepted case has to stay last: it moves the index from 0 to 4, and the refused cases
    // expect 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell.navigateTour(c.section), c.answer);
        EXPECT_EQ(world.tabRequest(), c.answer ? std::optional(ClientTabId::documentale) : std::nullopt);
        EXPECT_EQ(shell.currentIndex(), c.answer ? 4 : 0);
    }
    // The request is handled and set back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !world.tabRequest(); }));
}

TEST_F(ClientPortalShellTest, RequestsMoveToShownTabsAndAreSetBack)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    ASSERT_TRUE(waitForState(shell, "tabs"));

    const struct {
        ClientTabId request;
        int index;
    } cases[] = {
        {ClientTabId::supporto, 2},
        // Asked again once set back: handled again.
        {ClientTabId::anagrafica, 0},
        {ClientTabId::anagrafica, 0},
        {ClientTabId::compliance, 6},
        {ClientTabId::impostazioni, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toName(c.request).toStdString());
        world.container.notifier(clientTabRequestProvider).setState(c.request);
        EXPECT_EQ(shell.currentIndex(), c.index);
        EXPECT_EQ(world.tabRequest(), c.request);
        // Each round ends with the request empty, so the second anagrafica is a change again and
        // not the same value set twice.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !world.tabRequest(); }));
    }
    shell.select(1);
    EXPECT_EQ(shell.currentIndex(), 1);
    // Valid indexes are 0 to 7. Index 8 is one past the end and is ignored, so tab 1 stays
    // selected.
    shell.select(8);
    EXPECT_EQ(shell.currentIndex(), 1);
}

// A request made while the client row still loads (the tour or a logout
// racing the first read) is handled once the row is there, then set back.
TEST_F(ClientPortalShellTest, ARequestBeforeTheRowLoadsIsHandledOnceItArrives)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    ASSERT_EQ(shell.state(), "loading");
    world.container.notifier(clientTabRequestProvider).setState(ClientTabId::supporto);
    // The request stays pending while the row loads.
    EXPECT_EQ(world.tabRequest(), ClientTabId::supporto);

    ASSERT_TRUE(waitForState(shell, "tabs"));
    EXPECT_EQ(shell.currentIndex(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.tabRequest(); }));
    // Setting the request back to nothing must not move the selection.
    EXPECT_EQ(shell.currentIndex(), 2);
}

TEST_F(ClientPortalShellTest, PagesFollowTheReadOnlyFlagAndAreRemadeForANewName)
{
    const qint64 id = world.addPortalClient("Bar Rossi");
    Shell shell(world.container, world.localizer, id, clientTabMounts());
    ASSERT_TRUE(waitForState(shell, "tabs"));
    // The name must have loaded before the spy below starts, or its arrival could be counted as a
    // rename.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.companyName() == "Acme Disinfestazioni"; }));
    // Parent of the page view models. Declared after the shell, it is destroyed first and takes
    // its children with it.
    QObject pages;
    for (int i = 0; i < shell.tabCount(); ++i) {
        ASSERT_NE(shell.createPageViewModel(i, &pages), nullptr) << i;
    }
    auto *support =
        qobject_cast<ClientSupportViewModel *>(pages.findChildren<ClientSupportViewModel *>().value(0));
    ASSERT_TRUE(support);
    EXPECT_FALSE(support->readOnly());

    QSignalSpy outdated(&shell, &Shell::pageOutdated);
    setDeletionDate(QDateTime(QDate(2027, 1, 10), QTime(9, 0)));
    // The same object changes its flag, so a page keeps its state when the mode switches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return support->readOnly(); }));
    setDeletionDate(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !support->readOnly(); }));
    // The flag reaches the pages as it is; nothing is made again for it.
    EXPECT_EQ(outdated.count(), 0);

    // The profile and the history show the company's name.
    renameCompany("Acme Servizi");
    ASSERT_TRUE(QTest::qWaitFor([&] { return outdated.count() == 2; }));
    // One signal comes per outdated page, in tab order, with the tab's index as its first
    // argument.
    EXPECT_EQ(outdated.at(0).at(0).toInt(), 0);
    EXPECT_EQ(outdated.at(1).at(0).toInt(), 1);
}

} // namespace
