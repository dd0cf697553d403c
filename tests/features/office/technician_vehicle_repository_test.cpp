// TechnicianRepositoryImpl and VehicleRepositoryImpl: what updates write,
// the active flag and the lists, the vehicles' change time.
#include "core/company_lists/technician_repository_impl.h"
#include "core/utils/password_hash.h"
#include "features/office/data/repositories/vehicle_repository_impl.h"
#include "office_repository_fixture.h"
#include "support/fake_clock.h"

using namespace office_testing;

namespace {

// The repository shares the fixture's database and cloud, so a test writes through it and then
// reads the table rows and the queue of pushes directly.
class TechnicianRepositoryTest : public OfficeRepositoryTest {
protected:
    qint64 createTechnician(const QString &name, std::optional<QString> password = std::nullopt)
    {
        TechnicianRepository::CreateRequest request;
        request.companyCode = kCompany;
        request.fullName = name;
        request.technicianCode = QStringLiteral("T-") + name.left(1);
        request.loginEmail = name.toLower() + QStringLiteral("@example.com");
        request.loginPassword = password;
        return awaitTask(technicians->create(request));
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // membership.
    static QStringList names(const QList<Technician> &list)
    {
        QStringList result;
        for (const Technician &technician : list) {
            result.append(technician.fullName);
        }
        return result;
    }

    std::shared_ptr<TechnicianRepositoryImpl> technicians =
        std::make_shared<TechnicianRepositoryImpl>(database, cloud);
};

class VehicleRepositoryTest : public OfficeRepositoryTest {
protected:
    // The time stands still until a test advances it, so a written time can be compared exactly.
    // The clock is not handed to the repository, yet the update test expects updatedAt to equal
    // clock.now().
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::LocalTime)};
    std::shared_ptr<VehicleRepositoryImpl> vehicles =
        std::make_shared<VehicleRepositoryImpl>(database, cloud);
};

} // namespace

TEST_F(TechnicianRepositoryTest, UpdateWritesEveryValueAsGivenAndKeepsTheHashWithoutAPassword)
{
    const qint64 id = createTechnician(QStringLiteral("Marco"), QStringLiteral("segreta"));
    // A copy taken before the update, so that the hash and the creation time can be compared with
    // it afterwards. row gives an optional, and the dereference needs the row to exist.
    const Technician created = *row<TechniciansTable>(id);
    // The column holds a hash and not the password itself, so the check goes through verify.
    // value() throws if no hash was stored, which also fails the test.
    EXPECT_TRUE(PasswordHash::verify(QStringLiteral("segreta"), created.loginPassword.value()));
    EXPECT_TRUE(created.isActive);

    // The e-mail and the password are both left unset here, and they are treated differently: no
    // e-mail clears the column, while no password keeps the stored hash.
    TechnicianRepository::UpdateRequest update;
    update.id = id;
    update.fullName = QStringLiteral("Marco Bianchi");
    update.technicianCode = QStringLiteral("T-9");
    update.hireDate = QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime);
    update.isActive = false;
    awaitTask(technicians->update(update));

    const Technician updated = *row<TechniciansTable>(id);
    EXPECT_EQ(updated.fullName, QStringLiteral("Marco Bianchi"));
    EXPECT_EQ(updated.technicianCode, QStringLiteral("T-9"));
    EXPECT_EQ(updated.loginEmail, std::nullopt) << "an e-mail of none clears the login e-mail";
    // Equal hashes show that the stored value was left alone and not replaced.
    EXPECT_EQ(updated.loginPassword, created.loginPassword);
    EXPECT_EQ(updated.hireDate, update.hireDate);
    EXPECT_FALSE(updated.isActive);
    // The request sets neither the company nor the creation time, so both must come through the
    // update as they were.
    EXPECT_EQ(updated.companyCode, kCompany);
    EXPECT_EQ(updated.createdAt, created.createdAt);
}

