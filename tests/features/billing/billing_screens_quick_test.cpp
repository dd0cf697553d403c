// The billing screens driven through their QML against the backend
// stand-in, the screens in German: the operator invoices a company from the
// panel (Italian lines, edits, totals, the file through the save dialog and
// the official schema, the panel after it), the refusals of a stale
// progressive and of a reused number, a dismissal, a download, a second
// click while issuing, the office refused; the upper-casing as typed, the
// preview following each keystroke, and the profile card's states.
#include "billing_window.h"

#include "billing_test_data.h"

#include "core/billing/fatturapa.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/database/app_database_provider.h"
#include "core/i18n/display_format.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/theme_environment.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>

namespace {

// Initialised at namespace scope, so the call runs before main starts the tests; the pointer just
// gives it a place to run.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

// Every company row of the local registry, as the operator's screen lists
// them.
const StreamProvider<QList<CompanyLicense>> registryProvider(
    [](Ref ref) {
        // The query is a stream, so a company inserted after the panel was built still reaches it,
        // and its group changes from the bare code to the registry name.
        const auto database = ref.watch(appDatabaseProvider);
        auto query = database->select(CompanyLicensesTable());
        return query.watch();
    },
    {.name = "registryProvider"});

// xmllint's verdict on the file against the official schema: empty when
// accepted.
QString schemaErrors(const QString &path)
{
    // The --nonet option keeps xmllint from fetching what a schema imports, so the verdict depends
    // on local files and not on the network.
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"),
                  {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                   QStringLiteral(VANTORO_FATTURAPA_SCHEMA), path});
    // A process that could not start ends up here too, as does one still running after 30 seconds.
    // The text returned is not empty, so a missing tool fails the comparison with QString()
    // instead of passing as an accepted file.
    if (!xmllint.waitForFinished(30000)) {
        return QStringLiteral("xmllint did not run");
    }
    // The exit code decides, because xmllint also writes to standard error when a file validates.
    return xmllint.exitCode() == 0 ? QString() : QString::fromUtf8(xmllint.readAllStandardError());
}

class BillingScreensTest : public devbackend_testing::DevBackendTest {
protected:
    // The order matters: the companies must exist on the backend and the world must be built from
    // its address before anyone can sign in. The local registry stays empty here, so a test that
    // needs company names inserts them itself.
    void prepare() override
    {
        ASSERT_NO_FATAL_FAILURE(seedCompany("ACME", 100));
        ASSERT_NO_FATAL_FAILURE(seedCompany("BETA", 200));
        world.emplace(QUrl(QString::fromStdString(api().env().url)),
                      QString::fromStdString(api().env().publishableKey));
        signIn(api().env().operatorEmail, api().env().operatorPassword, std::nullopt);
        world->setSession(AppRole::superAdmin, QStringLiteral("ADMIN"));
        de = localizationsFor(QStringLiteral("de"));
        ASSERT_TRUE(saveFolder.isValid());
    }
    void TearDown() override
    {
        // The window was built from the world, so it goes first; the other order would leave it
        // referring to a destroyed object.
        view.reset();
        world.reset();
    }

    void signIn(const std::string &email, const std::string &password,
                const std::optional<std::string> &companyCode)
    {
        const devbackend_testing::HttpResult provisioned = api().provision(email, password, companyCode);
        ASSERT_EQ(provisioned.status, 200) << provisioned.body;
        // The address to sign in with comes from the provisioning reply and may differ from the
        // one passed in, so the reply's status has to be checked first.
        awaitTask(world->client->signInWithPassword(provisioned.object().value("authEmail").toString(),
                                                    QString::fromStdString(password)));
    }
    // Read from the container at each call and not kept, so a test that invalidates the provider
    // gets the current service.
    std::shared_ptr<BillingService> service() { return world->container.read(billingServiceProvider); }

