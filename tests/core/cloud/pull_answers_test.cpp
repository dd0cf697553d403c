// What the pull makes of the backend's answers, with a small server in place
// of the backend: wire date-times become one instant whatever the column, the
// table or the device (also in the hour the clocks repeat and in the hour
// they skip), and a row holding a value too deep or too large for the JSON
// reader is passed over with its line while the rest of the answer arrives.
#include "core/cloud/cloud_sync_service.h"
#include "core/cloud/json_answer.h"
#include "core/database/app_database.h"

#include "support/await_task.h"
#include "support/fake_credential_store.h"
#include "support/scoped_time_zone.h"
#include "support/test_http_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <map>

namespace {

// Every table answers the rows given for it, every other one an empty list;
// a procedure answers what is given under "rpc/<name>", else an empty list.
class FakeBackend {
public:
    // With compressed set, the answers go out gzip-compressed, as the
    // backend sends JSON to a client that accepts it.
    explicit FakeBackend(std::map<std::string, std::string> tables, bool compressed = false)
        : m_tables(std::move(tables))
    {
        // A content type the server does not compress: inflating 20 MB
        // in the test's network layer would only slow it down.
        const char *const type = compressed ? "application/json" : "application/vnd.pgrst.array+json";
        m_server.on(
            "GET", R"(/rest/v1/(\w+))", [this, type](const httplib::Request &req, httplib::Response &res) {
                const auto found = m_tables.find(req.matches[1].str());
                const bool firstPage = !req.has_param("offset") || req.get_param_value("offset") == "0";
                res.set_content(found != m_tables.end() && firstPage ? found->second : "[]", type);
            });
        m_server.on("POST", R"(/rest/v1/rpc/(\w+))",
                    [this, type](const httplib::Request &req, httplib::Response &res) {
                        const auto found = m_tables.find("rpc/" + req.matches[1].str());
                        res.set_content(found != m_tables.end() ? found->second : "[]", type);
                    });
        m_server.start();
    }

    QUrl url() const { return m_server.url(); }

private:
    const std::map<std::string, std::string> m_tables;
    TestHttpServer m_server;
};

// One installation: its own database and sync service over the backend.
struct Device {
    explicit Device(const FakeBackend &backend)
    {
        database = std::make_shared<AppDatabase>(dir.filePath(QStringLiteral("vantoro.sqlite")));
        client = std::make_shared<BackendClient>(backend.url(), QStringLiteral("key"), store);
        service = CloudSyncService::create(client, database);
    }
    ~Device() { database->close(); }

    QTemporaryDir dir;
    FakeCredentialStore store;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<CloudSyncService> service;
};

// The lines printed while it lives.
class PrintedLines {
public:
    PrintedLines() : m_previous(qInstallMessageHandler(&PrintedLines::collect)) {}
    ~PrintedLines() { qInstallMessageHandler(m_previous); }

    static QStringList taken()
    {
        QMutexLocker lock(&s_mutex);
        return std::exchange(s_lines, {});
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(text);
    }

    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

std::string compact(const QJsonArray &rows)
{
    return QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
}

qint64 utc(int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, second), Qt::UTC).toSecsSinceEpoch();
}

