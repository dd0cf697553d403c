// BillingService against the backend stand-in, signed in as the operator:
// settings and profiles written and read back, the waiting items and their
// dismissal, an invoice issued and its refusals, an office account, an
// unreachable backend, and the providers over the program's backend client.
#include "features/billing/data/billing_service.h"
#include "features/billing/presentation/providers/billing_providers.h"

#include "core/billing/fatturapa.h"
#include "core/billing/invoice_problem.h"
#include "core/cloud/backend_client.h"
#include "core/cloud/backend_client_setup.h"
#include "core/providers/settled_value.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"

#include "devbackend/devbackend_fixture.h"
#include "support/await_task.h"
#include "support/fake_credential_store.h"

using namespace devbackend_testing;

namespace {

// The diagnostic lines of one test.
QStringList g_lines;
// Qt takes a plain function as message handler, which is why the lines are kept in a global and
// not in the fixture. Messages are not passed on, so they do not reach the console while this
// handler is installed.
void keepLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_lines << message;
}

class BillingServiceTest : public DevBackendTest {
protected:
    // The order matters: the companies exist before anyone signs in, the backend client is set up
    // before its provider is read, and the message handler comes last so that g_lines starts
    // without the lines of the preparation.
    void prepare() override
    {
        // A fatal assertion inside a helper leaves just that helper. The macro passes it on, so
        // preparation stops here and does not go on with missing companies.
        ASSERT_NO_FATAL_FAILURE(seedCompany("A", 100));
        ASSERT_NO_FATAL_FAILURE(seedCompany("B", 200));
        awaitTask(initializeBackendClient(container, QUrl(QString::fromStdString(api().env().url)),
                                          QString::fromStdString(api().env().publishableKey), store));
        client = container.read(supabaseClientProvider).value();
        // Bounds how long a request without an answer can hold up a test.
        client->setRequestTimeout(std::chrono::seconds(5));
        // The operator is provisioned without a company code; the office account further down gets
        // "A".
        signIn(*client, api().env().operatorEmail, api().env().operatorPassword, std::nullopt);
        service = container.read(billingServiceProvider);
        g_lines.clear();
        previousHandler = qInstallMessageHandler(keepLine);
    }
    // Puts back the handler that was active before, so later tests do not write into g_lines. If
    // preparation stopped early the pointer is still null, which makes Qt use its default handler.
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Signs the client in with the sign-in address the stand-in provisions
    // for that account.
    void signIn(BackendClient &backend, const std::string &email, const std::string &password,
                const std::optional<std::string> &companyCode)
    {
        const HttpResult provisioned = api().provision(email, password, companyCode);
        ASSERT_EQ(provisioned.status, 200) << provisioned.body;
        awaitTask(backend.signInWithPassword(provisioned.object().value("authEmail").toString(),
                                             QString::fromStdString(password)));
    }

    // The code of a failed call, or "no error".
    template <typename T> QString failure(QCoro::Task<T> task)
    {
        // SubscriptionError is the one type caught here, so a different exception leaves the
        // helper and fails the test. A call that succeeds gives "no error", which shows up plainly
        // in a failed comparison.
        try {
            awaitTask(std::move(task));
            return QStringLiteral("no error");
        } catch (const SubscriptionError &error) {
            return error.error();
        }
    }

    static BillingSettings issuer()
    {
        BillingSettings settings;
        settings.legalName = QStringLiteral("Vantoro di Mario Rossi");
        settings.vatNumber = QStringLiteral("12345678903");
        settings.taxCode = QStringLiteral("RSSMRA85T10A562S");
        settings.address = QStringLiteral("Via Roma 1");
        settings.postalCode = QStringLiteral("20121");
        settings.city = QStringLiteral("Milano");
        // The province in lower case and the IBAN with spaces are input as a person might type it.
        // The settings test expects them back as MI and IT60X0542811101000000123456.
        settings.province = QStringLiteral("mi");
        settings.iban = QStringLiteral("it60 x054 2811 1010 0000 0123 456");
        // These values differ from the defaults of 30 days, stamp duty charged and next number 1,
        // so a read that fell back to defaults could not pass for the saved row.
        settings.paymentDays = 60;
        settings.chargeStampDuty = false;
        settings.nextNumber = 7;
        settings.numberYear = 2026;
        settings.numberFormat = QStringLiteral("{n}/{yyyy}");
        return settings;
    }