    static BillingSettings issuer() { return billing_test_data::issuer(); }
    static CompanyBillingProfile customer() { return billing_test_data::customer(); }
    // The issuer, the customer ACME and its two waiting items: an activation
    // with two add-on modules and, newer, a change; plus an item of a
    // company the registry lacks.
    void seedInvoicing()
    {
        awaitTask(service()->saveSettings(issuer()));
        awaitTask(service()->saveProfile(customer()));
        const QJsonArray rows{QJsonObject{{"id", "acme-activation"},
                                          {"company_code", "ACME"},
                                          {"created_at", "2026-11-01T08:00:00Z"},
                                          {"kind", "activation"},
                                          {"plan_code", "PRO"},
                                          {"addon_modules", "campagne,ticket"},
                                          {"period_from", "2025-02-01"},
                                          {"period_to", "2026-01-31"},
                                          {"quantity", 12},
                                          {"unit_price", 25},
                                          {"amount", 300}},
                              QJsonObject{{"id", "acme-change"},
                                          {"company_code", "ACME"},
                                          {"created_at", "2026-12-01T08:00:00Z"},
                                          {"kind", "change"},
                                          {"previous_plan_code", "BASE"},
                                          {"plan_code", "PRO"},
                                          {"period_from", "2026-12-01"},
                                          {"period_to", "2027-01-31"},
                                          {"quantity", 1},
                                          {"unit_price", 0},
                                          {"amount", 2.5}},
                              QJsonObject{{"id", "ghost-renewal"},
                                          {"company_code", "GHOST"},
                                          {"created_at", "2026-10-01T08:00:00Z"},
                                          {"amount", 10}}};
        // One call per row, as the three objects do not share the same keys: the change has a
        // previous plan and no modules, and the GHOST row has just four fields.
        for (const QJsonValue &row : rows) {
            seed("billing_items", QJsonArray{row});
        }
        // ACME alone enters the local registry. This gives its group a name and an enabled invoice
        // button, while GHOST stays a bare code.
        awaitTask(world->container.read(appDatabaseProvider)
                      ->insert(CompanyLicensesCompanion::insert(
                          QStringLiteral("ACME"), QStringLiteral("Acme"), QDateTime::currentDateTimeUtc())));
    }
    // Same code and name as the registry row seedInvoicing inserts; the remaining fields keep
    // their defaults.
    CompanyLicense acme() const
    {
        CompanyLicense company;
        company.companyCode = QStringLiteral("ACME");
        company.companyName = QStringLiteral("Acme");
        return company;
    }
    // Opens the invoice dialog of ACME over a bare page and waits until its
    // lines show; the dialog's model.
    InvoiceDialogModel *openDialog(QSize size = QSize(1280, 800))
    {
        // The assignment builds the new window before it destroys the old one. Tests that reopen a
        // dialog therefore reset the view first, so that two windows do not exist at once.
        view = std::make_unique<BillingWindow>(*world, BillingWindow::View::dialogHost, size);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window));
        // The dialog's task ends when the dialog closes, so awaiting it here would block the test.
        // The lambda takes parameters and captures nothing: parameters are copied into the
        // coroutine frame, whereas captures would vanish with the temporary lambda at the first
        // suspension.
        UncaughtErrors::runDetached(
            [](QQuickItem *host, BillingWorld *w, CompanyLicense company) -> QCoro::Task<> {
                QCoro::Task<std::optional<bool>> showing =
                    showInvoiceDialog(host, w->container, w->localizer, company);
                co_await std::move(showing);
            }(view->host(), &*world, acme()));
        return dialogModel();
    }
    // Polls because the dialog appears asynchronously and then loads its data. Returns null if no
    // dialog turned up; after a timeout the expectation has already failed, even if a model still
    // in its loading state comes back.
    InvoiceDialogModel *dialogModel() const
    {
        QQuickItem *dialog = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QObject *found = view->window->findChild<QObject *>(QStringLiteral("invoiceDialog"));
                return found && found->property("viewModel").value<InvoiceDialogModel *>() &&
                       found->property("viewModel").value<InvoiceDialogModel *>()->state() != "loading";
            },
            15000));
        (void)dialog;
        QObject *found = view->window->findChild<QObject *>(QStringLiteral("invoiceDialog"));
        return found ? found->property("viewModel").value<InvoiceDialogModel *>() : nullptr;
    }
    // Looks for the object in the window's tree and not at its visibility, so it turns false once
    // the dialog has been destroyed, not merely hidden.
    bool dialogOpen() const { return view->window->findChild<QObject *>(QStringLiteral("invoiceDialog")); }
    // Line controls are named after the line's key and not its position: a line with key 7 has its
    // price in "linePrice:7". The index must lie within the list, so tests check the size first.
    QString keyName(const char *prefix, const InvoiceDialogModel &model, int index) const
    {
        return QString::fromLatin1(prefix) + QString::number(model.lineList().at(index).key);
    }

    // Optional because it can be built only once the backend's address is known. It is declared
    // before the view, so even without TearDown the reverse order of destruction would release the
    // window first.
    std::optional<BillingWorld> world;
    std::unique_ptr<BillingWindow> view;
    // The German texts that the expectations compare with what the screens show.
    std::unique_ptr<AppLocalizations> de;
    // Answers the save dialogs with a real folder, which is deleted together with the fixture.
    QTemporaryDir saveFolder;
};