TEST_F(TechnicianRepositoryTest, ActiveListFollowsTheFlagWhileTheFullListKeepsEveryone)
{
    // Zeno is created before Anna and Bruno but expected last, so the lists must be sorted by name
    // and not by insertion. Bruno is inactive and Carla belongs to another company, so she must
    // appear in neither list.
    const qint64 zeno = createTechnician(QStringLiteral("Zeno"));
    createTechnician(QStringLiteral("Anna"));
    TechnicianRepository::CreateRequest inactive{.companyCode = kCompany,
                                                 .fullName = QStringLiteral("Bruno"),
                                                 .technicianCode = QStringLiteral("T-B"),
                                                 .isActive = false};
    awaitTask(technicians->create(inactive));
    TechnicianRepository::CreateRequest elsewhere{.companyCode = QStringLiteral("OTHER"),
                                                  .fullName = QStringLiteral("Carla"),
                                                  .technicianCode = QStringLiteral("T-C")};
    awaitTask(technicians->create(elsewhere));

    // Both streams are watched before the flag changes, so the same recorders see the state before
    // and after setActive.
    StreamRecorder<QList<Technician>> all(technicians->watchAll(kCompany));
    StreamRecorder<QList<Technician>> active(technicians->watchActive(kCompany));
    ASSERT_TRUE(all.waitForCount(1));
    ASSERT_TRUE(active.waitForCount(1));
    EXPECT_EQ(names(all.values.last()), (QStringList{"Anna", "Bruno", "Zeno"}));
    EXPECT_EQ(names(active.values.last()), (QStringList{"Anna", "Zeno"}));

    awaitTask(technicians->setActive(zeno, false));
    // Waits for the content and not for a number of emissions, so the test does not depend on how
    // many lists the stream sends for one change.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names(active.values.last()) == QStringList{"Anna"}; }));
    EXPECT_EQ(names(all.values.last()), (QStringList{"Anna", "Bruno", "Zeno"}));
    EXPECT_FALSE(row<TechniciansTable>(zeno)->isActive);
    // The predicate picks a push whose flag is false, so one that carries Zeno as active does not
    // match. A payload without the key would not match either, and value() throws when no push is
    // found.
    const QJsonObject pushed =
        queuedPush(QStringLiteral("technicians"), zeno, [](const QJsonObject &payload) {
            return payload.value("is_active") == false;
        }).value();
    // The name was not part of the change, so its presence shows that the payload carries more
    // than the flag.
    EXPECT_EQ(pushed.value("full_name").toString(), QStringLiteral("Zeno"));
}

TEST_F(TechnicianRepositoryTest, SetActiveOnAMissingRowWritesAndPushesNothing)
{
    // The table is empty in this test, so no id can match. The call must also end without an
    // exception, since one would come out of awaitTask and fail the test.
    awaitTask(technicians->setActive(55555, true));
    EXPECT_TRUE(rows<TechniciansTable>().isEmpty());
    EXPECT_TRUE(rows<PendingPushesTable>().isEmpty());
}

TEST_F(TechnicianRepositoryTest, DeletingATechnicianLeavesTheVehiclesThatNameHim)
{
    const qint64 id = createTechnician(QStringLiteral("Marco"));
    auto vehicles = std::make_shared<VehicleRepositoryImpl>(database, cloud);
    // The vehicle refers to the technician by the text of his name, not by his id.
    awaitTask(vehicles->create(
        kCompany, {.plate = QStringLiteral("AB123CD"), .assignedTechnicianName = QStringLiteral("Marco")}));

    awaitTask(technicians->remove(id));
    EXPECT_EQ(row<TechniciansTable>(id), std::nullopt);
    EXPECT_TRUE(deletionQueued(QStringLiteral("technicians"), id));
    // The name stays as it was written, although no technician row carries it any more. first()
    // needs the vehicle itself to have survived too.
    EXPECT_EQ(rows<CompanyVehiclesTable>().first().assignedTechnicianName, QStringLiteral("Marco"));
}

