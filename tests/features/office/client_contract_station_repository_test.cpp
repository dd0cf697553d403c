// ClientContractStationRepositoryImpl: generated ranges (codes, what already
// exists, bounds, the article that decides the activity), the order of a
// client's stations, and the reset of a station's QR code.
#include "features/office/data/repositories/client_contract_station_repository_impl.h"
#include "office_repository_fixture.h"

#include <stdexcept>

using namespace office_testing;

namespace {

// The ordering test uses the next number, kClient + 1, as another client whose stations must stay
// out of the result.
const qint64 kClient = 7001;

// Repository under test with four articles, three of different activities and one without. The
// tests steer the activity of a range through the article code, because generateRange is given no
// activity.
class ContractStationTest : public OfficeRepositoryTest {
protected:
    void SetUp() override
    {
        addArticle("ESCA", TechnicianActivityType::derattizzazione);
        addArticle("TRAP", TechnicianActivityType::monitoraggio);
        addArticle("SPRAY", TechnicianActivityType::adulticida);
        addArticle("FREE", std::nullopt);
    }

    // An empty activity is stored as such, which gives the article from which no stations can be
    // generated.
    void addArticle(const QString &code, std::optional<TechnicianActivityType> activity)
    {
        ArticleCatalogItemsCompanion::InsertOptions options;
        options.companyCode = kCompany;
        options.targetActivityType = activity;
        awaitTask(database->insert(
            ArticleCatalogItemsCompanion::insert(code, code + QStringLiteral(" name"), options)));
    }
    // Writes the row directly, without the repository, to set up stations that exist before a
    // range is generated. The code doubles as the label and no article code is set, so these rows
    // can be told from generated ones.
    void addStation(TechnicianActivityType activity, const QString &code)
    {
        ClientContractStationsCompanion::InsertOptions options;
        options.companyCode = kCompany;
        awaitTask(database->insert(
            ClientContractStationsCompanion::insert(kClient, activity, code, code, options)));
    }
    // Both ends of the range are included. The callback turns a finished code into its label, so
    // T01 is labelled "Postazione T01".
    void generate(const QString &article, int first, int last, const QString &prefix = QStringLiteral("T"))
    {
        awaitTask(
            stations->generateRange(kCompany, kClient, article, prefix, first, last, [](const QString &code) {
                return QStringLiteral("Postazione ") + code;
            }));
    }
    // The codes are sorted as text, not by number, which puts T100 before T99. Rows are filtered
    // by activity but not by client.
    QStringList codes(TechnicianActivityType activity)
    {
        QStringList result;
        for (const ClientContractStation &station : rows<ClientContractStationsTable>()) {
            if (station.activityType == activity) {
                result.append(station.stationCode);
            }
        }
        result.sort();
        return result;
    }

    std::shared_ptr<ClientContractStationRepositoryImpl> stations =
        std::make_shared<ClientContractStationRepositoryImpl>(database, cloud);
};

} // namespace

TEST_F(ContractStationTest, StationCodesArePaddedToTwoDigits)
{
    // Two digits are a minimum width: 9 becomes 09, while 100 and 1234 are neither cut nor padded.
    const struct {
        int number;
        const char *code;
    } cases[] = {{1, "T01"}, {9, "T09"}, {15, "T15"}, {100, "T100"}, {1234, "T1234"}};
    for (const auto &c : cases) {
        EXPECT_EQ(ClientContractStationRepositoryImpl::stationCode(QStringLiteral("T"), c.number),
                  QString(c.code));
    }
}

TEST_F(ContractStationTest, ARangeAddsOnlyTheMissingStationsOfTheArticlesActivity)
{
    addStation(TechnicianActivityType::derattizzazione, QStringLiteral("T03"));
    addStation(TechnicianActivityType::derattizzazione, QStringLiteral("T07"));
    // The same code under another activity. It must not stop T01 from being added for the
    // article's own activity.
    addStation(TechnicianActivityType::monitoraggio, QStringLiteral("T01"));

    generate(QStringLiteral("ESCA"), 1, 15);
    const QList<ClientContractStation> all = rows<ClientContractStationsTable>();
    // 1 to 15 is 15 codes. T03 and T07 exist for this activity, so 13 are added to the 3 rows
    // already there.
    EXPECT_EQ(all.size(), 3 + 13);
    EXPECT_EQ(codes(TechnicianActivityType::derattizzazione).size(), 15);
    EXPECT_EQ(codes(TechnicianActivityType::monitoraggio), QStringList{"T01"});
    // The first three rows are the ones set up by hand. They have no article code and a different
    // label, so they are skipped here.
    for (const ClientContractStation &station : all.mid(3)) {
        EXPECT_EQ(station.companyCode, kCompany);
        EXPECT_EQ(station.clientId, kClient);
        EXPECT_EQ(station.articleCode, QStringLiteral("ESCA"));
        EXPECT_EQ(station.label, QStringLiteral("Postazione ") + station.stationCode);
        EXPECT_EQ(station.qrCodeValue, std::nullopt);
        EXPECT_TRUE(queuedPush(QStringLiteral("client_contract_stations"), station.id));
    }
    // Inserted in ascending order of number.
    EXPECT_EQ(all[3].stationCode, QStringLiteral("T01"));
    // T03 is skipped as existing, so T04 follows T02 directly.
    EXPECT_EQ(all[4].stationCode, QStringLiteral("T02"));
    EXPECT_EQ(all[5].stationCode, QStringLiteral("T04"));

    generate(QStringLiteral("ESCA"), 1, 15);
    EXPECT_EQ(rows<ClientContractStationsTable>().size(), all.size()) << "a second run adds nothing";

    generate(QStringLiteral("TRAP"), 1, 2);
    EXPECT_EQ(codes(TechnicianActivityType::monitoraggio), (QStringList{"T01", "T02"}));
}

