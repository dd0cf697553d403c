// The document views driven through their QML in a real window over a
// seeded office device whose backend is out of reach: the safety sheets
// screen with its upload dialog and delete confirmation, the client
// documents dialog, the client's documents tab and the site documents card.
// Files are picked through the fake picker and opened through the fake URL
// launcher.
#include "document_views_window.h"
#include "shared/widgets/pdf_zoom.h"

#include "core/database/tenant_write_guard.h"
#include "support/fake_file_picker.h"
#include "support/fake_url_launcher.h"
#include "support/theme_environment.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStyleHints>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {

// Filled in during static initialization, so the call has run before the first test of this file
// starts.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

const QSize kDesktop(1280, 800);

// A readable PDF of two pages.
QByteArray twoPagePdf()
{
    // Declared before the buffer that points to it, so that the buffer is destroyed while its
    // target still exists.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), QStringLiteral("Contratto"));
    // Starts the second page. The test of the program's own view relies on it when it expects a
    // page count of 2.
    writer.newPage();
    painter.drawText(QPointF(100, 100), QStringLiteral("Pagina 2"));
    // Ends the painting before the bytes are returned, because the end of the document is written
    // only then. Left to the destructors, that would happen after the return value has been made.
    painter.end();
    return bytes;
}

PickedFile pdf(const QString &name)
{
    // The content is a header and an end marker without any page, enough for uploads that check
    // names and titles; tests that show pages use twoPagePdf. The path ends in the name, so
    // "cymina.pdf" becomes "/home/ufficio/cymina.pdf" while the dialog's button is expected to
    // show "cymina.pdf".
    return PickedFile{QStringLiteral("/home/ufficio/") + name, QByteArray("%PDF-1.4\n%%EOF\n")};
}

// A launcher that holds each opening until released, so that taps landing
// meanwhile can be counted.
class HeldUrlLauncher final : public UrlLauncher {
public:
    // Installs itself as the one launcher of the process, and the destructor leaves none behind. A
    // test therefore creates one launcher at a time, and declares it before the model and window
    // so that it is destroyed after them.
    HeldUrlLauncher() { UrlLauncher::setInstance(this); }
    ~HeldUrlLauncher() override { UrlLauncher::setInstance(nullptr); }

    // Filled at the start of an opening, before the wait, so a test can tell that an opening is
    // under way while it is still held.
    QList<QUrl> opened;
    // Read before the first wait and again after each tick. Set to true beforehand, an opening
    // finishes without waiting at all; set back to false, it holds the next one.
    bool released = false;

    QCoro::Task<bool> openUrl(QUrl url) override
    {
        opened.append(url);
        // Polls every 10 ms. Awaiting the timer suspends the coroutine and gives control back to
        // the event loop, which is what lets the window handle further taps during the opening.
        // The member is read after each resumption, so the launcher must outlive an opening that
        // is still waiting.
        while (!released) {
            QTimer tick;
            tick.setSingleShot(true);
            tick.start(10);
            co_await tick;
        }
        co_return true;
    }
};

// GoogleTest builds a new fixture for each test, so the seeded data, the snack bars and the
// picker's requests start afresh, and counts such as one snack bar or three requests refer to a
// single test.
class DocumentViewsQuickTest : public ::testing::Test {
protected:
    // The read-only switch is static and would carry over to the next test. Resetting it here also
    // covers a test that leaves early on a failed ASSERT.
    void TearDown() override { TenantWriteGuard::setReadOnly(false); }

    DocumentViewsWorld world;
    FakeFilePicker picker;
};