TEST_F(BillingScreensTest, TheOperatorInvoicesACompanyFromThePanelAndSavesAFileTheSchemaAccepts)
{
    seedInvoicing();
    // The model is a local of the test and the window gets a pointer to it, which is why the view
    // is reset at the end of the body: TearDown would come after the model is gone.
    BillingPanelModel panel(world->container, world->localizer, registryProvider);
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::panel, QSize(1280, 800), &panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    // Two groups from three items: BETA exists on the backend but has nothing waiting, so it does
    // not appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.groups()->count() == 2; }, 15000));
    // The model can hold its groups before their delegates are drawn, so the wait is for a button
    // of the last group.
    ASSERT_TRUE(render_support::waitUntilShown(view->window, "billingInvoice:GHOST"));
    // The registry's rows may come after the waiting items: the group then
    // takes its company's name.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->textOf("billingGroupTitle:ACME") == "Acme"; }, 5000))
        << view->textOf("billingGroupTitle:ACME").toStdString();
    // Companies in the order of their newest item; an unknown code under
    // itself, not invoiceable.
    EXPECT_EQ(view->textOf("billingPanelHeaderText"), de->billingPanelToInvoice(3));
    // Amounts are passed in cents: 30000 for the activation plus 250 for the change.
    EXPECT_EQ(view->textOf("billingGroupSubtitle:ACME"),
              de->billingPanelItems(2, DisplayFormat::euro("de", 30250)));
    EXPECT_EQ(view->textOf("billingGroupTitle:GHOST"), "GHOST");
    EXPECT_FALSE(view->find("billingInvoice:GHOST")->isEnabled());
    EXPECT_TRUE(view->find("billingInvoice:ACME")->isEnabled());

    view->click("billingInvoice:ACME");
    InvoiceDialogModel *model = dialogModel();
    ASSERT_TRUE(model);
    // The indexes below rely on this order: 0 is the change of December, 1 the activation of
    // November.
    ASSERT_EQ(model->lineList().size(), 2);
    // Newest first, in Italian with Italian dates.
    const QString change = view->textOf(keyName("lineDescription:", *model, 0));
    const QString activation = view->textOf(keyName("lineDescription:", *model, 1));
    EXPECT_EQ(change, "Passaggio da BASE a PRO, quota pro rata dal 01/12/2026 al 31/01/2027");
    EXPECT_TRUE(activation.startsWith("Attivazione PRO dal 01/02/2025 al 31/01/2026, moduli aggiuntivi: "))
        << activation.toStdString();
    EXPECT_EQ(model->lineList().at(1).unit, "mesi");
    // The change was seeded with a unit price of 0, which shows as an empty field and not as "0".
    EXPECT_EQ(view->textOf(keyName("linePrice:", *model, 0)), "");
    EXPECT_EQ(view->textOf(keyName("linePrice:", *model, 1)), "25");

    // A price typed, then the change left out and a line added by hand.
    view->type(keyName("linePrice:", *model, 0), "12,5");
    EXPECT_EQ(view->textOf("invoiceTotal"), de->invoiceTotal(DisplayFormat::euro("de", 30000 + 1250 + 200)));
    // Without the change the taxable amount is 30000, and the added line at 40 brings it to 34000.
    // The total is again 200 cents higher, at 34200.
    view->click(keyName("lineIncluded:", *model, 0));
    view->click("invoiceAddLine");
    ASSERT_EQ(model->lineList().size(), 3);
    view->type(keyName("lineDescription:", *model, 2), "Formazione");
    view->type(keyName("linePrice:", *model, 2), "40");
    EXPECT_EQ(view->textOf("invoiceTaxable"), de->invoiceTaxable(DisplayFormat::euro("de", 34000)));
    EXPECT_EQ(view->textOf("invoiceTotal"), de->invoiceTotal(DisplayFormat::euro("de", 34200)));
    // Read before the invoice is generated, because the dialog and its model are gone when the
    // message is checked.
    const QString number = model->number();

    // The answer has to be in place before the click, as the save dialog opens while the invoice
    // is being issued. It names a folder; the file name comes from the request.
    world->picker.saveAnswers = {saveFolder.path()};
    view->click("invoiceGenerate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, 15000));
    ASSERT_EQ(world->picker.saveRequests.size(), 1);
    const QString fileName = world->picker.saveRequests.first().fileName;
    EXPECT_EQ(fileName, FatturaPa::fileName(issuer().party(), 1));
    EXPECT_EQ(world->picker.saveRequests.first().title, de->invoiceSaveTitle());
    EXPECT_EQ(schemaErrors(saveFolder.filePath(fileName)), QString());
    EXPECT_EQ(world->snackBars, QStringList{de->invoiceIssued(number, fileName)});
    // The panel reads again: the activation is invoiced, the change waits.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->textOf("billingPanelHeaderText") == de->billingPanelToInvoice(2); }, 15000));
    // The waiting change is still worth 2.50: the price of 12,5 typed in the dialog stayed with
    // the draft and did not reach the stored item.
    EXPECT_EQ(view->textOf("billingGroupSubtitle:ACME"),
              de->billingPanelItems(1, DisplayFormat::euro("de", 250)));
    // Asks the backend directly, so the check does not rest on what the app's providers hold.
    const QJsonArray items = operatorApi().get("/rest/v1/billing_items?id=eq.acme-activation").array();
    EXPECT_EQ(items.at(0)["status"], "invoiced");
    EXPECT_TRUE(world->uncaughtErrors.isEmpty()) << world->uncaughtErrors.join('\n').toStdString();
    view.reset();
}

TEST_F(BillingScreensTest, ThePanelShowsNothingWithoutItemsAndScrollsBeyond260Pixels)
{
    BillingPanelModel panel(world->container, world->localizer, registryProvider);
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::panel, QSize(1280, 800), &panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    // A fixed pause, since there is nothing to wait for: the hidden panel looks the same before
    // and after an empty answer arrives.
    QTest::qWait(500);
    QQuickItem *root = view->find("billingPanel");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->isVisible());
    EXPECT_EQ(root->implicitHeight(), 0);
    // The window goes but the panel model stays, and the second window below shows the same model.
    view.reset();

    // Ten companies; the last of 10 and 2 euros.
    for (int n = 0; n < 10; ++n) {
        const std::string code = "C" + std::to_string(n);
        seed("billing_items",
             QJsonArray{QJsonObject{
                 {"company_code", QString::fromStdString(code)},
                 {"created_at", QStringLiteral("2026-11-%1T08:00:00Z").arg(20 - n, 2, 10, QLatin1Char('0'))},
                 {"amount", n == 9 ? 10 : 1}}});
    }
    // A second, much older item for C9. The group is placed by its newest item, so it stays last,
    // while its sum becomes 10 + 2 = 12.
    seed("billing_items",
         QJsonArray{
             QJsonObject{{"company_code", "C9"}, {"created_at", "2026-01-01T08:00:00Z"}, {"amount", 2}}});
    // The rows went straight to the backend, so the provider still holds its earlier empty answer
    // and has to be told to read again.
    world->container.invalidate(pendingBillingItemsProvider);
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::panel, QSize(1280, 800), &panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.groups()->count() == 10; }, 15000));
    ASSERT_TRUE(render_support::waitUntilShown(view->window, "billingGroup:C0"));
    EXPECT_EQ(panel.groups()->rows().first().value("code"), "C0");
    // A whole amount shows without decimals, and a non-breaking space separates it from the euro
    // sign.
    EXPECT_EQ(panel.groups()->rows().last().value("subtitle"),
              de->billingPanelItems(2, QString::fromUtf8("12\u00a0€")));
    QQuickItem *list = view->find("billingPanelList");
    ASSERT_TRUE(list);
    // The list stops growing at 260 pixels while its content is taller, which is what makes it
    // scroll.
    EXPECT_EQ(list->height(), 260);
    EXPECT_GT(list->property("contentHeight").toReal(), 260);
    view.reset();
}