TEST(PullAnswersTest, AWireTimeIsOneInstantInEveryColumnTableAndDevice)
{
    struct Case {
        const char *text;
        qint64 instant;
    };
    struct Zone {
        const char *name;
        QList<Case> cases;
    };
    // Warsaw: the clocks go back from 03:00 to 02:00 on 26 October (at 01:00Z)
    // and jump from 02:00 to 03:00 on 30 March (at 01:00Z); Bucharest does
    // the same an hour later on its own clock.
    const Zone zones[] = {
        {"Europe/Warsaw",
         {
             {"2025-06-15T10:00:00", utc(6, 15, 8, 0)},
             // The repeated hour: the first of its two instants.
             {"2025-10-26T02:00:00", utc(10, 26, 0, 0)},
             {"2025-10-26T02:30:00.000", utc(10, 26, 0, 30)},
             {"2025-10-26T02:59:59.900", utc(10, 26, 0, 59, 59)},
             {"2025-10-26T03:00:00", utc(10, 26, 2, 0)},
             // An offset still names its own instant.
             {"2025-10-26T02:30:00+01:00", utc(10, 26, 1, 30)},
             {"2025-10-26T01:30:00Z", utc(10, 26, 1, 30)},
             // The skipped hour (a Bucharest device's 02:30): the first minute after it.
             {"2025-03-30T02:30:00", utc(3, 30, 1, 0)},
             {"2025-03-30T02:00:00", utc(3, 30, 1, 0)},
             {"2025-03-30T01:59:59", utc(3, 30, 0, 59, 59)},
         }},
        {"Europe/Bucharest",
         {
             {"2025-06-15T10:00:00", utc(6, 15, 7, 0)},
             {"2025-03-30T02:30:00", utc(3, 30, 0, 30)},
             {"2025-10-26T03:00:00", utc(10, 26, 0, 0)},
             {"2025-10-26T03:30:00", utc(10, 26, 0, 30)},
             {"2025-10-26T04:00:00", utc(10, 26, 2, 0)},
             {"2025-03-30T03:30:00", utc(3, 30, 1, 0)},
         }},
    };
    for (const Zone &zone : zones) {
        SCOPED_TRACE(zone.name);
        const ScopedTimeZone local(zone.name);
        QJsonArray vehicles;
        QJsonArray clients;
        QJsonArray tickets;
        for (qsizetype i = 0; i < zone.cases.size(); ++i) {
            const QString text = QString::fromLatin1(zone.cases.at(i).text);
            vehicles.append(QJsonObject{{"id", 100 + i}, {"company_code", "ACME"}, {"plate", QString::number(i)},
                                        {"insurance_expires_at", text}, {"inspection_expires_at", text},
                                        {"road_tax_expires_at", text}, {"maintenance_expires_at", text},
                                        {"created_at", text}, {"updated_at", text}});
            clients.append(QJsonObject{{"id", 200 + i}, {"company_code", "ACME"}, {"name", text}, {"created_at", text}});
            tickets.append(QJsonObject{{"id", 300 + i}, {"company_code", "ACME"}, {"client_id", 200 + i},
                                       {"title", "t"}, {"description", "d"}, {"status", "open"},
                                       {"created_at", text}});
        }
        const FakeBackend backend(
            {{"company_vehicles", compact(vehicles)}, {"clients", compact(clients)}, {"tickets", compact(tickets)}});
        Device first(backend);
        Device second(backend);
        for (Device *device : {&first, &second}) {
            awaitTask(device->service->fullInitialSync(device->database, QStringLiteral("ACME")));
            const auto storedVehicles = awaitTask(device->database->select(device->database->companyVehicles()).get());
            const auto clientsTable = device->database->clients();
            const auto storedClients = awaitTask(
                device->database->select(clientsTable).where(clientsTable.companyCode.equals(QStringLiteral("ACME"))).get());
            const auto storedTickets = awaitTask(device->database->select(device->database->tickets()).get());
            ASSERT_EQ(storedVehicles.size(), zone.cases.size());
            ASSERT_EQ(storedClients.size(), zone.cases.size());
            ASSERT_EQ(storedTickets.size(), zone.cases.size());
            for (const CompanyVehicle &vehicle : storedVehicles) {
                const Case &c = zone.cases.at(vehicle.id - 100);
                SCOPED_TRACE(c.text);
                for (const std::optional<QDateTime> &column :
                     {std::optional(vehicle.createdAt), std::optional(vehicle.updatedAt), vehicle.insuranceExpiresAt,
                      vehicle.inspectionExpiresAt, vehicle.roadTaxExpiresAt, vehicle.maintenanceExpiresAt}) {
                    ASSERT_TRUE(column.has_value());
                    EXPECT_EQ(column->toSecsSinceEpoch(), c.instant);
                }
            }
            for (const Client &client : storedClients) {
                EXPECT_EQ(client.createdAt.toSecsSinceEpoch(), zone.cases.at(client.id - 200).instant) << client.name.toStdString();
            }
            for (const Ticket &ticket : storedTickets) {
                EXPECT_EQ(ticket.createdAt.toSecsSinceEpoch(), zone.cases.at(ticket.id - 300).instant)
                    << zone.cases.at(ticket.id - 300).text;
            }
        }
    }
}