// Runs in one dialog from start to end: three refused presses, then a cancelled second choice,
// then the upload. The steps build on each other, since the chosen file stays in the form.
TEST_F(DocumentViewsQuickTest, SheetUploadNeedsATitleAndAFileAndStoresOneSheetPerPress)
{
    // Declared before the window, which receives a pointer to it, so the window is gone before the
    // model is destroyed. The other tests with a model keep the same order.
    OfficeMaterialSafetySheetsViewModel model(world.container, world.localizer);
    DocumentViewWindow view(world, DocumentViewWindow::View::officeSheets, kDesktop, &model);
    ASSERT_TRUE(view.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    // The list loads asynchronously, so the empty state has to be waited for before its text is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("listEmpty"); }));
    EXPECT_EQ(view.textOf("listEmpty"), world.localizer.catalogue().sdsNoneUploaded());

    view.click("newSheetButton");
    struct Case {
        const char *what;
        QString title;
        bool withFile;
    };
    // The order matters: a chosen file stays chosen while the dialog is open, so the two cases
    // without a file come before the one that picks it.
    const Case refused[] = {
        {"no title, no file", "", false},
        {"a title without a file", "Scheda CYMINA", false},
        {"a title of blanks and a file", "   ", true},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        // Picks a file only while the button still shows its initial label, so a file chosen by an
        // earlier case would not be requested again.
        if (c.withFile && view.textOf("fileButtonText") == world.localizer.catalogue().docsChooseFile()) {
            picker.answers = {pdf("cymina.pdf")};
            view.click("sheetFileButton");
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("fileButtonText") == "cymina.pdf"; }));
        }
        view.type("sheetTitleField", c.title);
        view.click("sheetUpload");
        // A refusal leaves nothing to wait for, so a fixed pause gives a wrongly accepted upload
        // time to close the dialog or store a sheet before the checks.
        QTest::qWait(200);
        EXPECT_TRUE(view.shows("sheetTitleField"));
        EXPECT_TRUE(world.sheets().isEmpty());
        if (!c.withFile) {
            EXPECT_EQ(view.textOf("fileButtonText"), world.localizer.catalogue().docsChooseFile());
        }
    }

    // A cancelled choice keeps the picked file; a double press stores one
    // sheet and closes the dialog.
    picker.answers = {pdf("cymina.pdf"), FakeFilePicker::Cancel{}};
    view.click("sheetFileButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("fileButtonText") == "cymina.pdf"; }));
    view.click("sheetFileButton");
    // A cancelled choice changes nothing on screen, so the wait goes by the picker's requests: one
    // from the refused cases and two here make three. Checking the label sooner could pass before
    // the cancellation was asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker.requests.size() >= 3; }));
    EXPECT_EQ(view.textOf("fileButtonText"), "cymina.pdf");
    // The blanks around the title must be gone from the stored sheet, which is compared with
    // "Scheda CYMINA" below.
    view.type("sheetTitleField", "  Scheda CYMINA  ");
    // Looked up once, so the second press goes straight to the same item, with no wait in between
    // that would let the first upload finish.
    QQuickItem *upload = render_support::waitUntilShown(view.window, "sheetUpload");
    render_support::click(view.window, upload);
    render_support::click(view.window, upload);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("sheetTitleField"); }, 10000));
    // Gives a second upload from the double press time to show up before the sheets are counted.
    QTest::qWait(300);
    const QList<CompanyMaterialSafetySheet> stored = world.sheets();
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().title, "Scheda CYMINA");
    EXPECT_EQ(stored.first().fileName, "cymina.pdf");
    ASSERT_TRUE(
        render_support::waitUntilShown(view.window, "sheetTile:" + QString::number(stored.first().id)));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty());
}