TEST_F(BillingScreensTest, RefusalsKeepTheEditsAndASecondClickSendsNothing)
{
    seedInvoicing();
    InvoiceDialogModel *stale = openDialog();
    ASSERT_TRUE(stale);
    // Another invoice issued after this dialog read the progressive.
    BillingSettings settings = awaitTask(service()->settings());
    // A copy of the open dialog's draft, so it carries the same progressive. The number is changed
    // so that the dialog's later attempt fails on the progressive and not on the number.
    InvoiceDraft other = *stale->_draft();
    other.number = QStringLiteral("90/") + QString::number(QDate::currentDate().year());
    awaitTask(
        service()->issueInvoice(QStringLiteral("ACME"), other, {}, std::nullopt, FatturaPa::buildXml(other)));
    // The newest line starts with an empty price. The value set here also serves to show that the
    // refusal leaves edits alone.
    stale->setLinePrice(stale->lineList().at(0).key, QStringLiteral("3"));
    view->click("invoiceGenerate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->shows("invoiceError:0"); }, 15000));
    EXPECT_EQ(view->textOf("invoiceError:0"), billingErrorText(*de, QStringLiteral("stale_progressive")));
    // In red.
    const QColor red = view->find("invoiceError:0")->property("color").value<QColor>();
    // Loose bounds on the channels, so that another shade of red in the theme does not break the
    // test.
    EXPECT_GT(red.red(), 150);
    EXPECT_LT(red.green(), 100);
    EXPECT_EQ(stale->lineList().at(0).price, "3");
    EXPECT_TRUE(dialogOpen());
    view.reset();

    // A number used this year already.
    InvoiceDialogModel *reused = openDialog();
    ASSERT_TRUE(reused);
    reused->setLinePrice(reused->lineList().at(0).key, QStringLiteral("3"));
    reused->setNumber(other.number);
    view->click("invoiceGenerate");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->shows("invoiceError:0"); }, 15000));
    EXPECT_EQ(view->textOf("invoiceError:0"), billingErrorText(*de, QStringLiteral("duplicate_number")));

    // While one issue runs, a second click sends nothing: one invoice, one
    // save dialog.
    reused->setNumber(QStringLiteral("91/") + QString::number(QDate::currentDate().year()));
    world->picker.saveAnswers = {saveFolder.path()};
    // Looked up before the click, because the object is also needed while the issue is running.
    QQuickItem *button = view->find("invoiceGenerate");
    view->click("invoiceGenerate");
    EXPECT_TRUE(reused->issuing());
    EXPECT_FALSE(button->isEnabled());
    render_support::click(view->window, button);
    // Calls the model directly, past the disabled button, so the model's own guard against a
    // second issue is tested as well.
    reused->issue();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, 15000));
    EXPECT_EQ(world->picker.saveRequests.size(), 1);
    // The invoice issued through the service and the one numbered 91. The refused attempts left no
    // invoice, and below they use up no progressive either.
    EXPECT_EQ(awaitTask(service()->invoices(QStringLiteral("ACME"))).size(), 2);
    EXPECT_EQ(awaitTask(service()->settings()).nextProgressive, settings.nextProgressive + 2);
}

