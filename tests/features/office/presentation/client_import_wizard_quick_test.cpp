// The client import wizard driven in a Qt Quick window with the mouse: a
// pick refused for its extension and a pick that reads, a column mapped to
// another field through its drop-down, a row unticked, the import and the
// summary's counts, the summary's button closing the page; and an import
// that a failing create stops at its third row, which leaves the wizard
// usable, after which a second confirmation creates only the rest.
#include "client_import_wizard_window.h"

#include "core/i18n/labels.h"
#include "l10n/generated/app_localizations.h"

#include <QQuickStyle>

#include <gtest/gtest.h>

using namespace render_support;

namespace {

// Drives the real page through mouse clicks and reads it back through item names, so each check
// covers both the view and what lies behind it. Item names carry a zero-based index after the
// colon, such as draftCheck:1 for the second row. The database is asked separately for what was
// stored.
class ClientImportWizardQuickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The style has to be chosen before any Qt Quick Controls QML is loaded, so this comes
        // before the window is built. That is also why the wizard is an optional filled here
        // rather than a plain member.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        wizard.emplace(world, QSize(1000, 900));
        ASSERT_TRUE(window());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    }
    void TearDown() override
    {
        // Destroyed before the errors are read, so that whatever goes wrong while the page is torn
        // down is counted too.
        wizard.reset();
        EXPECT_TRUE(world.uncaughtErrors.isEmpty())
            << world.uncaughtErrors.join(QLatin1Char('\n')).toStdString();
    }

    QQuickWindow *window() const { return wizard->window(); }
    const AppLocalizations &texts() { return world.localizer.catalogue(); }
    // The result of the lookup is dereferenced at once, so the name must belong to an item that
    // already exists, even when its text is still empty.
    QString textOf(const QString &name) { return item(window(), name)->property("text").toString(); }
    void press(const QString &name) { click(window(), item(window(), name)); }
    // Reads the table itself rather than the wizard's own counts. Ordering by id gives the order
    // of creation, which lets the tests check that rows are stored in file order.
    QStringList clientNames()
    {
        const ClientsTable t;
        QStringList names;
        for (const Client &client : awaitTask(world.database()
                                                  ->select(t)
                                                  .where(t.companyCode.equals(OfficeDialogsWorld::kCompany))
                                                  .orderBy({t.id.asc()})
                                                  .get())) {
            names.append(client.name);
        }
        return names;
    }
    // From the pick step to the review of the sample file.
    void reachReview()
    {
        wizard->picker.answers = {ClientImportWizardView::sampleFile()};
        press(QStringLiteral("chooseFile"));
        ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("mappingNext")));
        press(QStringLiteral("mappingNext"));
        ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("reviewImport")));
    }

    // Declared before the wizard, which is built on it, so that it is destroyed after it.
    OfficeDialogsWorld world;
    std::optional<ClientImportWizardView> wizard;
};

TEST_F(ClientImportWizardQuickTest, PickMapUntickImportAndClose)
{
    // Added before the wizard opens, so that the sample's row of the same name is a duplicate of a
    // stored client.
    world.addClient(QStringLiteral("Hotel Bellavista"));
    wizard->open();

    // Each press of chooseFile takes the next answer: first the refused extension, then the sample
    // that reads.
    wizard->picker.answers = {PickedFile{QStringLiteral("/tmp/clienti.xls"), "x"},
                              ClientImportWizardView::sampleFile()};
    press(QStringLiteral("chooseFile"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf(QStringLiteral("pickError")) != QString(); }, 5000));
    EXPECT_EQ(textOf(QStringLiteral("pickError")), texts().importUnsupportedFormat(QStringLiteral("xls")));

    press(QStringLiteral("chooseFile"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("mappingNext")));
    // The item's index counts from 0 and the title's number from 1, so index 5 is untitled column
    // 6.
    EXPECT_EQ(textOf(QStringLiteral("columnTitle:5")), texts().importUntitledColumn(6));
    // The drop-down lists the fields in the order of the enum, so its index can be compared with
    // the enum's value directly.
    EXPECT_EQ(item(window(), QStringLiteral("columnField:4"))->property("currentIndex").toInt(),
              int(ClientImportField::contactPhone));

    // The e-mail column becomes a notes column through its drop-down.
    QQuickItem *emailField = item(window(), QStringLiteral("columnField:6"));
    EXPECT_EQ(emailField->property("currentIndex").toInt(), int(ClientImportField::ignore));
    click(window(), emailField);
    QQuickItem *notes = nullptr;
    const QString notesLabel = importFieldLabel(texts(), ClientImportField::notes);
    // The entry can be found only once the list is open, so the search is repeated, and the lambda
    // keeps the item it finds for the click below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (notes = buttonShowing(window()->contentItem(), notesLabel)) != nullptr; }, 3000));
    // Gives the list time to finish opening, so that the click lands where the entry comes to
    // rest.
    QTest::qWait(300);
    click(window(), notes);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return emailField->property("currentIndex").toInt() == int(ClientImportField::notes); }, 3000));
    // The list must be gone before the next press, or it could take the click meant for the
    // button.
    QTest::qWait(300);

    press(QStringLiteral("mappingNext"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("reviewImport")));
    EXPECT_EQ(textOf(QStringLiteral("draftSubtitle:3")), texts().importPossibleDuplicate());
    // A row without a name offers no tick box at all and shows its message in that place.
    EXPECT_FALSE(findItem(window(), QStringLiteral("draftCheck:4"))->isVisible());
    EXPECT_TRUE(findItem(window(), QStringLiteral("draftMissingName:4"))->isVisible());
    // Index 4 is reported as row 6: one for counting from 1 and one for the header line.
    EXPECT_EQ(textOf(QStringLiteral("draftTitle:4")), texts().importRowMissingName(6));
    QQuickItem *mario = item(window(), QStringLiteral("draftCheck:1"));
    EXPECT_TRUE(mario->property("checked").toBool());
    click(window(), mario);
    EXPECT_FALSE(mario->property("checked").toBool());
    // Unticking one row leaves others selected, so the import stays available.
    EXPECT_TRUE(item(window(), QStringLiteral("reviewImport"))->isEnabled());

    press(QStringLiteral("reviewImport"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("backToClients")));
    // The three counts split the rows between them: 2 imported, 1 without a name and 3 left
    // unticked. The last covers a row unticked by hand as well as the duplicates.
    EXPECT_EQ(textOf(QStringLiteral("importedCount")), texts().importImportedCount(2));
    EXPECT_EQ(textOf(QStringLiteral("excludedInvalid")), texts().importExcludedInvalid(1));
    // Ristorante Da Mario, the second Panificio Alfa, the company's Hotel Bellavista.
    EXPECT_EQ(textOf(QStringLiteral("skippedDuplicates")), texts().importSkippedDuplicates(3));
    EXPECT_EQ(clientNames(), QStringList({QStringLiteral("Hotel Bellavista"), QStringLiteral("Bar Centrale"),
                                          QStringLiteral("Panificio Alfa")}));
    const ClientsTable t;
    const Client bar = awaitTask(
        world.database()->select(t).where(t.name.equals(QStringLiteral("Bar Centrale"))).getSingle());
    // Two columns now feed the notes, the remapped e-mail and the real notes; their values are
    // joined by a line break.
    EXPECT_EQ(bar.notes, QStringLiteral("bar@example.com\nIngresso dal cortile"));
    EXPECT_EQ(bar.contactPhone, QStringLiteral("+39 333 1234567"));

    press(QStringLiteral("backToClients"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return *wizard->closed; }, 5000));
}