// The title and file are valid here, so the refusal comes from the write and not from the form's
// own checks.
TEST_F(DocumentViewsQuickTest, AFailedSheetUploadKeepsTheDialogAndItsInputs)
{
    OfficeMaterialSafetySheetsViewModel model(world.container, world.localizer);
    DocumentViewWindow view(world, DocumentViewWindow::View::officeSheets, kDesktop, &model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    view.click("newSheetButton");
    picker.answers = {pdf("cymina.pdf")};
    view.click("sheetFileButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("fileButtonText") == "cymina.pdf"; }));
    view.type("sheetTitleField", "Scheda");
    // Switched on only after the form is filled in, directly before the press, so that the upload
    // is the step that meets the guard.
    TenantWriteGuard::setReadOnly(true);
    view.click("sheetUpload");
    // The refusal reaches the hook (a push that an earlier test's device
    // left behind may fail there too, once its database is closed).
    const auto refused = [&] {
        return std::any_of(world.uncaughtErrors.cbegin(), world.uncaughtErrors.cend(),
                           [](const QString &error) { return error.contains("ReadOnlyTenantException"); });
    };
    ASSERT_TRUE(QTest::qWaitFor(refused, 10000)) << world.uncaughtErrors.join('\n').toStdString();
    // The read-only text is the hook's to show; no second message here.
    EXPECT_TRUE(world.snackBars.isEmpty());
    EXPECT_TRUE(view.shows("sheetTitleField"));
    EXPECT_EQ(view.textOf("sheetTitleField"), "Scheda");
    EXPECT_EQ(view.textOf("fileButtonText"), "cymina.pdf");
    // The button has to accept a press again after the failure; otherwise the kept title and file
    // could not be sent a second time.
    EXPECT_TRUE(view.find("sheetUpload")->isEnabled());
    EXPECT_TRUE(world.sheets().isEmpty());
}

TEST_F(DocumentViewsQuickTest, SheetDeletionAsksFirst)
{
    // The days 2 and 5 fix the order: the sheet of day 5 must come first although it was added
    // second. The two file types give each entry a different icon.
    const qint64 older = world.addSheet("Scheda CYMINA 10", "cymina.pdf", 2);
    const qint64 newer = world.addSheet("Etichetta esca", "esca.png", 5);
    OfficeMaterialSafetySheetsViewModel model(world.container, world.localizer);
    DocumentViewWindow view(world, DocumentViewWindow::View::officeSheets, kDesktop, &model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "sheetTile:" + QString::number(older)));
    // Newest first, with the icon of the type.
    ASSERT_EQ(model.sheets()->count(), 2);
    // Compares the model's entries, not the tiles: esca.png of day 5 comes first with "image",
    // cymina.pdf of day 2 last with "picture_as_pdf".
    EXPECT_EQ(model.sheets()->list().first().toMap().value("id").toLongLong(), newer);
    EXPECT_EQ(model.sheets()->list().first().toMap().value("icon").toString(), "image");
    EXPECT_EQ(model.sheets()->list().last().toMap().value("icon").toString(), "picture_as_pdf");

    const QString tile = "sheetTile:" + QString::number(older);
    // Cancel and Escape keep the sheet; Delete removes it.
    for (const bool escape : {false, true}) {
        // Each tile has a delete button of the same name, so the search is limited to the tile of
        // the older sheet.
        view.clickIn(tile, "sheetDelete");
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "confirmationMessage"));
        // The question must name the sheet, in quotes, so the user can see which one is about to
        // go.
        EXPECT_TRUE(view.textOf("confirmationMessage").contains("\"Scheda CYMINA 10\""));
        if (escape) {
            QTest::keyClick(view.window, Qt::Key_Escape);
        } else {
            view.click("confirmationCancel");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("confirmationMessage"); }));
        // Leaves time for a deletion that would wrongly follow the closing of the question, before
        // both sheets are counted.
        QTest::qWait(100);
        EXPECT_EQ(world.sheets().size(), 2);
    }
    view.clickIn(tile, "sheetDelete");
    view.click("confirmationConfirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.sheets().size() == 1; }));
    // The count alone would also fit the deletion of the wrong sheet, so the remaining id is
    // checked too.
    EXPECT_EQ(world.sheets().first().id, newer);
}

