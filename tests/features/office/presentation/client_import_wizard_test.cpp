// The client import wizard's view model over the program's providers and a
// fake file picker: the pick step's messages for every reading outcome, the
// mapping step's titles and name rule, the review's duplicates (against the
// company's clients once loaded, and within the file), selections and
// counts, the import with its summary, and an import that fails part-way
// and is confirmed again.
#include "features/office/presentation/widgets/client_import_wizard_view_model.h"

#include "office_dialogs_world.h"

#include "../xlsx_fixture.h"
#include "core/i18n/labels.h"
#include "l10n/generated/app_localizations.h"
#include "support/fake_file_picker.h"

namespace {

using Step = ClientImportWizardViewModel::Step;

// Puts the name in a folder, as a real pick would give a full path; the extension in the name
// matters as much as the bytes, since the cases below are told apart by it.
PickedFile file(const char *name, const QByteArray &bytes)
{
    return {QStringLiteral("/home/ufficio/") + QString::fromUtf8(name), bytes};
}

// Exercises the view model without a window. Each test builds its own on the world's container,
// prepares the picker's answers and moves through the steps with helpers that start an operation
// and wait for it to end. An ASSERT inside a helper leaves only that helper, so the tests check
// the step or the outcome themselves afterwards.
class ClientImportWizardTest : public ::testing::Test {
protected:
    const AppLocalizations &texts() { return world.localizer.catalogue(); }

    // Picks the next prepared answer and waits for the reading to end.
    void pick(ClientImportWizardViewModel &wizard)
    {
        // The wait tests its condition at once, so it relies on the wizard being busy by the time
        // this call returns.
        wizard.pickFile();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.busy(); }, 10000));
    }
    void confirmMapping(ClientImportWizardViewModel &wizard)
    {
        wizard.confirmMapping();
        // Being idle is not enough, since the step changes only when the review is ready. A
        // mapping that is refused never gets there, so tests of a refusal call the wizard directly
        // instead of this helper.
        ASSERT_TRUE(QTest::qWaitFor([&] { return wizard.step() == Step::Review && !wizard.busy(); }, 10000));
    }
    void confirmImport(ClientImportWizardViewModel &wizard)
    {
        wizard.confirmImport();
        // Waits only for the end of the work, because a failed import ends it as well; the caller
        // looks at the step to tell Summary from Review.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !wizard.busy(); }, 10000));
    }
    QList<Client> clients()
    {
        // Ordered by id, so clients that stood before the import come first and imported rows
        // follow in the order they were created.
        const ClientsTable t;
        return awaitTask(world.database()
                             ->select(t)
                             .where(t.companyCode.equals(OfficeDialogsWorld::kCompany))
                             .orderBy({t.id.asc()})
                             .get());
    }
    // Reads a row as the view would, through the list model's data, and turns the value into text.
    QString role(ClientImportWizardViewModel &wizard, int row, ClientImportDraftsModel::Role role)
    {
        return wizard.drafts()->data(wizard.drafts()->index(row), role).toString();
    }

    OfficeDialogsWorld world;
    FakeFilePicker picker;
};

TEST_F(ClientImportWizardTest, ThePickStepShowsWhatReadingTheFileGave)
{
    ClientImportWizardViewModel wizard(*world.container, world.localizer);
    // Each case pairs a picker's answer with the message it must leave. A cancelled pick leaves
    // none, and a star marks a message of which only the beginning is compared.
    const struct {
        const char *what;
        FakeFilePicker::Answer answer;
        QString error;
    } cases[] = {
        {"cancelled", FakeFilePicker::Cancel{}, QString()},
        {"another extension", file("clienti.xls", "Nome\nAlfa"),
         texts().importUnsupportedFormat(QStringLiteral("xls"))},
        {"no row at all", file("clienti.csv", "\n;\n"), texts().importNoRows()},
        {"a damaged workbook", file("clienti.xlsx", "PK?"),
         texts().importCorruptXlsx(QStringLiteral("not a ZIP archive"))},
        {"a workbook without sheet",
         file("clienti.xlsx", ZipFixture().add(QStringLiteral("xl/workbook.xml"), "<workbook/>").bytes()),
         texts().importNoSheet()},
        {"a sheet that is not XML",
         file("clienti.xlsx", ZipFixture().add(QStringLiteral("xl/worksheets/sheet1.xml"), "<row>").bytes()),
         QStringLiteral("*")},
        {"a file the picker could not read", FakeFilePicker::Fail{QStringLiteral("troppo grande")},
         texts().importReadFailed(QStringLiteral("troppo grande"))},
    };
    // One view model goes through all the cases, so each starts from the state the one before it
    // left.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A message from before goes at the next pick.
        picker.answers = {file("x.pdf", "x"), c.answer};
        // The refused PDF first puts a known message on the step. The second pick must then
        // replace it, or, when cancelled, clear it.
        pick(wizard);
        EXPECT_EQ(wizard.errorText(), texts().importUnsupportedFormat(QStringLiteral("pdf")));
        pick(wizard);
        if (c.error == QStringLiteral("*")) {
            // The XML reader's own words after the entry's name.
            const QString prefix = texts().importReadFailed(QStringLiteral("xl/worksheets/sheet1.xml: "));
            // Only the beginning up to the entry's name is compared, as what follows is worded by
            // the XML reader and not by the catalogue.
            EXPECT_TRUE(wizard.errorText().startsWith(prefix.left(prefix.size() - 1)))
                << wizard.errorText().toStdString();
        } else {
            EXPECT_EQ(wizard.errorText(), c.error);
        }
        // Whatever the reading gave, none of these outcomes moves the wizard on to the mapping.
        EXPECT_EQ(wizard.step(), Step::PickFile);
    }
    // Guards the calls to last() below, which need a list that is not empty.
    ASSERT_FALSE(picker.requests.isEmpty());
    EXPECT_EQ(picker.requests.last().extensions,
              QStringList({QStringLiteral("csv"), QStringLiteral("xlsx")}));
    EXPECT_EQ(picker.requests.last().maxBytes, kMaxImportFileBytes);
}