TEST_F(BillingScreensTest, ADismissalRemovesTheItemAndADownloadSavesTheStoredFile)
{
    seedInvoicing();
    InvoiceDraft earlier;
    {
        InvoiceDialogModel *first = openDialog();
        ASSERT_TRUE(first);
        first->setLinePrice(first->lineList().at(0).key, QStringLiteral("3"));
        earlier = *first->_draft();
        // The invoice is issued on the backend whatever the save dialog answers, so cancelling
        // costs the local copy and not the invoice.
        world->picker.saveAnswers = {FakeFilePicker::Cancel{}};
        view->click("invoiceGenerate");
        // Issued, although the save dialog was cancelled.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogOpen(); }, 15000));
        view.reset();
    }
    InvoiceDialogModel *model = openDialog();
    ASSERT_TRUE(model);
    // The first dialog invoiced both waiting items, hence one issued invoice and no lines left to
    // offer.
    ASSERT_EQ(model->issued()->count(), 1);
    EXPECT_TRUE(model->lineList().isEmpty());
    EXPECT_TRUE(view->shows("invoiceNoPendingItems"));
    const QString id = model->issued()->rows().first().value("id").toString();
    world->picker.saveAnswers = {saveFolder.path()};
    view->click("invoiceDownload:" + id);
    // The second request, counting the cancelled one from the first dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return world->picker.saveRequests.size() == 2; }, 15000));
    const QString fileName = world->picker.saveRequests.last().fileName;
    QFile saved(saveFolder.filePath(fileName));
    // The request is recorded before the file is necessarily on disk, so its existence is awaited
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.exists(); }, 5000));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), awaitTask(service()->invoiceXml(id)).toUtf8());
    view.reset();

    // The activation left over is dismissed with a note.
    seed("billing_items",
         QJsonArray{QJsonObject{{"id", "acme-extra"}, {"company_code", "ACME"}, {"amount", 5}}});
    model = openDialog();
    ASSERT_TRUE(model);
    const int before = model->lines()->count();
    // Kept in a variable because the line leaves the list once it is dismissed.
    const int key = model->lineList().first().key;
    ASSERT_EQ(*model->lineList().first().itemId, "acme-extra");
    view->click("lineDismiss:" + QString::number(key));
    view->type("dismissNote", "omaggio");
    view->click("dismissConfirm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->lines()->count() == before - 1; }, 15000));
    const QJsonObject row =
        operatorApi().get("/rest/v1/billing_items?id=eq.acme-extra").array().at(0).toObject();
    EXPECT_EQ(row["status"], "dismissed");
    EXPECT_EQ(row["dismissed_note"], "omaggio");
    (void)earlier;
}