// One dialog goes through the whole life of its documents. The seeded contract starts out hidden
// from technicians and is the one switched and deleted; the uploaded plan is the one opened.
TEST_F(DocumentViewsQuickTest, TheDocumentsDialogUploadsSwitchesOpensAndDeletes)
{
    FakeUrlLauncher launcher;
    const qint64 clientId = world.addClient("Rossi Srl");
    const qint64 contract =
        world.addDocument(clientId, {.title = "Contratto 2026", .fileName = "contratto.pdf", .day = 1});
    // The host view takes no model; it supplies the item on which the dialog is opened.
    DocumentViewWindow view(world, DocumentViewWindow::View::dialogHost, kDesktop, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    // Run detached so that the test can go on driving the window while the dialog is open. Errors
    // from the task are collected in the world's list, which the last line expects to be empty.
    UncaughtErrors::runDetached(showClientDocumentsDialog(view.find("dialogHost"), world.container,
                                                          world.localizer, *world.client(clientId)));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "documentRow:" + QString::number(contract)));

    // Upload with the switch on: the form empties, the switch goes off, and
    // the new document heads the list with its switch on.
    picker.answers = {pdf("planimetria magazzino.pdf")};
    view.click("documentFileButton");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view.textOf("fileButtonText") == "planimetria magazzino.pdf"; }));
    view.type("documentTitleField", "Planimetria");
    view.click("documentVisibleSwitch");
    ASSERT_TRUE(view.find("documentVisibleSwitch")->property("checked").toBool());
    view.click("documentUpload");
    // The stored document and the emptied form are waited for separately, since the row can be in
    // the database before the fields have been cleared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.documents(clientId).size() == 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.textOf("documentTitleField").isEmpty(); }));
    EXPECT_EQ(view.textOf("fileButtonText"), world.localizer.catalogue().docsChooseFile());
    EXPECT_FALSE(view.find("documentVisibleSwitch")->property("checked").toBool());
    // The upload does not hand its id to the test. With exactly two documents stored, the one that
    // is not the contract must be the new one.
    qint64 uploaded = 0;
    for (const ClientDocument &d : world.documents(clientId)) {
        if (d.id != contract) {
            uploaded = d.id;
            EXPECT_TRUE(d.visibleToTechnician);
            EXPECT_EQ(d.title, "Planimetria");
        }
    }
    QQuickItem *list = nullptr;
    // The list follows the database with a delay, so its own count is awaited before rows are
    // looked up and compared.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = view.find("documentsList");
        return list && list->property("count").toInt() == 2;
    }));
    QQuickItem *first =
        render_support::waitUntilShown(view.window, "documentRow:" + QString::number(uploaded));
    ASSERT_TRUE(first);
    QQuickItem *second = view.find("documentRow:" + QString::number(contract));
    // Compared in scene coordinates, where a smaller y is higher up, so the result does not depend
    // on the rows' parents.
    EXPECT_LT(first->mapToScene({0, 0}).y(), second->mapToScene({0, 0}).y());
    EXPECT_TRUE(render_support::findItem(first, "documentRowSwitch")->property("checked").toBool());

    // A row's switch writes the flag.
    view.clickIn("documentRow:" + QString::number(contract), "documentRowSwitch");
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.document(contract)->visibleToTechnician; }));

    // A tap opens the cached file without touching the client's read mark.
    world.cache(documentFileOf(*world.document(uploaded)));
    render_support::click(view.window, view.find("documentRow:" + QString::number(uploaded)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 1; }));
    // Gives a read mark time to be written, so that the check for its absence means something.
    QTest::qWait(200);
    EXPECT_FALSE(world.document(uploaded)->isReadByClient);

    // Delete asks first: Cancel keeps, Delete removes.
    view.clickIn("documentRow:" + QString::number(contract), "documentRowDelete");
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "confirmationMessage"));
    view.click("confirmationCancel");
    // The same delete button is pressed again next, so the first question must be gone and the
    // window at rest by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("confirmationMessage"); }));
    ASSERT_TRUE(waitUntilSettled(view.window));
    EXPECT_TRUE(world.document(contract));
    view.clickIn("documentRow:" + QString::number(contract), "documentRowDelete");
    view.click("confirmationConfirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.document(contract); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("confirmationMessage"); }));
    ASSERT_TRUE(waitUntilSettled(view.window));
    view.click("clientDocumentsClose");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("documentsList"); }));
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

