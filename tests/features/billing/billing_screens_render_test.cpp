// Renders the billing screens under a virtual X server with the Material
// style, desktop (1280×800) and phone (390×844), German and Italian: the
// invoice dialog loading, failed, loaded with error lines and with issued
// invoices (its content scrolled down), the billing profile dialog with its
// error lines, the issuer settings dialog, the billing panel and both cards.
// A small local server answers the billing reads. The pictures go to
// <build>/renders/; every text is checked for clipping and overlap.
#include "billing_window.h"

#include "billing_test_data.h"

#include "core/database/app_database_provider.h"
#include "shared/widgets/module_dialogs.h"
#include "support/test_http_server.h"
#include "support/theme_environment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <thread>

namespace {

// The call sits in a namespace-scope initializer, so it runs during static initialization, before
// a test body can create a window.
const auto *const themeEnvironment = render_support::addThemeEnvironment();

// The name is used in the failure trace and in the picture's file name, so two sizes must not
// share one: their pictures would overwrite each other.
const struct {
    const char *name;
    QSize size;
} kSizes[] = {{"desktop", {1280, 800}}, {"phone", {390, 844}}};

// Every company row of the local registry.
const StreamProvider<QList<CompanyLicense>> registryProvider(
    [](Ref ref) {
        const auto database = ref.watch(appDatabaseProvider);
        auto query = database->select(CompanyLicensesTable());
        return query.watch();
    },
    {.name = "registryProvider"});

// The year follows the clock, while the items and invoices of loadedInvoice have fixed dates in
// 2025 and 2026.
BillingSettings issuer()
{
    return billing_test_data::issuer(QDate::currentDate().year(), QStringLiteral("FPR {n}/{aa}"));
}

// Builds by hand what the dialog shows once it is loaded. The InvoiceDialog test gives it to the
// model through takeLoaded, since the server's settings read fails in that test.
InvoiceDialogModel::Loaded loadedInvoice()
{
    InvoiceDialogModel::Loaded loaded;
    loaded.settings = issuer();
    CompanyBillingProfile profile = billing_test_data::customer();
    // This name replaces the one of the shared test customer and gives the text check a long line
    // to measure, which matters most at the phone's width of 390.
    profile.legalName = QStringLiteral("Acme Disinfestazioni e Servizi Ambientali S.r.l.");
    profile.pec = QStringLiteral("acme@legalmail.it");
    loaded.profile = profile;
    BillingItem activation;
    activation.id = QStringLiteral("a");
    activation.companyCode = QStringLiteral("ACME");
    activation.kind = BillingItemKind::activation;
    activation.planCode = QStringLiteral("PRO");
    activation.addonModules = {CompanyModule::campagne, CompanyModule::ticket};
    activation.periodFrom = QDate(2025, 2, 1);
    activation.periodTo = QDate(2026, 1, 31);
    activation.quantity = 1200;
    activation.unitPrice = 2500;
    // The change starts as a copy, so it keeps the company, plan and period of the activation.
    // Whatever must differ has to be set again below, the id first, or the two items would be the
    // same one.
    BillingItem change = activation;
    change.id = QStringLiteral("c");
    change.kind = BillingItemKind::change;
    change.previousPlanCode = QStringLiteral("BASE");
    change.addonModules = {};
    change.quantity = 100;
    // The zero price is what makes the generate click end in invoiceError:0. With a price here the
    // InvoiceDialog test would wait for that error in vain.
    change.unitPrice = 0;
    loaded.items = {change, activation};
    // Counts down so that the newer invoice comes first: 6 gives FPR 6/26 of 3 June 2026 with a
    // total of 30206, then 5 gives FPR 5/26 of 3 May with 30205. As n is also the month, it has to
    // stay between 1 and 12.
    for (int n = 6; n >= 5; --n) {
        IssuedInvoice invoice;
        invoice.id = QString::number(n);
        invoice.number = QStringLiteral("FPR %1/26").arg(n);
        invoice.invoiceDate = QDate(2026, n, 3);
        invoice.total = 30200 + n;
        invoice.fileName = QStringLiteral("IT12345678903_0000%1.xml").arg(n);
        loaded.invoices.append(invoice);
    }
    return loaded;
}

// The billing reads: the waiting items of two companies and a third the
// registry lacks, a complete profile, and the issuer settings slow to fail
// (for the loading and failed pictures) until `settingsAnswer` is set.
class BillingServer {
public:
    BillingServer()
    {
        // The request is not looked at, so a filter in its query changes nothing: each read gets
        // the same four rows. They are already newest first, and ACME's two rows have BETA's
        // between them, so a view by company has to bring them together.
        server.on("GET", "/rest/v1/billing_items", [](const httplib::Request &, httplib::Response &res) {
            QJsonArray rows;
            const struct {
                const char *id, *company, *created;
                double amount;
            } items[] = {{"1", "ACME", "2026-12-01T08:00:00Z", 10},
                         {"2", "BETA", "2026-11-20T08:00:00Z", 299},
                         {"3", "ACME", "2026-11-01T08:00:00Z", 2.5},
                         {"4", "GHOST", "2026-10-01T08:00:00Z", 49}};
            for (const auto &i : items) {
                rows.append(QJsonObject{{"id", i.id},
                                        {"company_code", i.company},
                                        {"created_at", i.created},
                                        {"amount", i.amount}});
            }
            res.set_content(QJsonDocument(rows).toJson().toStdString(), "application/json");
        });
        server.on("GET", "/rest/v1/company_billing_profiles",
                  [](const httplib::Request &, httplib::Response &res) {
                      // The row is for ACME, the company of the session set in
                      // eachLanguageAndSize. The profile card test waits for complete(), so a
                      // field removed here can leave that wait to run out.
                      const QJsonArray rows{QJsonObject{{"company_code", "ACME"},
                                                        {"legal_name", "Acme Disinfestazioni S.r.l."},
                                                        {"vat_number", "00743110157"},
                                                        {"address", "Corso Italia 22"},
                                                        {"postal_code", "10121"},
                                                        {"city", "Torino"},
                                                        {"province", "TO"},
                                                        {"country", "IT"},
                                                        {"sdi_code", "ABC1234"}}};
                      res.set_content(QJsonDocument(rows).toJson().toStdString(), "application/json");
                  });
        server.on("GET", "/rest/v1/billing_settings",
                  [this](const httplib::Request &, httplib::Response &res) {
                      // The flag is read at each request, so a test can switch from failure to
                      // answer while the server is running.
                      if (settingsAnswer) {
                          const QJsonArray rows{QJsonObject{{"id", 1},
                                                            {"legal_name", ""},
                                                            {"vat_number", "12345678903"},
                                                            {"iban", "IT00X"},
                                                            {"number_format", "FPR {n}/{aa}"},
                                                            {"next_number", 7}}};
                          res.set_content(QJsonDocument(rows).toJson().toStdString(), "application/json");
                          return;
                      }
                      // The delay keeps the loading state on screen long enough for its picture:
                      // render alone waits 300 ms before it saves. It must also stay well under
                      // the 10000 ms the tests allow for the failed state.
                      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                      res.status = 503;
                  });
        // Started after the routes are in place, so no request can find one missing.
        server.start();
    }
    TestHttpServer server;
    // Atomic because the test thread sets it while a handler may be reading it on one of the
    // server's own threads.
    std::atomic<bool> settingsAnswer = false;
};

// `checked`: the item whose texts are checked (the whole window when empty);
// a picture of content scrolled under a dialog's title and buttons is not
// checked again (its texts were, unscrolled).
void render(BillingWindow &view, const QString &name, const QString &checked = QString(), bool check = true)
{
    // The pointer goes to the corner so that an item clicked just before is not pictured in its
    // hover state. The wait then gives animations and late layout time to settle before texts are
    // measured.
    QTest::mouseMove(view.window, QPoint(1, 1));
    QTest::qWait(300);
    if (check) {
        view.expectTextsFit(checked);
    }
    render_support::saveRender(view.window, name);
}

// Scrolls the dialog's content to its end.
void scrollToEnd(BillingWindow &view, const QString &content)
{
    QQuickItem *column = view.find(content);
    ASSERT_TRUE(column);
    // A Flickable puts its declared children under an inner content item, so the column's parent
    // is that item and the Flickable is one level further up. Wrapping the column in another item
    // in QML would break this walk, which the next check reports.
    QQuickItem *flickable = column->parentItem() ? column->parentItem()->parentItem() : nullptr;
    ASSERT_TRUE(flickable && flickable->inherits("QQuickFlickable"));
    // The furthest scroll position is the content height less the visible height: 1000 in a view
    // of 700 gives 300. Content of 500 would give -200, so the result is held at 0 and short
    // content stays where it is.
    flickable->setProperty(
        "contentY", std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height()));
    QTest::qWait(100);
}