TEST_F(BillingScreensTest, AnOfficeIsRefusedTheOperatorsCalls)
{
    seedInvoicing();
    // Just the client's login changes. The app's session keeps the operator's role from prepare,
    // so the screen lets the save through and the refusal comes from the backend.
    world->client->signOut();
    signIn(devbackend_testing::officeEmail("ACME"), "office-pass-ACME", "ACME");
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::dialogHost, QSize(1280, 800));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    UncaughtErrors::runDetached([](QQuickItem *host, BillingWorld *w, BillingSettings s) -> QCoro::Task<> {
        QCoro::Task<std::optional<BillingSettings>> showing =
            showBillingSettingsDialog(host, w->container, w->localizer, s);
        co_await std::move(showing);
    }(view->host(), &*world, issuer()));
    view->click("settingsSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->shows("settingsError:0"); }, 15000));
    EXPECT_EQ(view->textOf("settingsError:0"), billingErrorText(*de, QStringLiteral("forbidden")));
    // The button is usable again after the refusal, so the dialog does not stay stuck in its
    // saving state.
    EXPECT_TRUE(view->find("settingsSave")->isEnabled());
    // Nothing written.
    const QJsonArray stored = operatorApi().get("/rest/v1/billing_settings?id=eq.1").array();
    EXPECT_EQ(stored.at(0)["next_number"], 7);
}