    // Number and progressive are parameters because the refusal cases vary just these two; the
    // rest of the draft stays the same and valid.
    InvoiceDraft draftFor(const BillingSettings &settings, const QString &number, qint64 progressive)
    {
        InvoiceDraft draft;
        draft.issuer = settings.party();
        // The accented letters go through the XML and the backend, and the text read back must
        // equal the one sent.
        draft.customer.name = QStringLiteral("Disinfestazioni Bianchi S.r.l. è così");
        draft.customer.vatNumber = QStringLiteral("00743110157");
        draft.customer.address = QStringLiteral("Corso Italia 22");
        draft.customer.postalCode = QStringLiteral("10121");
        draft.customer.city = QStringLiteral("Torino");
        draft.customer.province = QStringLiteral("TO");
        draft.sdiCode = QStringLiteral("ABC1234");
        draft.number = number;
        draft.date = QDate(2026, 3, 2);
        draft.progressive = progressive;
        // Prices are in cents and a quantity of 100 means one unit, so this line is worth 77.48
        // euros. That is just above 77.47, the amount beyond which Italian stamp duty is due.
        draft.lines = {
            InvoiceLine{QStringLiteral("Canone"), 100, 7748, std::nullopt, std::nullopt, std::nullopt}};
        draft.iban = settings.iban;
        draft.paymentDays = settings.paymentDays;
        // Set to true although the settings made by issuer() say false, so the duty in the invoice
        // total comes from the draft.
        draft.chargeStampDuty = true;
        return draft;
    }

    // Keeps the order of the list, so comparing the joined ids also checks the sorting.
    static QStringList ids(const QList<BillingItem> &items)
    {
        QStringList list;
        for (const BillingItem &item : items) {
            list << item.id;
        }
        return list;
    }

    FakeCredentialStore store;
    ProviderContainer container;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<BillingService> service;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(BillingServiceTest, SettingsSaveWithoutTheProgressiveAndReadAsDefaultsWithoutARow)
{
    BillingSettings saved = issuer();
    // Saving must leave this value out: the read below gives 1 and not 40. The progressive moves
    // on when an invoice is issued, and a settings save that wrote it could bring back a number
    // already used.
    saved.nextProgressive = 40;
    awaitTask(service->saveSettings(saved));
    const BillingSettings read = awaitTask(service->settings());
    EXPECT_EQ(read.legalName, saved.legalName);
    EXPECT_EQ(read.province, "MI");
    EXPECT_EQ(read.iban, "IT60X0542811101000000123456");
    EXPECT_EQ(read.paymentDays, 60);
    EXPECT_FALSE(read.chargeStampDuty);
    EXPECT_EQ(read.nextNumber, 7);
    EXPECT_EQ(read.numberYear, std::optional<int>(2026));
    EXPECT_EQ(read.numberFormat, "{n}/{yyyy}");
    EXPECT_EQ(read.nextProgressive, 1);
    // Reads the stored row past the service. The service's own default is also 1, so the check
    // above could not tell a stored 1 from a missing value.
    EXPECT_EQ(operatorApi().get("/rest/v1/billing_settings?id=eq.1").array().at(0)["next_progressive"], 1);

    // The backend answering no row at all.
    api().injectFault(QJsonObject{
        {"path", "/rest/v1/billing_settings"}, {"status", 200}, {"body", QJsonArray()}, {"count", 1}});
    // The fault serves one request, so this read gets an empty list although the saved row still
    // exists. The saved 60 days and next number 7 would show if the values came from that row.
    const BillingSettings defaults = awaitTask(service->settings());
    EXPECT_FALSE(defaults.legalName.has_value());
    EXPECT_FALSE(defaults.iban.has_value());
    EXPECT_EQ(defaults.country, "IT");
    EXPECT_EQ(defaults.paymentDays, 30);
    EXPECT_TRUE(defaults.chargeStampDuty);
    EXPECT_EQ(defaults.nextNumber, 1);
    EXPECT_FALSE(defaults.numberYear.has_value());
    EXPECT_EQ(defaults.numberFormat, "{n}");
    EXPECT_EQ(defaults.nextProgressive, 1);
}

TEST_F(BillingServiceTest, AProfileIsNoneUntilSavedAndReadBackCompacted)
{
    EXPECT_FALSE(awaitTask(service->profile(QStringLiteral("A"))).has_value());
    CompanyBillingProfile profile;
    profile.companyCode = QStringLiteral("A");
    profile.legalName = QStringLiteral("A srl");
    // Spaces are dropped and letters raised, so this is read back as IT01234567890.
    profile.vatNumber = QStringLiteral("it 0123 4567 890");
    profile.sdiCode = QStringLiteral("abc1234");
    awaitTask(service->saveProfile(profile));
    // A second save for the same company must replace the first profile and not fail as a
    // duplicate; the read gives the later name.
    profile.legalName = QStringLiteral("A S.r.l.");
    awaitTask(service->saveProfile(profile));

    const std::optional<CompanyBillingProfile> read = awaitTask(service->profile(QStringLiteral("A")));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->legalName, "A S.r.l.");
    EXPECT_EQ(read->vatNumber, "IT01234567890");
    EXPECT_EQ(read->sdiCode, "ABC1234");
    EXPECT_EQ(read->country, "IT");
    // Company B still has no profile, which shows that the save was tied to its company code.
    EXPECT_FALSE(awaitTask(service->profile(QStringLiteral("B"))).has_value());

