// Renders the document views under a virtual X server with the Material
// style, desktop and phone, German and Italian: the office's safety sheets
// (a PDF and a PNG sheet, and none), the upload dialog with a picked file,
// the technician's safety section, the documents dialog of a client with
// three documents (one visible to technicians) and while it uploads, the
// client's tab with read and unread documents, and the site documents card.
// The pictures go to <build>/renders/; every text is checked for clipping
// and overlap.
#include "document_views_window.h"

#include "support/fake_file_picker.h"
#include "support/theme_environment.h"

namespace {

// Initialising a variable at namespace scope makes the call run before main, and so before the
// first test starts.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

// Width and height of the two window shapes. The name goes into the failure trace and into the
// names of the saved pictures.
const struct {
    const char *name;
    QSize size;
} kSizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 844}}};

// The path is just text: nothing is written there, and the bytes travel in the second field.
PickedFile pdf(const QString &name)
{
    return PickedFile{QStringLiteral("/home/ufficio/") + name, QByteArray("%PDF-1.4\n%%EOF\n")};
}

// `checked` names the item whose texts are checked; left empty, the whole window is. The check
// comes before the picture but does not prevent it: a failed ASSERT in expectTextsFit leaves that
// function alone, so a picture of a bad layout is still saved for inspection.
void render(DocumentViewWindow &view, const QString &name, const QString &checked = QString())
{
    // No tool tip of a control the last click left the pointer on.
    QQuickItem *rest = view.find(QStringLiteral("clientDocsIntro"));
    // With the documents dialog open the pointer goes to a spot just inside its intro text,
    // otherwise to the corner of the window. The wait that follows gives a tool tip already shown
    // time to go away.
    QTest::mouseMove(view.window, rest ? rest->mapToScene({4, 4}).toPoint() : QPoint(1, 1));
    QTest::qWait(300);
    view.expectTextsFit(checked);
    render_support::saveRender(view.window, name);
}

// Runs the body four times, each with a new world, so no rows carry over from one run to the next.
// The language is set before the body creates its view models and windows. The size comes first in
// the suffix: "it" on the phone gives "-phone-it". A failed ASSERT in the body ends that run but
// not the remaining ones.
template <typename Body> void eachLanguageAndSize(Body body)
{
    for (const char *language : {"de", "it"}) {
        for (const auto &size : kSizes) {
            SCOPED_TRACE(std::string(language) + " " + size.name);
            DocumentViewsWorld world;
            world.localizer.setLocale(language);
            body(world, size.size, QStringLiteral("-%1-%2").arg(size.name, language));
        }
    }
}

TEST(DocumentViewsRender, SafetySheets)
{
    eachLanguageAndSize([](DocumentViewsWorld &world, QSize size, const QString &suffix) {
        {
            // The inner block closes this window before the sheets are added, so the first picture
            // shows the empty list. The view model is declared before the window and therefore
            // outlives it.
            OfficeMaterialSafetySheetsViewModel model(world.container, world.localizer);
            DocumentViewWindow view(world, DocumentViewWindow::View::officeSheets, size, &model);
            ASSERT_TRUE(view.window);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "listEmpty"));
            render(view, "sheets-office-empty" + suffix);
        }
        // One sheet of each storage kind: addSheet picks the remote ending by file type. The id of
        // the second is kept, as its tile is the one waited for below.
        world.addSheet("Scheda di sicurezza CYMINA 10 CS", "Scheda CYMINA 10 CS rev. 2024.pdf", 3);
        const qint64 png = world.addSheet("Etichetta esca rodenticida", "etichetta-esca.png", 9);
        OfficeMaterialSafetySheetsViewModel model(world.container, world.localizer);
        DocumentViewWindow view(world, DocumentViewWindow::View::officeSheets, size, &model);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "sheetTile:" + QString::number(png)));
        render(view, "sheets-office" + suffix);

        // The picker has its answer ready before the button that asks for a file is clicked.
        FakeFilePicker picker;
        picker.answers = {pdf("Scheda BIOPREN 6 EC.pdf")};
        view.click("newSheetButton");
        view.click("sheetFileButton");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return view.textOf("fileButtonText") == "Scheda BIOPREN 6 EC.pdf"; }));
        view.type("sheetTitleField", "BIOPREN 6 EC");
        // The check is limited to the dialog's content, because the texts of the page still lie
        // beneath the open dialog.
        render(view, "sheets-upload-dialog" + suffix, "sheetUploadContent");

        // The technician's list reads the same world, so it shows the two sheets from above in its
        // own window.
        MaterialSafetySheetsListViewModel list(world.container, world.localizer);
        DocumentViewWindow technician(world, DocumentViewWindow::View::readOnlySheets, size, &list);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(technician.window));
        ASSERT_TRUE(render_support::waitUntilShown(technician.window, "sheetCard:" + QString::number(png)));
        render(technician, "sheets-technician" + suffix);
    });
}

