// Bait stations: seeding from the contract or as five defaults, product
// fill-in, confirmation with its single discharge, consumption and anomalies,
// anomaly photos and the QR unlock with code enrolment.
#include "field_work_world.h"

#include "core/cloud/local_file_paths.h"
#include "core/utils/safe_file_names.h"
#include "support/fake_clock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

using namespace field_work_testing;

namespace {

// The tests drive the repository and then read the stored rows back, so they check what is in the
// database rather than what a call returned; only the QR unlock's result is checked as well.
// Stations must be seeded or inserted before they can be looked up by code, and the row ids found
// that way feed the later calls. Table-driven tests build a new FieldWorkWorld per case, so stock,
// stations and queued pushes start afresh each time. Where the push queue must hold exact
// contents, the code waits for the expected push and then settles the world before reading the
// queue.
const TechnicianActivityType kRodents = TechnicianActivityType::derattizzazione;
const TechnicianActivityType kMonitoring = TechnicianActivityType::monitoraggio;
// These constants set neither dose nor stock: a test that needs them passes the same numbers to
// addArticle. One discharge of this article therefore leaves 100 - 10 = 90.
const QString kRat = QStringLiteral("ART-RAT-01"); // default of derattizzazione: dose 10, stock 100
const QString kBox = QStringLiteral("ART-BOX");    // a chosen product: dose 2, stock 20
const QString kMon = QStringLiteral("ART-MON-01"); // default of monitoraggio: dose 1, stock 10

// Handed to the seeding as a callback that names the default stations, so number "1" becomes
// "Postazione 1". Contract stations carry "Contratto ..." instead, which lets a test tell from the
// label where a station came from.
QString stationLabel(const QString &number)
{
    return QStringLiteral("Postazione ") + number;
}

class StationsTest : public ::testing::Test {
protected:
    // The id is drawn before the insert and stored explicitly, so it can be returned without
    // reading the row back. Each call makes a separate client, although the name is the same.
    qint64 addClient(FieldWorkWorld &w)
    {
        const qint64 id = SyncId::next();
        awaitTask(w.db->insert(
            ClientsCompanion::insert(QStringLiteral("Rossi Srl"), {.id = id, .companyCode = kCompany})));
        return id;
    }
    // An omitted article or QR code is stored as null, which the QR test keeps apart from an empty
    // string. The value returned by the insert serves as the row's id there.
    qint64 addContractStation(FieldWorkWorld &w, qint64 clientId, TechnicianActivityType type,
                              const QString &code, std::optional<QString> article = std::nullopt,
                              std::optional<QString> qrCode = std::nullopt)
    {
        return awaitTask(w.db->insert(ClientContractStationsCompanion::insert(
            clientId, type, code, QStringLiteral("Contratto ") + code,
            {.companyCode = kCompany, .articleCode = article, .qrCodeValue = qrCode})));
    }
    // Filters by activity as well as intervention, because the same code can exist under both:
    // each activity has its own P1 after default seeding. Sorting by code makes list comparisons
    // and first() independent of the order of insertion.
    QList<InterventionStation> stationsOf(FieldWorkWorld &w, qint64 interventionId,
                                          TechnicianActivityType type)
    {
        const InterventionStationsTable t;
        auto query = w.db->select(t);
        query.where(t.interventionId.equals(interventionId) && t.activityType.equals(type))
            .orderBy({t.stationCode.asc()});
        return awaitTask(query.get());
    }
    // Reads the database again on each call, so the result is a snapshot: fetch the station again
    // after changing it. For an unknown code the test is marked as failed but goes on with a
    // default-constructed row.
    InterventionStation station(FieldWorkWorld &w, qint64 interventionId, TechnicianActivityType type,
                                const QString &code)
    {
        for (const InterventionStation &s : stationsOf(w, interventionId, type)) {
            if (s.stationCode == code) {
                return s;
            }
        }
        // ADD_FAILURE is used because the fatal assertions return without a value and so cannot
        // stand in a function that returns a station.
        ADD_FAILURE() << "no station " << code.toStdString();
        return {};
    }
    void seed(FieldWorkWorld &w, qint64 interventionId, TechnicianActivityType type)
    {
        awaitTask(w.repo->ensureStationsSeeded(interventionId, type, stationLabel));
    }
    // A single flat colour survives scaling and JPEG compression well enough for one pixel to show
    // which picture was stored.
    static QByteArray pngOf(int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // The buffer has to be open for writing before the image is saved into it; the encoded PNG
        // then lands in bytes.
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // One clock serves a whole test, not one case of its table, so time moved forward in one case
    // stays moved in the next. Expected times are therefore worked out from clock.now() and not
    // from 9:00.
    FakeClock clock{QDateTime(QDate(2025, 3, 14), QTime(9, 0))};
};

// Cuts a station down to the three values compared after seeding, leaving out ids that differ from
// run to run. The stream operator lets a failed list comparison print readable entries, with "-"
// for no product.
struct SeedView {
    QString code;
    QString label;
    std::optional<QString> article;
    bool operator==(const SeedView &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const SeedView &s)
    {
        return out << s.code.toStdString() << "/" << s.label.toStdString() << "/"
                   << s.article.value_or("-").toStdString();
    }
};

} // namespace

TEST_F(StationsTest, SeedsTheContractOrFiveDefaultsOnceAndPushesNothing)
{
    const QList<SeedView> defaults = {{"P1", "Postazione 1", std::nullopt},
                                      {"P2", "Postazione 2", std::nullopt},
                                      {"P3", "Postazione 3", std::nullopt},
                                      {"P4", "Postazione 4", std::nullopt},
                                      {"P5", "Postazione 5", std::nullopt}};
    // Both client variants get a monitoring station; they differ in whether rodent stations are
    // added too. The last one thus has a contract, yet must still fall back to the five defaults.
    enum class Client { none, withContract, withoutContractOfThisActivity };
    const struct {
        const char *name;
        Client client;
        QList<SeedView> expected;
    } cases[] = {
        {"three contracted rodent stations, in code order with their products",
         Client::withContract,
         {{"R01", "Contratto R01", "ART-BOX"},
          {"R02", "Contratto R02", std::nullopt},
          {"R10", "Contratto R10", "ART-RAT-01"}}},
        {"no client", Client::none, defaults},
        {"a client whose contract has only other activities", Client::withoutContractOfThisActivity,
         defaults},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorkWorld w;
        std::optional<qint64> clientId;
        if (c.client != Client::none) {
            clientId = addClient(w);
            addContractStation(w, *clientId, kMonitoring, "M01");
            // Another client's stations never count.
            addContractStation(w, addClient(w), kRodents, "X01");
        }
        if (c.client == Client::withContract) {
            // Inserted out of order on purpose of the comparison only: stationsOf sorts by code,
            // so the rows are expected as R01, R02, R10.
            addContractStation(w, *clientId, kRodents, "R10", kRat);
            addContractStation(w, *clientId, kRodents, "R01", kBox);
            addContractStation(w, *clientId, kRodents, "R02");
        }
        const qint64 id = w.addScheduledIntervention(clientId);

        // Two openings at the same time, then a third: one seeding.
        auto first = w.repo->ensureStationsSeeded(id, kRodents, stationLabel);
        // Both tasks are created before either is awaited, so the second call cannot count on the
        // first having been waited for. A double seeding would show as extra rows, for example ten
        // instead of five defaults.
        auto second = w.repo->ensureStationsSeeded(id, kRodents, stationLabel);
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        seed(w, id, kRodents);

        QList<SeedView> seeded;
        for (const InterventionStation &s : stationsOf(w, id, kRodents)) {
            seeded.append({s.stationCode, s.label, s.selectedArticleCode});
            // The optional fields count as true once they hold a value, so even a consumption of
            // p0 would fail here. Seeding must leave all four untouched.
            EXPECT_FALSE(s.confirmedAt || s.unlockedByQr || s.verified || s.baitConsumption);
        }
        EXPECT_EQ(seeded, c.expected);
        // The client cases have M01 in their contract, so this also shows that seeding one
        // activity does not bring in the stations of another.
        EXPECT_TRUE(stationsOf(w, id, kMonitoring).isEmpty());

        // Seeded stations reach the cloud with their first change only.
        const qint64 changed = stationsOf(w, id, kRodents).first().id;
        awaitTask(w.repo->setStationVerified(changed, true));
        ASSERT_TRUE(w.waitForPush("intervention_stations", changed));
        // The wait above ends with the one expected push; settling gives pushes of the other
        // stations the chance to appear before the queue is compared as a whole.
        w.settle();
        EXPECT_EQ(w.queuedPushes("intervention_stations").keys(), QList<qint64>{changed});
        EXPECT_EQ(w.queuedPushes("intervention_stations").value(changed).value("verified"), true);
    }
}

// Brings the rodent stations into three states before a product is chosen on P1: P2 is confirmed,
// P3 has its own product, P4 and P5 are open without one. Only P1, P4 and P5 may end up with the
// chosen product.
TEST_F(StationsTest, AChosenProductFillsTheOpenStationsWithoutOne)
{
    FieldWorkWorld w;
    const qint64 id = w.addScheduledIntervention();
    seed(w, id, kRodents);
    seed(w, id, kMonitoring);
    w.addArticle(kRat, 10, 100);
    // P2 is confirmed before any product is chosen, so the activity's default is discharged. That
    // default is not written into the station, which is why P2 is still expected as "-" below.
    awaitTask(w.repo->confirmStation(station(w, id, kRodents, "P2").id));
    // P3 has a product of its own (as a contract station gives it).
    InterventionStationsCompanion own;
    own.selectedArticleCode = std::optional(kRat);
    // Written straight to the table because setStationArticle on P3 would also fill the other open
    // stations and spoil the starting state.
    awaitTask(w.db->update(own, w.db->interventionStations().id.equals(station(w, id, kRodents, "P3").id)));

    const qint64 chosenOn = station(w, id, kRodents, "P1").id;
    awaitTask(w.repo->setStationArticle(chosenOn, kBox));
    QStringList products;
    for (const InterventionStation &s : stationsOf(w, id, kRodents)) {
        products.append(s.stationCode + "=" + s.selectedArticleCode.value_or("-"));
    }
    EXPECT_EQ(products, QStringList({"P1=ART-BOX", "P2=-", "P3=ART-RAT-01", "P4=ART-BOX", "P5=ART-BOX"}));
    // The monitoring stations of the same intervention are open and without a product too, so they
    // would be filled if the activity were ignored.
    for (const InterventionStation &s : stationsOf(w, id, kMonitoring)) {
        EXPECT_EQ(s.selectedArticleCode, std::nullopt);
    }
    // No stock moves until a station is confirmed; the filled ones are pushed.
    EXPECT_EQ(w.stockOf(kRat), 90.0);
    EXPECT_TRUE(w.waitForPush("intervention_stations", station(w, id, kRodents, "P5").id));
    EXPECT_TRUE(w.waitForPush("intervention_stations", station(w, id, kRodents, "P4").id));
}

// Each case confirms P1 in its own way, then compares stock, movements and confirmation time. Only
// the articles listed in a case's stock map are checked, while the list of movements must match
// completely, so a second discharge shows up in both.
TEST_F(StationsTest, ConfirmingDischargesTheProductOnceAndLocksTheStation)
{
    const struct {
        const char *name;
        TechnicianActivityType type;
        std::optional<QString> product;
        int confirmations;
        bool atOnce;
        QMap<QString, std::optional<double>> stock;
        QList<MovementView> movements;
    } cases[] = {
        {"no product: the activity's default article",
         kRodents,
         std::nullopt,
         1,
         false,
         {{kRat, 90.0}, {kBox, 20.0}},
         {{kRat, 10, "Derattizzazione: Postazione 1"}}},
        {"a chosen product",
         kRodents,
         kBox,
         1,
         false,
         {{kRat, 100.0}, {kBox, 18.0}},
         {{kBox, 2, "Derattizzazione: Postazione 1"}}},
        {"confirmed twice",
         kMonitoring,
         std::nullopt,
         2,
         false,
         {{kMon, 9.0}},
         {{kMon, 1, "Monitoraggio: Postazione 1"}}},
        {"two confirmations at once",
         kRodents,
         std::nullopt,
         2,
         true,
         {{kRat, 90.0}},
         {{kRat, 10, "Derattizzazione: Postazione 1"}}},
        {"a product outside the catalogue: confirmed, nothing discharged",
         kRodents,
         "ART-NONE",
         1,
         false,
         {{kRat, 100.0}},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorkWorld w;
        w.addArticle(kRat, 10, 100);
        w.addArticle(kBox, 2, 20);
        w.addArticle(kMon, 1, 10);
        const qint64 id = w.addScheduledIntervention();
        seed(w, id, c.type);
        const qint64 p1 = station(w, id, c.type, "P1").id;
        // The product has to be chosen before the confirmation, since that is when the discharge
        // happens. With ART-BOX the stock goes from 20 to 18 and ART-RAT-01 stays at 100.
        if (c.product) {
            awaitTask(w.repo->setStationArticle(p1, *c.product));
        }
        // This branch makes exactly two confirmations without moving the clock, so both would
        // carry the same time; the single movement is what shows that one of them had no effect.
        if (c.atOnce) {
            auto first = w.repo->confirmStation(p1);
            auto second = w.repo->confirmStation(p1);
            awaitTask(std::move(first));
            awaitTask(std::move(second));
        } else {
            for (int i = 0; i < c.confirmations; ++i) {
                // The minute between confirmations makes an overwritten timestamp visible: a
                // second confirmation that replaced the first would be 60 seconds later.
                clock.advanceSecs(60);
                awaitTask(w.repo->confirmStation(p1));
            }
        }
        for (auto it = c.stock.begin(); it != c.stock.end(); ++it) {
            EXPECT_EQ(w.stockOf(it.key()), it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(w.movementViewsOf(id), c.movements);
        // Steps back from the current time to the first confirmation: with two confirmations 60 *
        // (2 - 1) = 60 seconds, with one confirmation 0.
        const QDateTime firstConfirmation =
            c.atOnce ? clock.now() : clock.now().addSecs(-60 * (c.confirmations - 1));
        EXPECT_EQ(station(w, id, c.type, "P1").confirmedAt, firstConfirmation);

        // A confirmed station keeps its consumption; an open one takes it.
        awaitTask(w.repo->setStationConsumption(p1, BaitConsumption::p75));
        EXPECT_EQ(station(w, id, c.type, "P1").baitConsumption, std::nullopt);
        const qint64 p2 = station(w, id, c.type, "P2").id;
        // p0 is a stored value of its own and differs from nullopt, which means that no
        // consumption was recorded.
        awaitTask(w.repo->setStationConsumption(p2, BaitConsumption::p0));
        EXPECT_EQ(station(w, id, c.type, "P2").baitConsumption, BaitConsumption::p0);
        EXPECT_TRUE(w.waitForPush("intervention_stations", p1));
        w.settle();
        EXPECT_EQ(w.uncaughtErrors, QStringList());
    }
}

TEST_F(StationsTest, AnomaliesAndTheirPhotos)
{
    FieldWorkWorld w;
    const qint64 id = w.addScheduledIntervention();
    // These codes hold characters that would act as path separators or parent folders in a file
    // name. They are inserted directly because the default stations are only called P1 to P5.
    for (const char *code : {"A/1", "../x"}) {
        awaitTask(w.db->insert(InterventionStationsCompanion::insert(id, kRodents, code, code)));
    }
    awaitTask(w.repo->ensureStationsSeeded(id, kRodents, stationLabel)); // stations exist: nothing added
    ASSERT_EQ(stationsOf(w, id, kRodents).size(), 2);
    const qint64 slashed = station(w, id, kRodents, "A/1").id;
    const qint64 dotted = station(w, id, kRodents, "../x").id;

    // Switching the anomaly keeps the photo; none drops it.
    const struct {
        StationAnomaly anomaly;
        std::optional<QString> given;
        std::optional<QString> stored;
    } anomalies[] = {
        {StationAnomaly::missing, "/tmp/a.jpg", "/tmp/a.jpg"},
        {StationAnomaly::damaged, "/tmp/a.jpg", "/tmp/a.jpg"},
        {StationAnomaly::damaged, std::nullopt, std::nullopt},
        {StationAnomaly::none, "/tmp/a.jpg", std::nullopt},
    };
    for (const auto &a : anomalies) {
        awaitTask(w.repo->setStationAnomaly(slashed, a.anomaly, a.given));
        const InterventionStation s = w.rowById<InterventionStationsTable>(slashed);
        EXPECT_EQ(s.anomaly, a.anomaly);
        EXPECT_EQ(s.anomalyPhotoPath, a.stored);
    }

    // A photo: compressed, stored under the sanitised code inside the folder,
    // queued for upload; a second photo replaces the file of the same name.
    const QString folder = w.documentsDir + "/station_anomalies";
    // Each slash and dot of the code becomes an underscore, after the one that follows the
    // intervention id. "A/1" gives "_A_1", and "../x" gives "___x" behind the separator, hence
    // four underscores in a row.
    const struct {
        qint64 station;
        QString fileName;
        QString remotePath;
    } photos[] = {
        {slashed, QString::number(id) + "_A_1.jpg",
         "ACME/station-anomalies/" + QString::number(id) + "_A_1.jpg"},
        {dotted, QString::number(id) + "____x.jpg",
         "ACME/station-anomalies/" + QString::number(id) + "____x.jpg"},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.fileName.toStdString());
        for (const QColor colour : {Qt::red, Qt::blue}) {
            awaitTask(w.repo->attachAnomalyPhoto(p.station, pngOf(2048, 1024, colour)));
            const QString path =
                w.rowById<InterventionStationsTable>(p.station).anomalyPhotoPath.value_or("");
            EXPECT_EQ(path, QDir::cleanPath(folder + "/" + p.fileName));
            EXPECT_TRUE(isPathInsideFolder(path, folder));
            // Naming the format makes the load fail if the PNG bytes were merely saved under a
            // .jpg name.
            const QImage stored(path, "JPEG");
            ASSERT_FALSE(stored.isNull());
            // The 2048 x 1024 input is halved to 1024 x 512, so the longer side shrinks to 1024
            // and the proportions stay.
            EXPECT_EQ(stored.size(), QSize(1024, 512));
            // Looks at the centre pixel: red is near 255 for the red picture and near 0 for the
            // blue one, so a limit of 128 leaves room for JPEG loss. The second pass proves that
            // the file was really replaced.
            EXPECT_EQ(stored.pixelColor(512, 256).red() > 128, colour == Qt::red);
        }
        EXPECT_TRUE(w.waitForPush("intervention_stations", p.station));
        w.settle();
        // The row keeps the local path checked above, while the push carries the remote path,
        // which other devices can make sense of.
        EXPECT_EQ(w.queuedPushes("intervention_stations").value(p.station).value("anomaly_photo_path"),
                  p.remotePath);
    }
    // Four photos were attached, two per station, yet two files remain. The pending uploads below
    // follow the same rule, with one entry per remote path.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    QStringList uploads;
    for (const PendingUpload &u : w.allRows<PendingUploadsTable>()) {
        uploads.append(u.bucketId + " " + u.remotePath + " " + u.contentType);
    }
    EXPECT_EQ(uploads, QStringList({"station-anomalies " + photos[0].remotePath + " image/jpeg",
                                    "station-anomalies " + photos[1].remotePath + " image/jpeg"}));

    // A station that is not here fails before anything is written.
    EXPECT_THROW(awaitTask(w.repo->attachAnomalyPhoto(424242, pngOf(10, 10, Qt::red))), SqlError);
}

// Runs one scan per case against a freshly seeded P1 and compares the result, the station's flag,
// the contract's code and both push queues. A stored code must match exactly; an empty or null one
// takes over the scan, which is then pushed with the contract station.
TEST_F(StationsTest, QrCodesUnlockEnrolOrAreRefused)
{
    const struct {
        const char *name;
        bool hasClient;
        bool hasContractStation;
        std::optional<QString> stored;
        QString scanned;
        bool unlocked;
        std::optional<QString> storedAfter;
        bool contractPushed;
    } cases[] = {
        {"letter case differs", true, true, "ABC", "abc", false, "ABC", false},
        {"a blank differs", true, true, "ABC", "ABC ", false, "ABC", false},
        {"the same code", true, true, "ABC", "ABC", true, "ABC", false},
        {"an empty stored code enrols the scan", true, true, "", "XYZ-1", true, "XYZ-1", true},
        {"no stored code enrols the scan", true, true, std::nullopt, "XYZ-2", true, "XYZ-2", true},
        {"no contract station: any scan unlocks", true, false, std::nullopt, "QQQ", true, std::nullopt,
         false},
        {"no client: any scan unlocks", false, false, std::nullopt, "QQQ", true, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldWorkWorld w;
        std::optional<qint64> clientId;
        std::optional<qint64> contractId;
        if (c.hasClient) {
            clientId = addClient(w);
            if (c.hasContractStation) {
                contractId = addContractStation(w, *clientId, kRodents, "P1", std::nullopt, c.stored);
            } else {
                // This station shares the code P1 but belongs to the other activity. If the lookup
                // ignored the activity, "OTHER" would refuse the scan "QQQ".
                addContractStation(w, *clientId, kMonitoring, "P1", std::nullopt, "OTHER");
            }
        }
        const qint64 id = w.addScheduledIntervention(clientId);
        // P1 comes from the contract when it has one, else from the defaults.
        seed(w, id, kRodents);
        const qint64 stationId = station(w, id, kRodents, "P1").id;

        EXPECT_EQ(awaitTask(w.repo->unlockStationWithQr(stationId, c.scanned)), c.unlocked);
        EXPECT_EQ(w.rowById<InterventionStationsTable>(stationId).unlockedByQr, c.unlocked);
        if (contractId) {
            EXPECT_EQ(w.rowById<ClientContractStationsTable>(*contractId).qrCodeValue, c.storedAfter);
        }
        if (c.unlocked) {
            EXPECT_TRUE(w.waitForPush("intervention_stations", stationId));
        }
        // After a refused scan there is no push to wait for, so settling is what gives an unwanted
        // one time to reach the queue before it is checked.
        w.settle();
        EXPECT_EQ(w.queuedPushes("intervention_stations").contains(stationId), c.unlocked);
        EXPECT_EQ(!w.queuedPushes("client_contract_stations").isEmpty(), c.contractPushed);
        if (c.contractPushed) {
            EXPECT_EQ(w.queuedPushes("client_contract_stations").value(*contractId).value("qr_code_value"),
                      c.scanned);
        }
    }
}