// Runs the body four times, once for each language and size. A fatal assertion inside the body
// leaves that call alone, so the remaining combinations still run, and the trace tells which one
// failed.
template <typename Body> void eachLanguageAndSize(Body body)
{
    for (const char *language : {"de", "it"}) {
        for (const auto &size : kSizes) {
            SCOPED_TRACE(std::string(language) + " " + size.name);
            // The server is declared before the world, so it is destroyed after it and is still
            // there while the world's models and client go away. Both are new for each
            // combination, which also puts settingsAnswer back to false.
            BillingServer backend;
            BillingWorld world(backend.server.url(), QStringLiteral("key"));
            world.localizer.setLocale(QString::fromLatin1(language));
            world.setSession(AppRole::office, QStringLiteral("ACME"));
            // The suffix keeps the pictures of the four runs apart, for example "-phone-de" for
            // the German phone run.
            body(world, backend, size.size, QStringLiteral("-%1-%2").arg(size.name, language));
        }
    }
}

CompanyLicense acme()
{
    CompanyLicense company;
    company.companyCode = QStringLiteral("ACME");
    company.companyName = QStringLiteral("Acme Disinfestazioni");
    return company;
}

// The dialog's task runs detached so that the test can go on and click in the dialog while it is
// open; waiting for the task here would hold the test up.
void showDialog(BillingWindow &view, BillingWorld &world, const QString &type, QObject *model)
{
    UncaughtErrors::runDetached(runModuleDialog(view.host(), QStringLiteral("Vantoro.Billing"), type, model,
                                                world.localizer, QStringLiteral("Fatturazione")));
}