TEST(DocumentViewsRender, ClientDocuments)
{
    eachLanguageAndSize([](DocumentViewsWorld &world, QSize size, const QString &suffix) {
        const qint64 clientId = world.addClient("Ristorante Da Mario S.n.c.");
        // The three documents differ in their flags: the contract is read and hidden from
        // technicians, the floor plan is unread and visible to them, and the photo keeps both
        // defaults, unread and hidden.
        world.addDocument(clientId, {.title = "Contratto di servizio 2026",
                                     .fileName = "contratto-2026.pdf",
                                     .read = true,
                                     .day = 2});
        world.addDocument(clientId, {.title = "Planimetria magazzino e cucina",
                                     .fileName = "planimetria.pdf",
                                     .visibleToTechnician = true,
                                     .day = 5});
        const qint64 photo = world.addDocument(
            clientId,
            {.title = "Foto ingresso merci", .fileName = "ingresso merci lato cortile.jpg", .day = 8});

        // The bare host page binds no view model, so null is enough here.
        DocumentViewWindow host(world, DocumentViewWindow::View::dialogHost, size, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window));
        // The dialog runs detached because the test has to go on and operate it while it is open.
        // The client was inserted above, so the optional holds a row.
        UncaughtErrors::runDetached(showClientDocumentsDialog(host.find("dialogHost"), world.container,
                                                              world.localizer, *world.client(clientId)));
        ASSERT_TRUE(render_support::waitUntilShown(host.window, "documentRow:" + QString::number(photo)));
        render(host, "client-documents-dialog" + suffix);

        // Busy: the picture is taken before the upload's first step ends.
        FakeFilePicker picker;
        // This picture does not go through render(): its pointer move and 300 ms wait would let
        // the upload proceed, and the busy state could be over before the grab.
        picker.answers = {pdf("Piano di monitoraggio.pdf")};
        host.click("documentFileButton");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return host.textOf("fileButtonText") == "Piano di monitoraggio.pdf"; }));
        host.type("documentTitleField", "Piano di monitoraggio");
        host.click("documentUpload");
        const QImage busy = host.window->grabWindow();
        // QImage::save does not create missing folders. mkpath also succeeds when the folder
        // already exists.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VANTORO_RENDER_DIR)));
        EXPECT_TRUE(
            busy.save(QStringLiteral(VANTORO_RENDER_DIR "/client-documents-dialog-busy%1.png").arg(suffix)));
        // Three documents were inserted and the upload adds the fourth. Waiting for it also keeps
        // the running upload out of the pictures that follow.
        ASSERT_TRUE(QTest::qWaitFor([&] { return world.documents(clientId).size() == 4; }, 10000));

        ClientDocumentsTabViewModel tab(world.container, world.localizer, clientId);
        DocumentViewWindow client(world, DocumentViewWindow::View::clientTab, size, &tab);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(client.window));
        ASSERT_TRUE(render_support::waitUntilShown(client.window, "documentCard:" + QString::number(photo)));
        render(client, "client-documents-tab" + suffix);

        // A second client without documents gives the empty tab in the same world, next to the
        // first client's four rows.
        const qint64 empty = world.addClient("Bianchi");
        ClientDocumentsTabViewModel none(world.container, world.localizer, empty);
        DocumentViewWindow emptyTab(world, DocumentViewWindow::View::clientTab, size, &none);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(emptyTab.window));
        ASSERT_TRUE(render_support::waitUntilShown(emptyTab.window, "listEmpty"));
        render(emptyTab, "client-documents-tab-empty" + suffix);
    });
}

} // namespace