TEST_F(VehicleRepositoryTest, UpdateWritesEveryValueAndTheTimeOfTheChange)
{
    awaitTask(
        vehicles->create(kCompany, {.plate = QStringLiteral("AB123CD"), .make = QStringLiteral("Fiat")}));
    const CompanyVehicle created = rows<CompanyVehiclesTable>().first();
    // Expiry dates that are not given are stored as none and get no default date.
    EXPECT_EQ(created.insuranceExpiresAt, std::nullopt);
    EXPECT_EQ(created.inspectionExpiresAt, std::nullopt);
    EXPECT_EQ(created.roadTaxExpiresAt, std::nullopt);
    EXPECT_EQ(created.maintenanceExpiresAt, std::nullopt);

    // Nothing changes but the time.
    clock.advanceSecs(3600);
    // The values equal those of the creation, so this shows that an update with no difference
    // still writes the time: 08:00 plus 3600 seconds gives 09:00.
    awaitTask(
        vehicles->update(created.id, {.plate = QStringLiteral("AB123CD"), .make = QStringLiteral("Fiat")}));
    CompanyVehicle updated = *row<CompanyVehiclesTable>(created.id);
    EXPECT_EQ(updated.updatedAt, clock.now());
    EXPECT_EQ(updated.createdAt, created.createdAt);

    const QDateTime insurance(QDate(2026, 12, 31), QTime(0, 0), Qt::LocalTime);
    clock.advanceSecs(60);
    // The make is left out on purpose. An update replaces the whole set of values and does not
    // merge, so "Fiat" must disappear.
    awaitTask(vehicles->update(created.id, {.plate = QStringLiteral("XY999ZZ"),
                                            .model = QStringLiteral("Doblò"),
                                            .insuranceExpiresAt = insurance,
                                            .notes = QStringLiteral("gomme nuove")}));
    updated = *row<CompanyVehiclesTable>(created.id);
    EXPECT_EQ(updated.plate, QStringLiteral("XY999ZZ"));
    // QString compares null and empty as equal, so this holds whichever of the two the column
    // gives back.
    EXPECT_EQ(updated.make, QString()) << "every value is written as given";
    EXPECT_EQ(updated.model, QStringLiteral("Doblò"));
    EXPECT_EQ(updated.insuranceExpiresAt, insurance);
    EXPECT_EQ(updated.notes, QStringLiteral("gomme nuove"));
    EXPECT_EQ(updated.updatedAt, clock.now());
    // The plate tells this push from one of the earlier states, which carried AB123CD.
    EXPECT_TRUE(queuedPush(QStringLiteral("company_vehicles"), created.id, [](const QJsonObject &payload) {
        return payload.value("plate") == QStringLiteral("XY999ZZ");
    }));
}

TEST_F(VehicleRepositoryTest, TheCompanysVehiclesComeByPlateInByteOrder)
{
    // The plates go in out of order. In bytes '1' is 0x31, 'A' 0x41, 'Z' 0x5A and 'z' 0x7A, so
    // digits come first, then capitals, then small letters.
    for (const char *plate : {"zz001", "AB123CD", "12XY", "ZA000"}) {
        awaitTask(vehicles->create(kCompany, {.plate = QString(plate)}));
    }
    // If the company filter failed, this plate would show up between 12XY and AB123CD.
    awaitTask(vehicles->create(QStringLiteral("OTHER"), {.plate = QStringLiteral("AA000AA")}));
    StreamRecorder<QList<CompanyVehicle>> recorder(vehicles->watchAll(kCompany));
    ASSERT_TRUE(recorder.waitForCount(1));
    QStringList plates;
    for (const CompanyVehicle &vehicle : recorder.values.last()) {
        plates.append(vehicle.plate);
    }
    EXPECT_EQ(plates, (QStringList{"12XY", "AB123CD", "ZA000", "zz001"}));

    // A company without vehicles still gets a first value, an empty list, so a view waiting for it
    // is not left without an answer.
    StreamRecorder<QList<CompanyVehicle>> none(vehicles->watchAll(QStringLiteral("EMPTY")));
    ASSERT_TRUE(none.waitForCount(1));
    EXPECT_TRUE(none.values.last().isEmpty());
}