TEST_F(BillingScreensTest, UpperCaseAsTypedAndThePreviewFollowsEachKeystroke)
{
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::dialogHost, QSize(1280, 800));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    CompanyBillingProfile profile;
    profile.companyCode = QStringLiteral("ACME");
    UncaughtErrors::runDetached(
        [](QQuickItem *host, BillingWorld *w, CompanyBillingProfile p) -> QCoro::Task<> {
            QCoro::Task<std::optional<CompanyBillingProfile>> showing =
                showBillingProfileDialog(host, w->container, w->localizer, p);
            co_await std::move(showing);
        }(view->host(), &*world, profile));
    for (const char *field : {"profile_vatInput", "profile_taxCodeInput", "profile_sdiInput"}) {
        SCOPED_TRACE(field);
        // Typed letters become AB with the cursor at 2. Left moves it to 1 and x gives AXB with
        // the cursor at 2. If upper-casing rewrote the text and sent the cursor to the end, it
        // would be at 3 and the next letter would land in the wrong place.
        view->type(field, "ab");
        QQuickItem *input = view->find(field);
        // The cursor back between the letters: the next one lands there.
        QTest::keyClick(view->window, Qt::Key_Left);
        QTest::keyClick(view->window, 'x');
        EXPECT_EQ(input->property("text").toString(), "AXB");
        EXPECT_EQ(input->property("cursorPosition").toInt(), 2);
    }
    view->type("profile_provinceInput", "mi");
    EXPECT_EQ(view->textOf("profile_provinceInput"), "MI");
    // The city is the counterexample: it keeps the letters as typed.
    view->type("profile_cityInput", "torino");
    EXPECT_EQ(view->textOf("profile_cityInput"), "torino");
    view->click("profileCancel");
    view.reset();

    world->container.invalidate(billingServiceProvider);
    view = std::make_unique<BillingWindow>(*world, BillingWindow::View::dialogHost, QSize(1280, 800));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
    BillingSettings settings = issuer();
    UncaughtErrors::runDetached([](QQuickItem *host, BillingWorld *w, BillingSettings s) -> QCoro::Task<> {
        QCoro::Task<std::optional<BillingSettings>> showing =
            showBillingSettingsDialog(host, w->container, w->localizer, s);
        co_await std::move(showing);
    }(view->host(), &*world, settings));
    const QString year = QString::number(QDate::currentDate().year());
    // Typing an empty text clears the field, and the preview then counts from 1.
    view->type("settings_nextNumberInput", "");
    EXPECT_EQ(view->textOf("settingsPreview"), de->billingNumberPreview("1/" + year));
    const struct {
        char key;
        const char *preview;
    } keystrokes[] = {{'4', "4/"}, {'2', "42/"}};
    for (const auto &k : keystrokes) {
        // Keys go to the window and rely on the focus that the call to type left in the field, so
        // each one extends the number: 4, then 42.
        QTest::keyClick(view->window, k.key);
        EXPECT_EQ(view->textOf("settingsPreview"),
                  de->billingNumberPreview(QString::fromLatin1(k.preview) + year));
    }
    // Replaces the whole format. Without the {n} placeholder there is no number to preview, so the
    // preview shows the problem instead.
    view->type("settings_numberFormatInput", "FPR");
    EXPECT_EQ(view->textOf("settingsPreview"), de->billingProblemNumberFormat(QStringLiteral("{n}")));
    // The keys complete the format to "FPR {n}". With the 42 still in the number field this gives
    // "FPR 42", without a year because the format has no place for one.
    QTest::keyClick(view->window, ' ');
    for (const char c : std::string("{n}")) {
        QTest::keyClick(view->window, c);
    }
    EXPECT_EQ(view->textOf("settingsPreview"), de->billingNumberPreview("FPR 42"));
    view.reset();
}