// The four documents cover different states: the plan is not cached, the contract is cached, the
// photo is left untapped and the old one is read from the start.
TEST_F(DocumentViewsQuickTest, TheClientTabMarksADocumentReadOnlyOnceItOpened)
{
    HeldUrlLauncher launcher;
    const qint64 clientId = world.addClient("Rossi Srl");
    const qint64 plan = world.addDocument(clientId, {.title = "Planimetria", .day = 1});
    const qint64 contract =
        world.addDocument(clientId, {.title = "Contratto", .fileName = "contratto.pdf", .day = 2});
    const qint64 photo =
        world.addDocument(clientId, {.title = "Foto ingresso", .fileName = "ingresso.jpg", .day = 3});
    const qint64 old = world.addDocument(clientId, {.title = "Vecchio", .read = true, .day = 4});
    world.cache(documentFileOf(*world.document(contract)));
    ClientDocumentsTabViewModel model(world.container, world.localizer, clientId);
    DocumentViewWindow view(world, DocumentViewWindow::View::clientTab, kDesktop, &model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    ASSERT_TRUE(render_support::waitUntilShown(view.window, "documentCard:" + QString::number(plan)));
    // Looks the card up anew on each call, so no pointer is kept to an item that the list may
    // replace when its data changes.
    const auto card = [&](qint64 id) { return view.find("documentCard:" + QString::number(id)); };
    // The dot and the badge must agree, and that is checked on every call, including the repeated
    // ones inside a wait. The dot's state then stands for both.
    const auto marked = [&](qint64 id) {
        QQuickItem *dot = render_support::findItem(card(id), "unreadDot");
        QQuickItem *badge = render_support::findItem(card(id), "newBadge");
        EXPECT_EQ(dot->isVisible(), badge->isVisible());
        return dot->isVisible();
    };
    // Has no value until the count has loaded, so callers test the result before they dereference
    // it.
    const auto unreadCount = [&] {
        return world.container.read(clientDocumentsUnreadCountProvider(clientId)).valueOrNull();
    };
    for (const qint64 id : {plan, contract, photo}) {
        EXPECT_TRUE(marked(id));
    }
    EXPECT_FALSE(marked(old));

    // Offline and not cached: docsNotOffline, and the document stays unread.
    launcher.released = true;
    // The launcher is already released, so if this tap did reach it, the opening would finish at
    // once and the document could be marked as read. The checks below rule that out.
    render_support::click(view.window, card(plan));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.snackBars.isEmpty(); }, 10000));
    EXPECT_EQ(world.snackBars.first(), world.localizer.catalogue().docsNotOffline());
    QTest::qWait(200);
    EXPECT_FALSE(world.document(plan)->isReadByClient);
    EXPECT_TRUE(marked(plan));
    EXPECT_TRUE(launcher.opened.isEmpty());

    // A cached one opens once however often it is tapped meanwhile, then is
    // read: two marks are left.
    launcher.released = false;
    render_support::click(view.window, card(contract));
    // The opening is recorded before it is held, so one entry here means the first tap is in
    // progress and the next two land during it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 1; }));
    render_support::click(view.window, card(contract));
    render_support::click(view.window, card(contract));
    QTest::qWait(100);
    // The mark must wait for the launcher's answer; at this point the opening has started but has
    // not succeeded.
    EXPECT_FALSE(world.document(contract)->isReadByClient);
    launcher.released = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return world.document(contract)->isReadByClient; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !marked(contract); }));
    // Checked after the release and the read mark, so a tap that had merely been queued behind the
    // first would have had a chance to show: three taps, one opening.
    EXPECT_EQ(launcher.opened.size(), 1);
    EXPECT_TRUE(marked(plan));
    EXPECT_TRUE(marked(photo));
    // Three documents were unread and the contract has now been read, which leaves the plan and
    // the photo. The count may arrive later than the card's change, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadCount() && *unreadCount() == 2; }));
    // The single message is the one from the plan, so the contract's extra taps were ignored
    // without a notice.
    EXPECT_EQ(world.snackBars.size(), 1);
}