TEST_F(ClientImportWizardTest, MappingNeedsANameColumnAndBackKeepsTheFile)
{
    ClientImportWizardViewModel wizard(*world.container, world.localizer);
    picker.answers = {file("clienti.csv", "Ragione sociale;;Email;Citt\xC3\xA0\nAlfa;x;a@b.it;Roma\n")};
    pick(wizard);
    ASSERT_EQ(wizard.step(), Step::Mapping);
    EXPECT_TRUE(wizard.errorText().isEmpty());
    // The empty second header gets a title with its position counted from 1, so that the user can
    // still tell the column apart.
    EXPECT_EQ(wizard.columnTitles(),
              QStringList({QStringLiteral("Ragione sociale"), texts().importUntitledColumn(2),
                           QStringLiteral("Email"), QString::fromUtf8("Citt\xC3\xA0")}));
    // Recognised headers are mapped on their own, here the first to the name and the last to the
    // city. The untitled column and Email start as ignored.
    EXPECT_EQ(wizard.columnFields(),
              QVariantList({int(ClientImportField::name), int(ClientImportField::ignore),
                            int(ClientImportField::ignore), int(ClientImportField::city)}));
    EXPECT_EQ(wizard.fieldLabels().size(), 12);
    EXPECT_EQ(wizard.fieldLabels().first(), importFieldLabel(texts(), ClientImportField::name));
    EXPECT_TRUE(wizard.hasNameMapped());

    // Removing the only name column stops the way on.
    wizard.setColumnField(0, int(ClientImportField::ignore));
    EXPECT_FALSE(wizard.hasNameMapped());
    // Called directly and checked at once: the helper would wait for a review that must not come.
    wizard.confirmMapping();
    EXPECT_EQ(wizard.step(), Step::Mapping);
    // Any column can supply the name, so mapping another one to it opens the way again.
    wizard.setColumnField(2, int(ClientImportField::name));
    EXPECT_TRUE(wizard.hasNameMapped());

    // Back to the pick step and on again with the same file's mapping.
    wizard.backToPickFile();
    EXPECT_EQ(wizard.step(), Step::PickFile);
    // Going back keeps the table that was read, with its four columns.
    EXPECT_EQ(wizard.table().headers.size(), 4);
    // Cancelling a new pick must neither move the wizard on nor report anything as chosen.
    picker.answers = {FakeFilePicker::Cancel{}};
    pick(wizard);
    EXPECT_EQ(wizard.step(), Step::PickFile);
}