TEST_F(BillingScreensTest, TheProfileCardShowsItsStatesAndReadsAgainAfterASave)
{
    // The session decides which company the card is about; the client itself is still signed in as
    // the operator.
    world->setSession(AppRole::office, QStringLiteral("ACME"));
    // The registry name differs from the name in the customer's profile, so the texts below show
    // which of the two was used.
    awaitTask(
        world->container.read(appDatabaseProvider)
            ->insert(CompanyLicensesCompanion::insert(QStringLiteral("ACME"), QStringLiteral("Acme registro"),
                                                      QDateTime::currentDateTimeUtc())));
    {
        SCOPED_TRACE("no profile: incomplete, the first one from the registry name");
        BillingProfileCardModel card(world->container, world->localizer);
        view = std::make_unique<BillingWindow>(*world, BillingWindow::View::profileCard, QSize(1280, 800),
                                               &card);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.loading(); }, 15000));
        EXPECT_EQ(view->textOf("billingProfileStatus"), de->billingProfileMissing());
        EXPECT_EQ(view->textOf("billingProfileIcon"), "error");
        view->click("billingProfileEdit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->shows("profile_nameInput"); }, 15000));
        EXPECT_EQ(view->textOf("profile_nameInput"), "Acme registro");
        EXPECT_EQ(view->textOf("profile_countryInput"), "IT");
        // Filled and saved: the card reads the profile again.
        const CompanyBillingProfile filled = customer();
        // The name is left out on purpose of the comparison below: it keeps the registry's value,
        // so the card reads "Acme registro" after the save.
        const struct {
            const char *field;
            QString text;
        } fields[] = {
            {"profile_vatInput", *filled.vatNumber},         {"profile_addressInput", *filled.address},
            {"profile_postalCodeInput", *filled.postalCode}, {"profile_cityInput", *filled.city},
            {"profile_provinceInput", *filled.province},     {"profile_sdiInput", *filled.sdiCode}};
        for (const auto &f : fields) {
            view->type(QString::fromLatin1(f.field), f.text);
        }
        view->click("profileSave");
        // Nothing is invalidated here by the test, so the new text shows that saving made the card
        // read again.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return view->textOf("billingProfileStatus") ==
                       "Acme registro · " + de->invoiceVat("00743110157");
            },
            15000))
            << view->textOf("billingProfileStatus").toStdString();
        EXPECT_EQ(view->textOf("billingProfileIcon"), "receipt_long");
        view.reset();
    }
    {
        SCOPED_TRACE("a tax code only");
        CompanyBillingProfile taxCodeOnly = customer();
        taxCodeOnly.vatNumber = std::nullopt;
        taxCodeOnly.taxCode = QStringLiteral("RSSMRA85T10A562S");
        world->client->signOut();
        signIn(api().env().operatorEmail, api().env().operatorPassword, std::nullopt);
        awaitTask(service()->saveProfile(taxCodeOnly));
        // No window from here on: the model's texts and state are checked on their own.
        BillingProfileCardModel card(world->container, world->localizer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.loading(); }, 15000));
        // Without a VAT number the tax code takes its place in the same text, and the name is now
        // the saved profile's.
        EXPECT_EQ(card.statusText(), "Acme Disinfestazioni S.r.l. · " + de->invoiceVat("RSSMRA85T10A562S"));
        EXPECT_TRUE(card.complete());
    }
    {
        SCOPED_TRACE("a profile with a problem");
        CompanyBillingProfile noRecipient = customer();
        // A stored profile that lacks its recipient code counts as incomplete and gets the same
        // text as no profile at all.
        noRecipient.sdiCode = std::nullopt;
        awaitTask(service()->saveProfile(noRecipient));
        // The save went through the service, so the provider is invalidated to make the new card
        // read the changed profile.
        world->container.invalidate(companyBillingProfileProvider(QStringLiteral("ACME")));
        BillingProfileCardModel card(world->container, world->localizer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.loading(); }, 15000));
        EXPECT_FALSE(card.complete());
        EXPECT_EQ(card.statusText(), de->billingProfileMissing());
    }
    {
        SCOPED_TRACE("the backend out of reach");
        // Drops the requests under the REST path. The count is high enough that repeated attempts
        // fail too.
        api().injectFault(QJsonObject{{"path", "/rest/v1/*"}, {"drop", true}, {"count", 1000000}});
        // Has to follow the fault: otherwise the card could show the profile read earlier and not
        // notice that the backend is unreachable.
        world->container.invalidate(companyBillingProfileProvider(QStringLiteral("ACME")));
        BillingProfileCardModel card(world->container, world->localizer);
        view = std::make_unique<BillingWindow>(*world, BillingWindow::View::profileCard, QSize(1280, 800),
                                               &card);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card.loading(); }, 20000));
        EXPECT_EQ(view->textOf("billingProfileStatus"), de->billingOffline());
        // Editing is locked, since the card does not know what profile is stored.
        EXPECT_FALSE(view->find("billingProfileEdit")->isEnabled());
        // Lifts the fault once the checks are done, so that later requests to this backend get
        // through.
        api().del("/__control/faults");
        view.reset();
    }
}

} // namespace