TEST_F(ContractStationTest, RangesThatAddNothing)
{
    // None of these is an error: the call returns normally and writes nothing. SPRAY exists and
    // has an activity, but not one for which stations are generated.
    const struct {
        const char *name;
        const char *article;
        int first;
        int last;
    } cases[] = {
        {"first after last", "ESCA", 5, 4},
        {"unknown article", "NONE", 1, 3},
        {"article of another activity", "SPRAY", 1, 3},
        {"article without activity", "FREE", 1, 3},
    };
    for (const auto &c : cases) {
        generate(QString(c.article), c.first, c.last);
        EXPECT_TRUE(rows<ClientContractStationsTable>().isEmpty()) << c.name;
    }
}

TEST_F(ContractStationTest, AThreeDigitNumberKeepsItsDigitsAndALongRangeIsRefused)
{
    generate(QStringLiteral("ESCA"), 99, 100);
    // 99 already has two digits and gets no padding. T100 comes first because codes() sorts text,
    // and "1" is below "9".
    EXPECT_EQ(codes(TechnicianActivityType::derattizzazione), (QStringList{"T100", "T99"}));

    // The first two ranges hold 1,001 numbers, one too many. The third spans the whole int range,
    // where last - first no longer fits an int, so the length has to be computed in a wider type.
    // The minimum is written as a subtraction because 2147483648 itself does not fit an int.
    const int cases[][2] = {{1, 1001}, {0, 1000}, {-2147483647 - 1, 2147483647}};
    for (const auto &c : cases) {
        EXPECT_THROW(generate(QStringLiteral("ESCA"), c[0], c[1]), std::invalid_argument)
            << c[0] << ".." << c[1];
    }
    // Still the two stations from the start, so a refused range leaves no part of itself behind.
    EXPECT_EQ(rows<ClientContractStationsTable>().size(), 2);

    // Exactly 1,000 numbers pass the check (the unknown article then adds
    // nothing).
    EXPECT_NO_THROW(generate(QStringLiteral("NONE"), 1, 1000));
}

TEST_F(ContractStationTest, AClientsStationsComeByActivityThenCodeAsText)
{
    // Inserted out of order on purpose, so neither insertion order nor numeric order gives the
    // expected list.
    for (const char *code : {"T11", "T10", "T100", "T09"}) {
        addStation(TechnicianActivityType::monitoraggio, QString(code));
    }
    // As text Z01 is above the T codes, so it can come first only if the activity is compared
    // before the code.
    addStation(TechnicianActivityType::derattizzazione, QStringLiteral("Z01"));
    ClientContractStationsCompanion::InsertOptions otherClient;
    awaitTask(database->insert(
        ClientContractStationsCompanion::insert(kClient + 1, TechnicianActivityType::derattizzazione,
                                                QStringLiteral("A01"), QStringLiteral("A01"), otherClient)));

    // The inserts are finished before the stream is watched, so the first list it delivers already
    // holds the five stations of this client.
    StreamRecorder<QList<ClientContractStation>> recorder(stations->watchForClient(kClient));
    ASSERT_TRUE(recorder.waitForCount(1));
    QStringList order;
    for (const ClientContractStation &station : recorder.values.last()) {
        order.append(station.stationCode);
    }
    // T10 is a prefix of T100 and so comes before it. T100 precedes T11 because the third
    // characters compare as "0" and "1". A01 of the other client is absent.
    EXPECT_EQ(order, (QStringList{"Z01", "T09", "T10", "T100", "T11"}));
}

TEST_F(ContractStationTest, ResettingTheQrCodeClearsOnlyTheCode)
{
    ClientContractStationsCompanion::InsertOptions options;
    options.companyCode = kCompany;
    options.articleCode = std::optional<QString>(QStringLiteral("ESCA"));
    options.qrCodeValue = std::optional<QString>(QStringLiteral("QR-123"));
    const qint64 id = awaitTask(database->insert(
        ClientContractStationsCompanion::insert(kClient, TechnicianActivityType::derattizzazione,
                                                QStringLiteral("T01"), QStringLiteral("Cucina"), options)));
    // Copy of the full row before the reset. With its QR code cleared it has to equal the stored
    // row, which catches a change to the label, article or another column.
    ClientContractStation expected = *row<ClientContractStationsTable>(id);

    awaitTask(stations->resetQrCode(id));

    expected.qrCodeValue = std::nullopt;
    EXPECT_EQ(*row<ClientContractStationsTable>(id), expected);
    // The local row alone is not enough: the queued push has to hold the null too, or the cloud
    // would keep the old code.
    EXPECT_TRUE(
        queuedPush(QStringLiteral("client_contract_stations"), id).value().value("qr_code_value").isNull());
}

TEST_F(ContractStationTest, DeletingAStationDeletesItInTheCloudToo)
{
    generate(QStringLiteral("ESCA"), 1, 2);
    // The id is read before the removal, as the queued deletion is looked up by it once the row is
    // gone.
    const qint64 id = rows<ClientContractStationsTable>().first().id;
    awaitTask(stations->remove(id));
    EXPECT_EQ(row<ClientContractStationsTable>(id), std::nullopt);
    EXPECT_EQ(rows<ClientContractStationsTable>().size(), 1);
    EXPECT_TRUE(deletionQueued(QStringLiteral("client_contract_stations"), id));
}