TEST_F(ClientImportWizardTest, ReviewMarksDuplicatesAndImportsTheSelectedRows)
{
    world.addClient(QStringLiteral("Bar Centrale"));
    // Nothing has read the company's clients yet: the mapping's confirmation
    // waits for them.
    ClientImportWizardViewModel wizard(*world.container, world.localizer);
    // Five rows, one for each situation: a company's client in other capitals, a new client with
    // coordinates, a repeat of it within the file, a row without a name and a row with nothing but
    // a name. The quotes keep the commas of the coordinates from splitting the field.
    picker.answers = {file("clienti.csv", "Nome,Indirizzo,Citt\xC3\xA0,Prov,Coordinate,Note,Note\n"
                                          "BAR CENTRALE,Via Roma 1,Milano,MI,,,\n"
                                          "Alfa,Via Po 2,,TO,\"45,07; 7,68\",Cortile,Cane\n"
                                          "alfa,,,,,,\n"
                                          ",Via senza nome,,,,,\n"
                                          "Beta,,,,,,\n")};
    pick(wizard);
    confirmMapping(wizard);

    ClientImportDraftsModel *drafts = wizard.drafts();
    ASSERT_EQ(drafts->rowCount(), 5);
    using R = ClientImportDraftsModel;
    // BAR CENTRALE matches the stored Bar Centrale, so the comparison ignores case. The
    // duplicate's note comes ahead of the address parts.
    EXPECT_EQ(role(wizard, 0, R::SubtitleRole),
              texts().importPossibleDuplicate() + QStringLiteral(" · Via Roma 1 · Milano · MI"));
    EXPECT_EQ(role(wizard, 0, R::SubtitleToneRole), QStringLiteral("warning"));
    // The empty city is left out together with its separator. Alfa itself carries no warning; only
    // the later alfa does.
    EXPECT_EQ(role(wizard, 1, R::SubtitleRole), QStringLiteral("Via Po 2 · TO"));
    EXPECT_EQ(role(wizard, 2, R::SubtitleRole), texts().importPossibleDuplicate());
    EXPECT_EQ(role(wizard, 3, R::TitleRole), texts().importRowMissingName(5));
    EXPECT_EQ(role(wizard, 3, R::SubtitleRole), texts().importMissingName());
    EXPECT_EQ(role(wizard, 3, R::SubtitleToneRole), QStringLiteral("error"));
    EXPECT_EQ(role(wizard, 4, R::SubtitleRole), QStringLiteral("—"));
    // Alfa and Beta start ticked, 2 of 5. The nameless row cannot be imported, and the two
    // duplicates start unticked.
    EXPECT_EQ(wizard.reviewSummaryText(), texts().importReviewSummary(2, 5) + QStringLiteral(" · ") +
                                              texts().importReviewInvalid(1) + QStringLiteral(" · ") +
                                              texts().importReviewDuplicates(2));

    // A nameless row cannot be ticked; a ticked duplicate still counts as one.
    wizard.setDraftSelected(3, true);
    wizard.setDraftSelected(2, true);
    wizard.setDraftSelected(4, false);
    // The text is the same as before: the tick on row 3 is refused, alfa goes in and Beta goes
    // out, which leaves 2 selected. Duplicates are counted by what they are, not by their ticks.
    EXPECT_EQ(wizard.reviewSummaryText(), texts().importReviewSummary(2, 5) + QStringLiteral(" · ") +
                                              texts().importReviewInvalid(1) + QStringLiteral(" · ") +
                                              texts().importReviewDuplicates(2));
    EXPECT_EQ(wizard.confirmText(), texts().importConfirm(2));

    // Back and on again: the ticks are reset.
    wizard.backToMapping();
    confirmMapping(wizard);
    EXPECT_EQ(drafts->selectedCount(), 2);
    // The ticks are set once more after the reset, so that the import runs with a duplicate chosen
    // and a plain row left out.
    wizard.setDraftSelected(2, true);
    wizard.setDraftSelected(4, false);

    confirmImport(wizard);
    ASSERT_EQ(wizard.step(), Step::Summary);
    EXPECT_EQ(wizard.importedText(), texts().importImportedCount(2));
    EXPECT_EQ(wizard.excludedText(), texts().importExcludedInvalid(1));
    // The unticked duplicate of the company's client and the unticked Beta.
    EXPECT_EQ(wizard.skippedText(), texts().importSkippedDuplicates(2));

    const QList<Client> stored = clients();
    // Bar Centrale from before, then Alfa and alfa, which makes the first imported client
    // stored[1].
    ASSERT_EQ(stored.size(), 3);
    const Client &alfa = stored[1];
    EXPECT_EQ(alfa.name, QStringLiteral("Alfa"));
    EXPECT_EQ(alfa.address, QStringLiteral("Via Po 2"));
    // An empty cell is stored as no value, not as an empty text.
    EXPECT_EQ(alfa.city, std::nullopt);
    EXPECT_EQ(alfa.province, QStringLiteral("TO"));
    // The cell "45,07; 7,68" is split at the semicolon and its decimal commas are read as points,
    // giving 45.07 and 7.68.
    EXPECT_EQ(alfa.latitude, 45.07);
    EXPECT_EQ(alfa.longitude, 7.68);
    // Both columns headed Note are mapped to the notes and joined by a line break in column order.
    EXPECT_EQ(alfa.notes, QStringLiteral("Cortile\nCane"));
    // The file has no column for these, so they hold what an import gives every such client: 24
    // hours' notice, no QR code, and no login or language.
    EXPECT_EQ(alfa.noticeHours, 24);
    EXPECT_FALSE(alfa.qrCodeRequired);
    EXPECT_EQ(alfa.loginEmail, std::nullopt);
    EXPECT_EQ(alfa.loginPassword, std::nullopt);
    EXPECT_EQ(alfa.language, std::nullopt);
    // A duplicate is only a warning: once ticked it is created as a client of its own.
    EXPECT_EQ(stored[2].name, QStringLiteral("alfa"));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

// A header alone is enough to map the columns, so the wizard reaches the review, but with no row
// there is nothing to confirm.
TEST_F(ClientImportWizardTest, AHeaderOnlyFileReviewsNoRows)
{
    ClientImportWizardViewModel wizard(*world.container, world.localizer);
    picker.answers = {file("clienti.csv", "Nome;Via\n")};
    pick(wizard);
    confirmMapping(wizard);
    EXPECT_EQ(wizard.drafts()->rowCount(), 0);
    EXPECT_FALSE(wizard.canImport());
    // Called in spite of canImport() being false, to show that the view model itself refuses and
    // does not rely on a disabled button.
    wizard.confirmImport();
    EXPECT_EQ(wizard.step(), Step::Review);
}

TEST_F(ClientImportWizardTest, AFailedCreateLeavesTheWizardUsableAndConfirmingAgainCreatesTheRest)
{
    ClientImportWizardViewModel wizard(*world.container, world.localizer);
    // The rows by index: 0 Uno, 1 Due, 2 Tre, 3 without a name, 4 Quattro, 5 Cinque. The nameless
    // one stands after the failing row, so the second confirmation has to pass over it.
    picker.answers = {file("clienti.csv", "Nome;Via\nUno;a\nDue;b\nTre;c\n;d\nQuattro;e\nCinque;f\n")};
    pick(wizard);
    confirmMapping(wizard);
    // Cinque is left out by hand, to see that the choice outlasts the failure.
    wizard.setDraftSelected(5, false);
    awaitTask(world.database()->customStatement(
        QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON clients WHEN NEW.name = 'Tre' "
                       "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")));

    confirmImport(wizard);
    // A failed import stays on the review with its message, so the user can confirm again from
    // there.
    EXPECT_EQ(wizard.step(), Step::Review);
    EXPECT_TRUE(wizard.importErrorText().startsWith(texts().commonErrorWithDetail(QString())))
        << wizard.importErrorText().toStdString();
    EXPECT_TRUE(wizard.importErrorText().contains(QStringLiteral("rifiutato")));
    EXPECT_EQ(clients().size(), 2);
    // Each row is marked as soon as it is created, which is what lets the next confirmation leave
    // out Uno and Due.
    EXPECT_TRUE(wizard.drafts()->isImported(0));
    EXPECT_TRUE(wizard.drafts()->isImported(1));
    EXPECT_FALSE(wizard.drafts()->isImported(2));
    // Created rows cannot be selected again.
    wizard.setDraftSelected(0, false);
    EXPECT_TRUE(
        wizard.drafts()->data(wizard.drafts()->index(0), ClientImportDraftsModel::ImportedRole).toBool());
    // Tre and Quattro are still to be created; the imported, nameless and unticked rows do not
    // count.
    EXPECT_EQ(wizard.confirmText(), texts().importConfirm(2));
    EXPECT_TRUE(wizard.canImport());

    awaitTask(world.database()->customStatement(QStringLiteral("DROP TRIGGER refuse_third")));
    confirmImport(wizard);
    ASSERT_EQ(wizard.step(), Step::Summary);
    QStringList names;
    for (const Client &client : clients()) {
        names.append(client.name);
    }
    // Tre comes third, so the second run took up at the row that had failed. Cinque is absent
    // because its tick stayed off.
    EXPECT_EQ(names, QStringList({QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre"),
                                  QStringLiteral("Quattro")}));
    // The summary covers both runs: 2 created before the failure and 2 after it.
    EXPECT_EQ(wizard.importedText(), texts().importImportedCount(4));
    EXPECT_EQ(wizard.excludedText(), texts().importExcludedInvalid(1));
    // Cinque, though not a duplicate, is the one row counted as skipped; the rows created in the
    // first run are not.
    EXPECT_EQ(wizard.skippedText(), texts().importSkippedDuplicates(1));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

} // namespace