// A list [[[...]]] nested depth levels deep.
std::string nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string companyRow(int id, const std::string &code, const std::string &name, const std::string &demoRows)
{
    return R"({"id":)" + std::to_string(id) + R"(,"company_code":")" + code + R"(","company_name":")" + name +
           R"(","activated_at":"2025-01-10T08:00:00","demo_rows":)" + demoRows + "}";
}

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(PullAnswersTest, ARowTooDeepForTheReaderIsPassedOverAndTheRestOfTheAnswerArrives)
{
    // Letters that do not compress well, as real text would not: a
    // transfer may be compressed, and the network layer refuses to inflate
    // what looks like a compression bomb.
    std::string twentyMegabytes(20 * 1024 * 1024, ' ');
    quint32 seed = 1;
    for (char &c : twentyMegabytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char('a' + (seed >> 24) % 26);
    }
    const std::string companies = "[" + companyRow(1, "DEEP", "Profonda", nested(1023)) + ",\n " +
                                  companyRow(2, "DEEPER", "Troppo profonda", nested(100000)) + "," +
                                  companyRow(3, "LARGE", twentyMegabytes, R"({"a":"\"]}[\\"})") + "," +
                                  companyRow(4, "PLAIN", "Semplice", "null") + "]";
    const std::string clients = R"([{"id":11,"company_code":"ACME","name":"Prima","created_at":"2025-01-10T08:00:00"},
        {"id":12,"company_code":"ACME","name":"Profonda","notes":)" + nested(100000) +
                                R"(,"created_at":"2025-01-10T08:00:00"},
        {"id":13,"company_code":"ACME","name":"Ultima","created_at":"2025-01-10T08:00:00"}])";
    const FakeBackend backend({{"company_licenses", companies}, {"clients", clients}});
    Device device(backend);
    const long peakBefore = peakResidentKilobytes();
    const PrintedLines printed;

    awaitTask(device.service->syncCompaniesFromCloud(device.database));
    const auto licenses = awaitTask(device.database->select(device.database->companyLicenses()).get());
    QMap<QString, CompanyLicense> byCode;
    for (const CompanyLicense &license : licenses) {
        if (license.companyCode != QStringLiteral("DEMO")) {
            byCode.insert(license.companyCode, license);
        }
    }
    EXPECT_EQ(byCode.keys(), (QStringList{"DEEP", "LARGE", "PLAIN"}));
    EXPECT_EQ(byCode.value("DEEP").demoRows, QString::fromStdString(nested(1023)));
    EXPECT_EQ(byCode.value("LARGE").companyName.size(), qsizetype(twentyMegabytes.size()));
    EXPECT_EQ(byCode.value("LARGE").demoRows, QStringLiteral(R"({"a":"\"]}[\\"})"));
    EXPECT_EQ(byCode.value("PLAIN").demoRows, std::nullopt);

    awaitTask(device.service->fullInitialSync(device.database, QStringLiteral("ACME")));
    QList<qint64> clientIds;
    const auto clientsTable = device.database->clients();
    for (const Client &client :
         awaitTask(device.database->select(clientsTable).where(clientsTable.companyCode.equals(QStringLiteral("ACME"))).get())) {
        clientIds.append(client.id);
    }
    std::sort(clientIds.begin(), clientIds.end());
    EXPECT_EQ(clientIds, (QList<qint64>{11, 13}));

    const QStringList lines = PrintedLines::taken();
    const auto passedOver = [&](const QString &table, const QString &id) {
        const QString start = QStringLiteral("[CloudSync] ✗ PULL \"%1\": riga id=%2 scartata, le altre righe proseguono: "
                                             "valore JSON non leggibile (riga ")
                                  .arg(table, id);
        return std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.startsWith(start); });
    };
    // Once by the companies sync, once by the company row pull (the server
    // here answers every row to both).
    EXPECT_EQ(passedOver("company_licenses", "2"), 2) << lines.join('\n').left(4000).toStdString();
    EXPECT_EQ(passedOver("clients", "12"), 1);
    EXPECT_TRUE(lines.contains("[CloudSync]   \"clients\" per company_code=ACME → 3 riga/e."));
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains("is no JSON")) << line.left(300).toStdString();
    }
    // The 20 MB row is held a few times over while it is read and written;
    // nothing grows with the depth of the others.
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 400 * 1024);
}