TEST(BillingScreensRender, InvoiceDialog)
{
    // Two windows are used one after the other. The first goes through showInvoiceDialog and the
    // slow failing server, the second gets a filled model. The inner braces close the first before
    // the second opens.
    eachLanguageAndSize([](BillingWorld &world, BillingServer &, QSize size, const QString &suffix) {
        {
            BillingWindow view(world, BillingWindow::View::dialogHost, size);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // Host and world are parameters and not captures, because a coroutine copies its
            // parameters into its own frame. Captures would live in the lambda object, which is
            // gone at the end of this statement while the coroutine is still suspended.
            UncaughtErrors::runDetached([](QQuickItem *host, BillingWorld *w) -> QCoro::Task<> {
                QCoro::Task<std::optional<bool>> showing =
                    showInvoiceDialog(host, w->container, w->localizer, acme());
                co_await std::move(showing);
            }(view.host(), &world));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "invoiceLoading"));
            render(view, "invoice-dialog-loading" + suffix);
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("invoiceLoadFailed"); }, 10000));
            render(view, "invoice-dialog-failed" + suffix);
        }
        BillingWindow view(world, BillingWindow::View::dialogHost, size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        auto *model = new InvoiceDialogModel(world.container, world.localizer, acme(), view.host(), false);
        // The content is set before the dialog is shown, so the first picture already has the
        // loaded state.
        model->takeLoaded(loadedInvoice());
        showDialog(view, world, QStringLiteral("InvoiceDialog"), model);
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "issuerTile"));
        render(view, "invoice-dialog" + suffix, "invoiceDialogContent");
        // The change has no price yet: the check names it.
        view.click("invoiceGenerate");
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("invoiceError:0"); }, 5000));
        // The error lines change the layout, so the texts are checked again here, before
        // scrolling. The picture that follows is taken with the check turned off.
        view.expectTextsFit("invoiceDialogContent");
        scrollToEnd(view, "invoiceDialogContent");
        render(view, "invoice-dialog-errors-issued" + suffix, "invoiceDialogContent", false);
        // The item's name ends with the line's key, which is taken from the model at run time so
        // that the test does not depend on how keys are given out.
        view.click("lineDismiss:" + QString::number(model->lineList().first().key));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "dismissNote"));
        render(view, "invoice-dialog-dismiss" + suffix, "dismissContent");
    });
}