    // The provider of the profile card reads the same.
    QObject view;
    // A provider may still be loading when it is first read, so settledValue is awaited to get its
    // final state. The view object is declared before the call because it has to live through the
    // wait.
    const AsyncValue<std::optional<CompanyBillingProfile>> provided = awaitTask(settledValue(
        container, companyBillingProfileProvider(QStringLiteral("A")), QPointer<QObject>(&view)));
    ASSERT_TRUE(provided.hasValue());
    ASSERT_TRUE(provided.value().has_value());
    EXPECT_EQ(provided.value()->vatNumber, "IT01234567890");
}

TEST_F(BillingServiceTest, PendingItemsNewestFirstAndADismissalWithABlankNote)
{
    seed("billing_items",
         QJsonArray{
             QJsonObject{{"id", "a-old"}, {"company_code", "A"}, {"created_at", "2026-01-01T08:00:00Z"}},
             QJsonObject{{"id", "b-mid"}, {"company_code", "B"}, {"created_at", "2026-02-01T08:00:00Z"}},
             QJsonObject{{"id", "a-new"}, {"company_code", "A"}, {"created_at", "2026-03-01T08:00:00Z"}},
             QJsonObject{{"id", "a-kept"}, {"company_code", "A"}, {"created_at", "2025-12-01T08:00:00Z"}}});
    // The rows were added in a different order from their dates, so this sequence can come from
    // sorting by created_at alone: March, February, January, then December of the year before.
    EXPECT_EQ(ids(awaitTask(service->pendingItems())).join(','), "a-new,b-mid,a-old,a-kept");
    EXPECT_EQ(ids(awaitTask(service->pendingItems(QStringLiteral("A")))).join(','), "a-new,a-old,a-kept");

    // A note of nothing but spaces is stored as null and not as text, while the next one loses its
    // outer spaces and keeps the words.
    awaitTask(service->dismissItem(QStringLiteral("a-old"), QStringLiteral("   ")));
    awaitTask(service->dismissItem(QStringLiteral("a-kept"), QStringLiteral("  già pagato ")));
    EXPECT_EQ(ids(awaitTask(service->pendingItems(QStringLiteral("A")))).join(','), "a-new");
    // Read from the table directly, since a dismissed item no longer appears among the pending
    // ones.
    const QJsonObject blank =
        operatorApi().get("/rest/v1/billing_items?id=eq.a-old").array().at(0).toObject();
    EXPECT_EQ(blank["status"], "dismissed");
    EXPECT_TRUE(blank["dismissed_note"].isNull());
    EXPECT_FALSE(blank["handled_at"].toString().isEmpty());
    EXPECT_EQ(operatorApi().get("/rest/v1/billing_items?id=eq.a-kept").array().at(0)["dismissed_note"],
              "già pagato");
}