// The company row that a select does not show comes from the procedure,
// whose answer is read row by row like a table's.
TEST(PullAnswersTest, TheCompanyRowProcedureAnswerPassesOverARowTooDeepForTheReader)
{
    struct Case {
        const char *name;
        std::string answer;
        std::optional<QString> demoRows; // none: no company row stored
    };
    const std::vector<Case> cases = {
        {"1,023 levels", "[" + companyRow(1, "ACME", "Acme", nested(1023)) + "]",
         QString::fromStdString(nested(1023))},
        {"100,000 levels", "[" + companyRow(1, "ACME", "Acme", nested(100000)) + "]", std::nullopt},
        {"a readable row after an unreadable one",
         "[" + companyRow(2, "ACME", "Acme", nested(100000)) + "," + companyRow(1, "ACME", "Acme", "[1]") +
             "]",
         QStringLiteral("[1]")},
    };
    const std::string clients =
        R"([{"id":11,"company_code":"ACME","name":"Prima","created_at":"2025-01-10T08:00:00"}])";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FakeBackend backend({{"rpc/current_company_license", c.answer}, {"clients", clients}});
        Device device(backend);
        const PrintedLines printed;
        awaitTask(device.service->fullInitialSync(device.database, QStringLiteral("ACME")));

        const auto licenses = device.database->companyLicenses();
        const auto stored = awaitTask(device.database->select(licenses)
                                          .where(licenses.companyCode.equals(QStringLiteral("ACME")))
                                          .getSingleOrNull());
        ASSERT_EQ(stored.has_value(), c.demoRows.has_value());
        if (stored) {
            EXPECT_EQ(stored->demoRows, c.demoRows);
        }
        const auto clientsTable = device.database->clients();
        EXPECT_EQ(
            awaitTask(device.database->select(clientsTable).where(clientsTable.id.equals(11)).get()).size(),
            1);
        const QStringList lines = PrintedLines::taken();
        EXPECT_TRUE(lines.contains("[CloudSync] ✓ PULL \"company_licenses\" completato."))
            << lines.join('\n').left(3000).toStdString();
        for (const QString &line : lines) {
            EXPECT_FALSE(line.contains("is no JSON")) << line.left(300).toStdString();
        }
    }
}

// The network layer refuses by default to inflate an answer that grows past
// 10 MB at a high ratio; an answer the program reads anyway (a row holding
// a long run of one letter) is inflated, and memory stays within bounds.
TEST(PullAnswersTest, AHighlyCompressibleAnswerOverTenMegabytesArrives)
{
    const std::string twentyMegabytes(20 * 1024 * 1024, 'a');
    const FakeBackend backend(
        {{"company_licenses", "[" + companyRow(1, "ACME", twentyMegabytes, "null") + "]"}}, true);
    Device device(backend);
    const long peakBefore = peakResidentKilobytes();
    const PrintedLines printed;
    awaitTask(device.service->refreshLicense(device.database, QStringLiteral("ACME")));

    const auto licenses = device.database->companyLicenses();
    const auto stored = awaitTask(device.database->select(licenses)
                                      .where(licenses.companyCode.equals(QStringLiteral("ACME")))
                                      .getSingleOrNull());
    ASSERT_TRUE(stored.has_value()) << PrintedLines::taken().join('\n').left(3000).toStdString();
    EXPECT_EQ(stored->companyName.size(), qsizetype(twentyMegabytes.size()));
    EXPECT_LT(peakResidentKilobytes() - peakBefore, 400 * 1024);
}