TEST_F(DocumentViewsQuickTest, APdfTheSystemCannotOpenShowsInTheProgramsOwnView)
{
    FakeUrlLauncher launcher;
    // The launcher reports failure for each URL, which sends every opening in this test to the
    // fallback.
    launcher.answer = false;
    const qint64 clientId = world.addClient("Rossi Srl");
    const qint64 contract =
        world.addDocument(clientId, {.title = "Contratto 2026", .fileName = "contratto.pdf", .day = 1});
    const qint64 damaged =
        world.addDocument(clientId, {.title = "Rovinato", .fileName = "rotto.pdf", .day = 2});
    const qint64 photo = world.addDocument(clientId, {.title = "Foto", .fileName = "ingresso.jpg", .day = 3});
    // All three files are cached, so none of them fails for lack of a local copy. They differ in
    // content: two real pages, a PDF header without a document behind it, and bytes that are no
    // PDF.
    world.cache(documentFileOf(*world.document(contract)), twoPagePdf());
    world.cache(documentFileOf(*world.document(damaged)), "%PDF-1.4\nnot a document");
    world.cache(documentFileOf(*world.document(photo)), "jpeg bytes");
    ClientDocumentsTabViewModel model(world.container, world.localizer, clientId);
    DocumentViewWindow view(world, DocumentViewWindow::View::clientTab, kDesktop, &model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
    // Waits for the card, unlike the helper of the previous test, because the list has to come
    // back into view each time the PDF view is left.
    const auto card = [&](qint64 id) {
        return render_support::waitUntilShown(view.window, "documentCard:" + QString::number(id));
    };

    // The system is asked first; its refusal opens the program's view with
    // the document's pages and title, which counts as opened (read). Both
    // the back arrow and Escape leave it.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "back arrow");
        render_support::click(view.window, card(contract));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("documentPdfPage:0"); }, 10000));
        EXPECT_EQ(view.find("documentPdfPages")->property("count").toInt(), 2);
        EXPECT_EQ(view.textOf("documentPdfTitle"), "Contratto 2026");
        EXPECT_TRUE(launcher.opened.last().isLocalFile());
        // The zoom is tried in the first round only; the second round is there for leaving with
        // Escape.
        if (!escape) {
            // A double tap zooms in around the tapped point; another one
            // goes back to the page at the view's width.
            QQuickItem *pages = view.find("documentPdfPages");
            QQuickItem *page = view.find("documentPdfPage:0");
            // Taken before the zoom, as the measure for both the enlarged width and the return to
            // it.
            const qreal fit = page->width();
            // A point at three quarters of the width makes the scrolling visible. With width w and
            // factor k it moves to about 0.75wk, so holding it in place takes a scroll of about
            // 0.75w(k - 1), which is above zero for a factor above 1.
            const QPoint at = page->mapToScene(QPointF(page->width() * 0.75, 120)).toPoint();
            const auto zoom = [&] { return pages->property("zoom").toReal(); };
            QTest::mouseDClick(view.window, Qt::LeftButton, {}, at);
            ASSERT_TRUE(QTest::qWaitFor([&] { return zoom() == PdfZoom::kDoubleTap; }));
            EXPECT_NEAR(page->width(), fit * PdfZoom::kDoubleTap, 1);
            EXPECT_GT(pages->property("contentX").toReal(), 0);
            // Waits longer than the double-click interval, so that the next presses count as a new
            // double tap and not as a continuation of the first.
            QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
            QTest::mouseDClick(view.window, Qt::LeftButton, {}, at);
            ASSERT_TRUE(QTest::qWaitFor([&] { return zoom() == PdfZoom::kMinimum; }));
            EXPECT_NEAR(page->width(), fit, 1);
        }
        if (escape) {
            QTest::keyClick(view.window, Qt::Key_Escape);
        } else {
            view.click("documentPdfBack");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("documentPdfTitle"); }));
    }
    // Read although the launcher refused, since showing the document in the program's own view
    // counts as opening it.
    EXPECT_TRUE(world.document(contract)->isReadByClient);
    EXPECT_TRUE(world.snackBars.isEmpty());

    // A cached file that is no readable PDF says so in the view.
    render_support::click(view.window, card(damaged));
    // The view opens for this file too and shows the failure in place of pages, so it has to be
    // left with the back arrow like any other.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("documentPdfError"); }, 10000));
    EXPECT_EQ(view.textOf("documentPdfError"), world.localizer.catalogue().docsOpenFailed());
    view.click("documentPdfBack");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.shows("documentPdfTitle"); }));

    // Only a PDF has a view of the program's own.
    render_support::click(view.window, card(photo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !world.snackBars.isEmpty(); }, 10000));
    EXPECT_EQ(world.snackBars.first(), world.localizer.catalogue().docsOpenFailed());
    EXPECT_FALSE(view.shows("documentPdfTitle"));
    EXPECT_FALSE(world.document(photo)->isReadByClient);
    // Two openings of the contract, one of the damaged file and one of the photo: the system is
    // asked first each time, even after it has refused the same file.
    EXPECT_EQ(launcher.opened.size(), 4);
    EXPECT_TRUE(world.uncaughtErrors.isEmpty()) << world.uncaughtErrors.join('\n').toStdString();
}

