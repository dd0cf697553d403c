// The clients screen's view model and the WhatsApp composer's rules over the
// program's providers and a local database: the click-to-chat link, the
// message language and text, the search and its states, the card lines, the
// QR switch's write and the deletion of a client with everything it owns.
#include "features/office/presentation/screens/clients_view_model.h"
#include "features/office/presentation/widgets/whatsapp_composer.h"

#include "core/cloud/remote_paths.h"
#include "core/i18n/app_dates.h"
#include "core/utils/document_files.h"
#include "l10n/generated/app_localizations.h"
#include "office_dialogs_world.h"

#include <QFileInfo>

namespace {

// Checks of two kinds share this code. The first kind runs tables of inputs through free functions
// and static line builders, each row carrying its own expectation. The second kind drives a
// ClientsViewModel over the container of an OfficeDialogsWorld: clients go in through the
// repository, reach the view model asynchronously, and the results are read from its cards or
// straight from the database. Those tests first wait until the screen has loaded its clients, then
// act, then poll for the effect. The world is a fixture member, so it outlives the view models
// built inside the tests.
struct LinkCase {
    const char *label;
    QString phone;
    QString message;
    QString link;
};

TEST(WhatsAppLinkTest, EncodesTheDigitsAndTheMessageAsOneQueryComponent)
{
    // The phone shrinks to its digits: "+39 (02) 123-45.67" becomes 39021234567. In the message a
    // blank turns into "+", so a typed plus has to become %2B to stay distinguishable, and a line
    // break becomes %0A. Accented letters are escaped byte by byte in UTF-8, è giving %C3%A8. An
    // empty message leaves "?text" without an equals sign.
    const QList<LinkCase> cases{
        {"plain", QStringLiteral("3331234567"), QStringLiteral("Ciao"), QStringLiteral("https://wa.me/3331234567?text=Ciao")},
        {"separators and signs go", QStringLiteral("+39 (02) 123-45.67"), QStringLiteral("a"),
         QStringLiteral("https://wa.me/39021234567?text=a")},
        {"blanks, breaks and signs", QStringLiteral("1"), QStringLiteral("a b\nc&d?e#f+g"),
         QStringLiteral("https://wa.me/1?text=a+b%0Ac%26d%3Fe%23f%2Bg")},
        {"accented letters as UTF-8", QStringLiteral("1"), QStringLiteral("è già"),
         QStringLiteral("https://wa.me/1?text=%C3%A8+gi%C3%A0")},
        {"unreserved signs stay", QStringLiteral("1"), QStringLiteral("-._~"), QStringLiteral("https://wa.me/1?text=-._~")},
        {"an empty message leaves the key alone", QStringLiteral("1"), QString(), QStringLiteral("https://wa.me/1?text")},
        {"untrimmed", QStringLiteral("1"), QStringLiteral(" x "), QStringLiteral("https://wa.me/1?text=+x+")},
    };
    for (const LinkCase &c : cases) {
        EXPECT_EQ(whatsapp::chatLink(QStringLiteral("wa.me"), c.phone, c.message), c.link) << c.label;
        // The launcher gets the same text back.
        EXPECT_EQ(QUrl(c.link, QUrl::StrictMode).toString(QUrl::FullyEncoded), c.link) << c.label;
    }
}

TEST(WhatsAppLinkTest, APhoneCountsOnlyWithADigit)
{
    // One digit is enough, as "0" shows; there is no minimum length. Blanks and signs without a
    // digit count the same as no phone.
    const QList<std::pair<std::optional<QString>, bool>> cases{
        {std::nullopt, false},
        {QString(), false},
        {QStringLiteral("   "), false},
        {QStringLiteral("+ -"), false},
        {QStringLiteral("+39 (02) 123-45.67"), true},
        {QStringLiteral("0"), true},
    };
    for (const auto &[phone, expected] : cases) {
        EXPECT_EQ(whatsapp::hasPhone(phone), expected) << phone.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(WhatsAppMessageTest, TheClientsLanguageElseTheCompanysCountry)
{
    struct Case {
        std::optional<QString> language;
        std::optional<QString> country;
        AppLanguage expected;
    };
    // The region behind "_" or "-" is ignored, and so are case and outer blanks: " DE " gives
    // German although the country is FR. An unknown language such as "ja", or an empty one, falls
    // through to the country. With neither, Italian is the answer, while the country US gives
    // English.
    const QList<Case> cases{
        {QStringLiteral("pt_BR"), QStringLiteral("IT"), AppLanguage::portuguese},
        {QStringLiteral("pt-PT"), std::nullopt, AppLanguage::portuguese},
        {QStringLiteral(" DE "), QStringLiteral("FR"), AppLanguage::german},
        {QStringLiteral("ja"), QStringLiteral("DE"), AppLanguage::german},
        {QString(), QStringLiteral("ES"), AppLanguage::spanish},
        {std::nullopt, std::nullopt, AppLanguage::italian},
        {std::nullopt, QStringLiteral("US"), AppLanguage::english},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(whatsapp::messageLanguage(c.language, c.country).code(), AppLanguage(c.expected).code())
            << c.language.value_or(QStringLiteral("<none>")).toStdString() << " / "
            << c.country.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(WhatsAppMessageTest, TheGeneralReminderOrTheVisitInTheClientsLanguage)
{
    Client client;
    client.name = QStringLiteral("Bar Sport");
    client.noticeHours = 48;
    client.language = QStringLiteral("de");
    const std::unique_ptr<AppLocalizations> german = lookupAppLocalizations(QStringLiteral("de"));
    // Without a visit time the general text is used, and it carries the client's notice hours,
    // here 48. The client's "de" wins over the company country IT.
    EXPECT_EQ(whatsapp::reminderMessage(client, std::nullopt, QStringLiteral("IT")),
              german->whatsappDefaultMessage(QStringLiteral("Bar Sport"), 48));

    const QDateTime at(QDate(2026, 3, 5), QTime(14, 30));
    // The date format depends on the language and the country together, so this must be the same
    // pair that reminderMessage works with: the client's "de" and the company's "IT".
    const AppDates dates = AppDates::forDocument(QStringLiteral("de"), QStringLiteral("IT"));
    const QString visit = whatsapp::reminderMessage(client, at, QStringLiteral("IT"));
    EXPECT_EQ(visit, german->whatsappInterventionMessage(QStringLiteral("Bar Sport"), dates.date(at), dates.time(at)));
    // The expectation above is built with AppDates itself, so this line pins the digits
    // independently: 5 March 2026 reads day, month, year with dots. Both a two-digit and a
    // four-digit year are accepted.
    EXPECT_TRUE(visit.contains(QStringLiteral("05.03.26")) || visit.contains(QStringLiteral("05.03.2026")))
        << visit.toStdString();
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own world and
// no clients.
class ClientsViewModelTest : public ::testing::Test {
protected:
    // Blocks until the repository has stored the client and returns its id. Fields left out of the
    // request keep the request's defaults.
    qint64 add(const QString &name, ClientRepository::CreateRequest request = {})
    {
        return awaitTask(world.container->read(clientRepositoryProvider)
                             ->create(OfficeDialogsWorld::kCompany, name, std::nullopt, std::move(request)));
    }
    // Keeps the event loop running while it polls, which the asynchronous reads and writes need in
    // order to finish. It returns false after 5 seconds, so callers wrap it in an ASSERT.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }
    // Keeps the order of the cards, so comparing the result with a list checks the sorting as well
    // as the selection.
    QStringList namesOf(const ClientsViewModel &screen)
    {
        QStringList names;
        for (const QVariant &card : screen.cards()->list()) {
            names.append(card.toMap().value(QStringLiteral("name")).toString());
        }
        return names;
    }

    OfficeDialogsWorld world;
};

TEST_F(ClientsViewModelTest, TheSearchMatchesNameCityOrProvinceAndTheStatesFollow)
{
    ClientsViewModel screen(*world.container, world.localizer);
    ASSERT_TRUE(waitFor([&] { return screen.listState() == QStringLiteral("empty"); }));
    screen.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(screen.listState(), QStringLiteral("empty")) << "clientsEmpty whatever the search";

    add(QStringLiteral("Bar Sport"), {.city = QStringLiteral("Milano")});
    add(QStringLiteral("Hotel Duomo"), {.province = QStringLiteral("MI")});
    add(QStringLiteral("Osteria del Mirto"));
    add(QStringLiteral("Pizzeria Roma"), {.city = QStringLiteral("Roma"), .province = QStringLiteral("RM")});
    // The earlier "zzz" is still set and would filter out the four new clients, so the wait below
    // would time out without this reset.
    screen.setQuery(QString());
    ASSERT_TRUE(waitFor([&] { return screen.cards()->list().size() == 4; }));
    screen.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(screen.listState(), QStringLiteral("noMatch"));
    EXPECT_EQ(screen.noMatchText(), world.localizer.catalogue().clientsNoMatch(QStringLiteral("zzz")));

    // The query is trimmed and compared without regard to case. " MI " finds Bar Sport by its city
    // Milano, Hotel Duomo by its province MI and Osteria del Mirto by its name; "rm" finds only
    // the province RM. A query of blanks filters nothing. The names come back in alphabetical
    // order.
    const QList<std::pair<QString, QStringList>> searches{
        {QStringLiteral(" MI "), {QStringLiteral("Bar Sport"), QStringLiteral("Hotel Duomo"), QStringLiteral("Osteria del Mirto")}},
        {QStringLiteral("rm"), {QStringLiteral("Pizzeria Roma")}},
        {QStringLiteral("   "), {QStringLiteral("Bar Sport"), QStringLiteral("Hotel Duomo"), QStringLiteral("Osteria del Mirto"), QStringLiteral("Pizzeria Roma")}},
    };
    for (const auto &[query, names] : searches) {
        // No wait follows: the clients are already loaded, and the new query must show in the
        // state and the cards at once.
        screen.setQuery(query);
        EXPECT_EQ(screen.listState(), QStringLiteral("list")) << query.toStdString();
        EXPECT_EQ(namesOf(screen), names) << query.toStdString();
    }
    screen.setQuery(QStringLiteral(" Napoli "));
    EXPECT_EQ(screen.listState(), QStringLiteral("noMatch"));
    EXPECT_EQ(screen.noMatchText(), world.localizer.catalogue().clientsNoMatch(QStringLiteral(" Napoli ")))
        << "quoted as typed, blanks included";
}

TEST(ClientsCardLinesTest, AddressContactGpsAndFooter)
{
    const std::unique_ptr<AppLocalizations> texts = lookupAppLocalizations(QStringLiteral("it"));
    struct Case {
        const char *label;
        Client client;
        QString address;
        QString contact;
        QString gps;
        QString footer;
    };
    // Gives each row the same name and 24 notice hours before its own change is applied, so the
    // footers start alike and the rows differ only in the fields under test.
    const auto clientWith = [](auto change) {
        Client client;
        client.name = QStringLiteral("X");
        client.noticeHours = 24;
        change(client);
        return client;
    };
    // The footer opens with the notice hours; the client's phone follows, or the text for a
    // missing number.
    const QString notice = texts->clientsWhatsappNotice(24) + QStringLiteral(" · ");
    const QList<Case> cases{
        {"everything", clientWith([](Client &c) {
             c.address = QStringLiteral("Via Roma 1");
             c.city = QStringLiteral("Milano");
             c.province = QStringLiteral("MI");
             c.contactName = QStringLiteral("Anna");
             c.contactPhone = QStringLiteral("333 1");
             // Coordinates are written with five decimals and a decimal point: 41.9 and 12.5 read
             // "41.90000, 12.50000".
             c.latitude = 41.9;
             c.longitude = 12.5;
             // The client's own phone belongs to the footer, while contactPhone appears in the
             // contact line; the two differ here so that a mix-up shows.
             c.phone = QStringLiteral("02 123");
         }),
         QStringLiteral("Via Roma 1 · Milano MI"), texts->interventionContact(QStringLiteral("Anna")) + QStringLiteral(" · 333 1"),
         texts->clientsGps(QStringLiteral("41.90000, 12.50000")), notice + QStringLiteral("02 123")},
        {"province alone, contact phone alone, latitude alone", clientWith([](Client &c) {
             // Missing parts leave no stray separator: a province alone is the whole address line.
             // A contact phone without a name gets "-" in the name's place, and a latitude without
             // a longitude gives no GPS line at all.
             c.province = QStringLiteral("TO");
             c.contactPhone = QStringLiteral("347 9");
             c.latitude = 45.0;
         }),
         QStringLiteral("TO"), texts->interventionContact(QStringLiteral("-")) + QStringLiteral(" · 347 9"), QString(),
         notice + texts->clientsNoNumber()},
        {"nothing but the name", clientWith([](Client &c) { c.address = QString(); }), QString(), QString(), QString(),
         notice + texts->clientsNoNumber()},
        {"contact name alone, negative coordinates", clientWith([](Client &c) {
             c.contactName = QStringLiteral("Bo");
             // The sign is kept and the decimals are padded: -33.8688 becomes -33.86880.
             c.latitude = -33.8688;
             c.longitude = 151.2093;
         }),
         QString(), texts->interventionContact(QStringLiteral("Bo")), texts->clientsGps(QStringLiteral("-33.86880, 151.20930")),
         notice + texts->clientsNoNumber()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClientsViewModel::addressLine(c.client), c.address) << c.label;
        EXPECT_EQ(ClientsViewModel::contactLine(*texts, c.client), c.contact) << c.label;
        EXPECT_EQ(ClientsViewModel::gpsLine(*texts, c.client), c.gps) << c.label;
        EXPECT_EQ(ClientsViewModel::footerLine(*texts, c.client), c.footer) << c.label;
    }
}

TEST_F(ClientsViewModelTest, TheQrSwitchWritesEveryFieldAndKeepsThePortalLogin)
{
    // Fills fields that have nothing to do with the QR switch, the login among them. If the
    // switch's write dropped one of them, the comparison with the earlier record would show it.
    const qint64 id = add(QStringLiteral("Bar Sport"), {.address = QStringLiteral("Via Roma 1"),
                                                        .phone = QStringLiteral("02 123"),
                                                        .loginEmail = QStringLiteral("bar@example.com"),
                                                        .loginPassword = QStringLiteral("segreto-1"),
                                                        .latitude = 45.1,
                                                        .noticeHours = 36});
    // A copy taken before the switch is turned; the comparisons below need the old values after
    // the row has changed.
    const Client before = *world.client(id);
    ClientsViewModel screen(*world.container, world.localizer);
    ASSERT_TRUE(waitFor([&] { return screen.listState() == QStringLiteral("list"); }));
    screen.setQrRequired(id, true);
    // The call returns before the write is done, so the database is polled until the flag is
    // stored.
    ASSERT_TRUE(waitFor([&] { return world.client(id)->qrCodeRequired; }));
    const Client after = *world.client(id);
    EXPECT_EQ(after.loginEmail, before.loginEmail);
    EXPECT_EQ(after.loginPassword, before.loginPassword);
    EXPECT_EQ(after.address, before.address);
    EXPECT_EQ(after.phone, before.phone);
    EXPECT_EQ(after.latitude, before.latitude);
    // Compared with the literal 36 rather than with the earlier record, so it also proves that
    // creation stored the requested hours.
    EXPECT_EQ(after.noticeHours, 36);
    // The stored change must also travel back to the card. While the list is empty, value(0) gives
    // an invalid QVariant that reads as false, so the poll simply goes on.
    ASSERT_TRUE(waitFor([&] {
        return screen.cards()->list().value(0).toMap().value(QStringLiteral("qrRequired")).toBool();
    }));
}

TEST_F(ClientsViewModelTest, DeletingAClientTakesItsStationsDocumentsAndTheirFilesAlong)
{
    const qint64 id = add(QStringLiteral("Bar Sport"));
    // The control client: its document, queued upload and cached file must survive the deletion of
    // the first one.
    const qint64 other = add(QStringLiteral("Hotel Duomo"));
    world.addArticle(QStringLiteral("RAT"), QStringLiteral("Esca"), TechnicianActivityType::derattizzazione);
    // Creates three stations, numbers 1 to 3 with prefix E, for the client that will be deleted.
    // The callback supplies the label, here simply the code.
    awaitTask(world.container->read(clientContractStationRepositoryProvider)
                  ->generateRange(OfficeDialogsWorld::kCompany, id, QStringLiteral("RAT"), QStringLiteral("E"), 1, 3,
                                  [](const QString &code) { return code; }));
    ASSERT_EQ(world.stations(id).size(), 3);

    const std::shared_ptr<AppDatabase> database = world.database();
    QStringList cachedCopies;
    // Two documents belong to the client to delete and one to the other client. Each gets a
    // document row, a queued upload and a cached file, so the deletion can be checked in all three
    // places.
    for (const auto &[clientId, name] : {std::pair{id, QStringLiteral("a.pdf")}, std::pair{id, QStringLiteral("b.pdf")},
                                         std::pair{other, QStringLiteral("c.pdf")}}) {
        const QString remote = clientDocumentRemotePath(OfficeDialogsWorld::kCompany, clientId, name);
        ClientDocumentsCompanion document;
        document.companyCode = OfficeDialogsWorld::kCompany;
        document.clientId = clientId;
        document.title = name;
        document.fileName = name;
        // The remote path ties the three together: the document row and the upload store it, and
        // the cache path is computed from it.
        document.remoteStoragePath = remote;
        document.fileType = QStringLiteral("pdf");
        awaitTask(database->insert(document));
        PendingUploadsCompanion upload;
        upload.companyCode = OfficeDialogsWorld::kCompany;
        upload.bucketId = bucket::clientDocuments;
        upload.remotePath = remote;
        upload.localFilePath = QStringLiteral("/nonexistent/") + name;
        upload.contentType = QStringLiteral("application/pdf");
        awaitTask(database->insert(upload));
        const QString cached =
            documentLocalCachePath(QString::fromLatin1(kClientDocumentsCacheFolder), QStringLiteral("pdf"), remote);
        // QFile::open does not create missing folders, so the cache folder has to exist first.
        QDir().mkpath(QFileInfo(cached).absolutePath());
        QFile file(cached);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF");
        file.close();
        cachedCopies.append(cached);
    }

    ClientsViewModel screen(*world.container, world.localizer);
    ASSERT_TRUE(waitFor([&] { return screen.cards()->list().size() == 2; }));
    // Asked for while the client still exists, because the text quotes its name.
    EXPECT_EQ(screen.deleteBody(id), world.localizer.catalogue().clientsDeleteBody(QStringLiteral("Bar Sport")));
    screen.deleteClient(id);
    const ClientDocumentsTable documents;
    const PendingUploadsTable queue;
    // The row and the cached files need not disappear at the same moment, so the wait covers them
    // all. Indexes 0 and 1 are a.pdf and b.pdf, in the order of the loop above.
    ASSERT_TRUE(waitFor([&] {
        return !world.client(id) && !QFileInfo::exists(cachedCopies[0]) && !QFileInfo::exists(cachedCopies[1]);
    }));
    // Lets pending events run a little longer, so that a removal reaching too far would show in
    // the checks that follow.
    QTest::qWait(50);
    EXPECT_TRUE(world.stations(id).isEmpty());
    const QList<ClientDocument> left = awaitTask(database->select(documents).get());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].clientId, other);
    // The queue holds uploads and deletions in one table. Without the direction, the two deletions
    // queued for a.pdf and b.pdf would be counted along with the upload of c.pdf.
    const SqlExpr documentUploads = queue.bucketId.equals(bucket::clientDocuments) &&
                                    queue.direction.equals(PendingUploadDirection::upload);
    const QList<PendingUpload> queued = awaitTask(database->select(queue).where(documentUploads).get());
    ASSERT_EQ(queued.size(), 1) << "only the other client's upload stays queued";
    EXPECT_TRUE(queued[0].remotePath.contains(QStringLiteral("c.pdf")));
    // The deleted documents' objects: their deletions wait for the file store.
    const QList<PendingUpload> deletions = awaitTask(
        database->select(queue).where(queue.direction.equals(PendingUploadDirection::deletion)).get());
    // One for each document of the deleted client; the document of the other client adds none.
    EXPECT_EQ(deletions.size(), 2);
    EXPECT_TRUE(QFileInfo::exists(cachedCopies[2]));
    ASSERT_TRUE(waitFor([&] { return namesOf(screen) == QStringList{QStringLiteral("Hotel Duomo")}; }));
}

} // namespace