TEST(PullAnswersTest, AListAnswerIsCutIntoItsRowsWhateverTheyHoldAndABrokenListIsNoJson)
{
    struct Case {
        const char *body;
        std::optional<const char *> rows; // none: no JSON
        QList<qsizetype> unreadable = {};
    };
    const std::string deep = "[" + nested(1030) + ", {\"id\": 8, \"x\": " + nested(1030) + "}, 3]";
    const Case cases[] = {
        {"[]", "[]"},
        {" \n[ ] \n", "[]"},
        {R"([{"id":1,"t":"a]b}c,d\"e"} , 2,"s\\",null,true,[1,[2]]])",
         R"([{"id":1,"t":"a]b}c,d\"e"},2,"s\\",null,true,[1,[2]]])"},
        {deep.c_str(), "[3]", {0, 1}},
        {R"([{"id":1},{"id": 2,"bad":tru},{"id":3}])", R"([{"id":1},{"id":3}])", {1}},
        {R"({"id":1})", R"({"id":1})"},
        {"[{\"id\":1}", std::nullopt},
        {"[{\"id\":1}] x", std::nullopt},
        {"[{\"id\":\"1}]", std::nullopt},
        {"[1,]", std::nullopt},
        {"[1 2]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.body).substr(0, 80));
        const std::optional<JsonAnswer> answer = decodeJsonAnswer(QByteArray(c.body));
        ASSERT_EQ(answer.has_value(), c.rows.has_value());
        if (!answer) {
            continue;
        }
        const QJsonValue value = answer->value;
        const QByteArray text = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        EXPECT_EQ(text, QByteArray(*c.rows));
        QList<qsizetype> positions;
        for (const UnreadableRow &row : answer->unreadable) {
            positions.append(row.position);
            EXPECT_FALSE(row.reason.isEmpty());
        }
        EXPECT_EQ(positions, c.unreadable);
    }
    // The id of an unreadable row is read from its text.
    const std::optional<JsonAnswer> answer = decodeJsonAnswer(QByteArray::fromStdString(deep));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->unreadable.at(0).id, std::nullopt);
    EXPECT_EQ(answer->unreadable.at(1).id, 8);
}

} // namespace

// The client-documents pull removes the local documents the cloud no longer
// gives, so it may do so only when it has read the id of every row the cloud
// gave: a row passed over without a readable id could be one of them.
TEST(PullAnswersTest, DocumentsAreRemovedForNotComingOnlyWhenEveryRowsIdWasRead)
{
    const std::string readable = R"({"id":21,"company_code":"ACME","client_id":5,"title":"Contratto",
        "file_name":"c.pdf","remote_storage_path":"ACME/c.pdf","file_type":"pdf","visible_to_technician":false,
        "is_read_by_client":false,"uploaded_at":"2025-01-10T08:00:00"})";
    struct Case {
        const char *name;
        std::string answer;
        QList<qint64> kept;
    };
    const std::vector<Case> cases = {
        {"every id read", "[" + readable + "]", {21}},
        {"a row without a readable id", "[" + readable + R"(,{"company_code":"ACME","title":)" + nested(100000) + "}]",
         {21, 22, 23}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FakeBackend backend({{"client_documents", c.answer}});
        Device device(backend);
        for (const qint64 id : {22, 23}) {
            awaitTask(device.database->insert(ClientDocumentsCompanion::insert(
                QStringLiteral("ACME"), 5, QStringLiteral("Vecchio"), QStringLiteral("v.pdf"),
                QStringLiteral("ACME/v%1.pdf").arg(id), QStringLiteral("pdf"), {.id = id})));
        }
        awaitTask(device.service->fullInitialSync(device.database, QStringLiteral("ACME")));
        QList<qint64> ids;
        for (const ClientDocument &document :
             awaitTask(device.database->select(device.database->clientDocuments()).get())) {
            ids.append(document.id);
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.kept);
    }
}