TEST(BillingScreensRender, ProfileAndSettingsDialogs)
{
    eachLanguageAndSize([](BillingWorld &world, BillingServer &, QSize size, const QString &suffix) {
        {
            BillingWindow view(world, BillingWindow::View::dialogHost, size);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            CompanyBillingProfile first;
            first.companyCode = QStringLiteral("ACME");
            first.legalName = QStringLiteral("Acme Disinfestazioni");
            // The code has five characters where the complete profiles of these tests have seven,
            // and the VAT number and address are left unset, so the save below has something to
            // refuse and shows its error lines.
            first.sdiCode = QStringLiteral("ABC12");
            showDialog(view, world, QStringLiteral("BillingProfileDialog"),
                       new BillingProfileDialogModel(world.container, world.localizer, first));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "profile_nameInput"));
            render(view, "billing-profile-dialog" + suffix, "billingProfileContent");
            view.click("profileSave");
            ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("profileError:0"); }, 5000));
            view.expectTextsFit("billingProfileContent");
            scrollToEnd(view, "billingProfileContent");
            render(view, "billing-profile-dialog-errors" + suffix, "billingProfileContent", false);
        }
        BillingWindow view(world, BillingWindow::View::dialogHost, size);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        showDialog(view, world, QStringLiteral("BillingSettingsDialog"),
                   new BillingSettingsDialogModel(world.container, world.localizer, issuer()));
        ASSERT_TRUE(render_support::waitUntilShown(view.window, "settings_nameInput"));
        render(view, "billing-settings-dialog" + suffix, "billingSettingsContent");
        // This format lacks the {n} that stands for the running number, so saving is expected to
        // end in settingsError:0 and not to close the dialog.
        view.type("settings_numberFormatInput", "FPR");
        view.click("settingsSave");
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.shows("settingsError:0"); }, 5000));
        view.expectTextsFit("billingSettingsContent");
        scrollToEnd(view, "billingSettingsContent");
        render(view, "billing-settings-dialog-end" + suffix, "billingSettingsContent", false);
    });
}

TEST(BillingScreensRender, PanelAndCards)
{
    eachLanguageAndSize([](BillingWorld &world, BillingServer &backend, QSize size, const QString &suffix) {
        {
            const auto database = world.container.read(appDatabaseProvider);
            // The two companies are in the registry before the panel model starts to watch it.
            // GHOST is left out on purpose: the wait below shows that its items are still offered
            // for invoicing.
            awaitTask(database->insert(CompanyLicensesCompanion::insert(
                QStringLiteral("ACME"), QStringLiteral("Acme Disinfestazioni e Servizi Ambientali"),
                QDateTime::currentDateTimeUtc())));
            awaitTask(database->insert(CompanyLicensesCompanion::insert(QStringLiteral("BETA"),
                                                                        QStringLiteral("Beta Pest Control"),
                                                                        QDateTime::currentDateTimeUtc())));
            // The window holds a pointer to the model, so the model is declared first and
            // destroyed last. The cards below keep the same order.
            BillingPanelModel panel(world.container, world.localizer, registryProvider);
            BillingWindow view(world, BillingWindow::View::panel, size, &panel);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            ASSERT_TRUE(render_support::waitUntilShown(view.window, "billingInvoice:GHOST"));
            render(view, "billing-panel" + suffix);
        }
        {
            BillingProfileCardModel card(world.container, world.localizer);
            BillingWindow view(world, BillingWindow::View::profileCard, size, &card);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // The wait looks at the model and not at the window; the pause inside render gives the
            // window time to follow.
            ASSERT_TRUE(QTest::qWaitFor([&] { return card.complete(); }, 10000));
            render(view, "billing-profile-card" + suffix);
        }
        {
            BillingSettingsCardModel card(world.container, world.localizer);
            BillingWindow view(world, BillingWindow::View::settingsCard, size, &card);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
            // settingsAnswer is still false here, so this card gets the late 503. The failed
            // picture has to come before the flag is set below.
            ASSERT_TRUE(QTest::qWaitFor([&] { return card.state() == "failed"; }, 10000));
            render(view, "billing-settings-card-offline" + suffix);
        }
        // Set before the next card is created, so that its read finds the settings row.
        backend.settingsAnswer = true;
        BillingSettingsCardModel card(world.container, world.localizer);
        BillingWindow view(world, BillingWindow::View::settingsCard, size, &card);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window));
        ASSERT_TRUE(QTest::qWaitFor([&] { return card.state() == "loaded"; }, 10000));
        render(view, "billing-settings-card" + suffix);
    });
}

} // namespace