TEST_F(ClientImportWizardQuickTest, AFailureAtTheThirdCreateLeavesTheRestForASecondConfirmation)
{
    // A client from before the import shows that stored rows are left alone, and adds one to every
    // count of names below.
    world.addClient(QStringLiteral("Cliente esistente"));
    wizard->open();
    wizard->picker.answers = {
        PickedFile{QStringLiteral("/tmp/clienti.csv"),
                   "Nome;Citt\xC3\xA0\nUno;Roma\nDue;Bari\nTre;Pisa\nQuattro;Lodi\nCinque;Asti\n"}};
    press(QStringLiteral("chooseFile"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("mappingNext")));
    press(QStringLiteral("mappingNext"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("reviewImport")));
    EXPECT_EQ(textOf(QStringLiteral("reviewSummary")), texts().importReviewSummary(5, 5));

    // SQLite runs the trigger ahead of each insert and aborts the one named Tre, so the failure
    // comes from the database itself, after Uno and Due have gone in.
    awaitTask(world.database()->customStatement(
        QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON clients WHEN NEW.name = 'Tre' "
                       "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")));
    press(QStringLiteral("reviewImport"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("importError")));
    EXPECT_TRUE(textOf(QStringLiteral("importError")).contains(QStringLiteral("scrittura rifiutata")));
    // Polled because the error may show before the wizard has stopped being busy.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return item(window(), QStringLiteral("reviewImport"))->isEnabled(); }, 3000));
    EXPECT_TRUE(item(window(), QStringLiteral("reviewBack"))->isEnabled());
    // Due, at index 1, was created before the failure, so a mark replaces its tick box and it
    // cannot be chosen twice.
    EXPECT_TRUE(item(window(), QStringLiteral("draftImported:1"))->isVisible());
    EXPECT_FALSE(item(window(), QStringLiteral("draftCheck:1"))->isVisible());
    // Of five selected rows two are created, so three stay selected out of the same five.
    EXPECT_EQ(textOf(QStringLiteral("reviewSummary")), texts().importReviewSummary(3, 5));
    // The existing client plus Uno and Due: rows created before the failure are kept, not rolled
    // back.
    EXPECT_EQ(clientNames().size(), 3);

    // Without this the second confirmation would stop at Tre again.
    awaitTask(world.database()->customStatement(QStringLiteral("DROP TRIGGER refuse_third")));
    press(QStringLiteral("reviewImport"));
    ASSERT_TRUE(wizard->waitUntilShown(QStringLiteral("backToClients")));
    // The count adds up over both confirmations, 2 and then 3.
    EXPECT_EQ(textOf(QStringLiteral("importedCount")), texts().importImportedCount(5));
    // With nothing skipped the line is hidden rather than shown with a zero.
    EXPECT_FALSE(item(window(), QStringLiteral("skippedDuplicates"))->isVisible());
    // Uno and Due appear once each, so the second confirmation did not create them again.
    EXPECT_EQ(clientNames(),
              QStringList({QStringLiteral("Cliente esistente"), QStringLiteral("Uno"), QStringLiteral("Due"),
                           QStringLiteral("Tre"), QStringLiteral("Quattro"), QStringLiteral("Cinque")}));
}

} // namespace