// One model is moved from client to client, as opposed to one window per case, so the card also
// has to react to the change of client.
TEST_F(DocumentViewsQuickTest, TheSiteDocumentsCardShowsOnlyDocumentsForTechnicians)
{
    FakeUrlLauncher launcher;
    // The first client has one document for technicians and one without the flag; the second has
    // only one without it, so having documents at all is not enough for the card.
    const qint64 withDocs = world.addClient("Rossi Srl");
    const qint64 without = world.addClient("Bianchi Spa");
    const qint64 shown =
        world.addDocument(withDocs, {.title = "Planimetria", .visibleToTechnician = true, .day = 1});
    const qint64 hidden = world.addDocument(withDocs, {.title = "Contratto", .day = 2});
    world.addDocument(without, {.title = "Contratto", .day = 2});
    world.cache(documentFileOf(*world.document(shown)));
    OnsiteDocumentsViewModel model(world.container, world.localizer);
    DocumentViewWindow view(world, DocumentViewWindow::View::onsite, kDesktop, &model);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));

    struct Case {
        const char *what;
        std::optional<qint64> clientId;
        bool card;
    };
    // The case with the card comes last, because the tap after the loop needs that client to be
    // still selected.
    const Case cases[] = {
        {"no client", std::nullopt, false},
        {"a client without documents for technicians", without, false},
        {"a client with one", withDocs, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        model.setClientId(c.clientId);
        if (c.card) {
            ASSERT_TRUE(
                render_support::waitUntilShown(view.window, "onsiteDocument:" + QString::number(shown)));
        } else {
            // No item appears in these cases, so a pause takes the place of a wait and gives a
            // wrongly shown card time to load.
            QTest::qWait(200);
        }
        EXPECT_EQ(view.shows("onsiteDocumentsSection"), c.card);
        // Stricter than a visibility check: no item may exist for the hidden document, not even
        // beside the shown one in the last case.
        EXPECT_EQ(view.find("onsiteDocument:" + QString::number(hidden)), nullptr);
    }
    view.click("onsiteDocument:" + QString::number(shown));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher.opened.size() == 1; }));
    // A technician's opening must not count as the client's reading, so the pause leaves time for
    // a mark that should not come.
    QTest::qWait(200);
    EXPECT_FALSE(world.document(shown)->isReadByClient);
}

} // namespace