TEST_F(BillingServiceTest, AnIssuedInvoiceIsListedAndItsRefusalsHaveTheirTexts)
{
    seed("billing_items", QJsonArray{QJsonObject{{"id", "a-1"}, {"company_code", "A"}, {"amount", 77.48}},
                                     QJsonObject{{"id", "a-2"}, {"company_code", "A"}, {"amount", 10}}});
    awaitTask(service->saveSettings(issuer()));
    const BillingSettings settings = awaitTask(service->settings());
    // The number has a space on each side and is expected back as "7/2026", so issuing trims it.
    const InvoiceDraft draft = draftFor(settings, QStringLiteral(" 7/2026 "), settings.nextProgressive);
    ASSERT_TRUE(FatturaPa::validate(draft).isEmpty());
    const QString xml = FatturaPa::buildXml(draft);
    // The 7 is the running number being used up, which is why the settings read later gives 8 as
    // the next one. The refusal cases pass no number here.
    awaitTask(service->issueInvoice(QStringLiteral("A"), draft, {QStringLiteral("a-1")}, 7, xml));

    const QList<IssuedInvoice> issued = awaitTask(service->invoices(QStringLiteral("A")));
    ASSERT_EQ(issued.size(), 1);
    EXPECT_EQ(issued.first().number, "7/2026");
    EXPECT_EQ(issued.first().invoiceDate, QDate(2026, 3, 2));
    // The line's 7748 cents plus 200 for the 2 euro stamp duty make 7948.
    EXPECT_EQ(issued.first().total, 7948);
    EXPECT_EQ(issued.first().fileName, FatturaPa::fileName(draft.issuer, 1));
    EXPECT_EQ(awaitTask(service->invoiceXml(issued.first().id)), xml);
    EXPECT_TRUE(awaitTask(service->invoices(QStringLiteral("B"))).isEmpty());
    // Issuing takes a-1 off the waiting list because its id was passed along, while a-2 of the
    // same company stays.
    EXPECT_EQ(ids(awaitTask(service->pendingItems())).join(','), "a-2");
    const BillingSettings after = awaitTask(service->settings());
    EXPECT_EQ(after.nextProgressive, settings.nextProgressive + 1);
    EXPECT_EQ(after.nextNumber, 8);
    // No invoice with that id.
    EXPECT_EQ(failure(service->invoiceXml(QStringLiteral("nessuna"))), "server");

    const std::unique_ptr<AppLocalizations> it = localizationsFor(QStringLiteral("it"));
    // Each case is wrong in one value. The first has an unused number with progressive 1, already
    // taken; the second has the right progressive 2 with the number 7/2026 again. With both wrong,
    // the code could not tell which check had refused.
    const struct {
        const char *what;
        QString number;
        qint64 progressive;
        const char *code;
        QString text;
    } cases[] = {
        {"the progressive already used", QStringLiteral("8/2026"), after.nextProgressive - 1,
         "stale_progressive",
         QStringLiteral("Un'altra fattura è stata appena emessa: riapri questa finestra e riprova.")},
        {"the number already used this year", QStringLiteral("7/2026"), after.nextProgressive,
         "duplicate_number", QStringLiteral("Questo numero è già stato usato quest'anno.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceDraft again = draftFor(after, c.number, c.progressive);
        const QString code = failure(service->issueInvoice(
            QStringLiteral("A"), again, {QStringLiteral("a-2")}, std::nullopt, FatturaPa::buildXml(again)));
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(billingErrorText(*it, code), c.text);
    }
    // A refusal must change nothing: a-2 is still waiting and the progressive has not moved, so
    // the user can try again with the same item.
    EXPECT_EQ(ids(awaitTask(service->pendingItems())).join(','), "a-2");
    EXPECT_EQ(awaitTask(service->settings()).nextProgressive, after.nextProgressive);
    // These failures reached the backend and got an answer, and such refusals are not to be
    // written to the diagnostic log, unlike the lost connection tested at the end.
    EXPECT_TRUE(g_lines.filter(QStringLiteral("[Fatturazione]")).isEmpty());
}

TEST_F(BillingServiceTest, AnOfficeAccountIsForbidden)
{
    // A second client with its own sign-in, so the fixture's service remains the operator's and
    // can check the result at the end of this test.
    auto office = std::make_shared<BackendClient>(QUrl(QString::fromStdString(api().env().url)),
                                                  QString::fromStdString(api().env().publishableKey), store);
    office->setRequestTimeout(std::chrono::seconds(5));
    ASSERT_NO_FATAL_FAILURE(signIn(*office, officeEmail("A"), "office-pass-A", std::string("A")));
    BillingService asOffice(office);
    const InvoiceDraft draft = draftFor(issuer(), QStringLiteral("1"), 1);
    EXPECT_EQ(failure(asOffice.saveSettings(issuer())), "forbidden");
    // The XML is a mere placeholder and no item is named: the call is to be refused because of the
    // account, whatever it carries.
    EXPECT_EQ(
        failure(asOffice.issueInvoice(QStringLiteral("A"), draft, {}, std::nullopt, QStringLiteral("<x/>"))),
        "forbidden");
    const std::unique_ptr<AppLocalizations> it = localizationsFor(QStringLiteral("it"));
    EXPECT_EQ(billingErrorText(*it, QStringLiteral("forbidden")),
              changeErrorText(*it, QStringLiteral("forbidden")));
    // Asked as the operator, to make sure that the refused call left no invoice behind.
    EXPECT_TRUE(awaitTask(service->invoices(QStringLiteral("A"))).isEmpty());
}

TEST_F(BillingServiceTest, AnUnreachableBackendIsOfflineAndThePendingItemsEmpty)
{
    seed("billing_items", QJsonArray{QJsonObject{{"id", "a-1"}, {"company_code", "A"}}});
    QObject view;
    {
        // The item is read once while the backend answers. Without this, the empty list below
        // could just mean that there was nothing to read.
        const AsyncValue<QList<BillingItem>> reachable =
            awaitTask(settledValue(container, pendingBillingItemsProvider, QPointer<QObject>(&view)));
        ASSERT_TRUE(reachable.hasValue());
        EXPECT_EQ(ids(reachable.value()).join(','), "a-1");
    }
    // Drops the value held by the provider. Without it the next read could return the earlier list
    // and not notice the cut.
    container.invalidate(pendingBillingItemsProvider);
    // The count is far above the number of requests made here, so the connection stays cut until
    // the faults are deleted.
    api().injectFault(QJsonObject{{"path", "/rest/v1/*"}, {"drop", true}, {"count", 1000000}});
    const AsyncValue<QList<BillingItem>> cut =
        awaitTask(settledValue(container, pendingBillingItemsProvider, QPointer<QObject>(&view)));
    // The provider answers a lost connection with an empty list and not with an error, while the
    // service called directly fails with "offline".
    ASSERT_TRUE(cut.hasValue());
    EXPECT_TRUE(cut.value().isEmpty());

    // A cut connection, and a stand-in that is not running at all (nothing
    // listens on its address any more).
    BillingService stopped(std::make_shared<BackendClient>(QUrl(QStringLiteral("http://127.0.0.1:1")),
                                                           QString::fromStdString(api().env().publishableKey),
                                                           store));
    for (BillingService *unreachable : {service.get(), &stopped}) {
        // Cleared for each service, so the count below covers one failed call and not the lines
        // left by the provider or by the service before.
        g_lines.clear();
        EXPECT_EQ(failure(unreachable->settings()), "offline");
        const QStringList lines = g_lines.filter(QStringLiteral("[Fatturazione]"));
        ASSERT_EQ(lines.size(), 1) << g_lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith("[Fatturazione] server non raggiungibile: "))
            << lines.first().toStdString();
    }
    const std::unique_ptr<AppLocalizations> it = localizationsFor(QStringLiteral("it"));
    EXPECT_EQ(billingErrorText(*it, QStringLiteral("offline")), "Serve la connessione per la fatturazione.");
    // The fault would otherwise remain armed with most of its count unused and could cut requests
    // made after this test.
    api().del("/__control/faults");
}

} // namespace
