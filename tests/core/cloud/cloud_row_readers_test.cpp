// Pulled rows into companions: the conversion kinds (what each accepts, what
// a missing or null key gives, what fails the row) and the columns each
// table leaves alone.
#include "core/cloud/cloud_row_readers.h"


#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A literal that does not parse gives an empty object, so a typo in a test row shows up as a
// missing key and not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// A clients row with every required key, the given keys replaced and the
// removed ones taken out.
QJsonObject clientRow(const QJsonObject &changes, const QStringList &removed)
{
    // Holds no optional key, so a case with no changes tests what the reader does when such a key
    // is missing.
    QJsonObject row = json(R"({"id": 7, "company_code": "ACME", "name": "Rossi",
                                "created_at": "2025-03-14T09:30:00.000"})");
    // Inserting a default QJsonValue stores a JSON null under the key and does not remove it. That
    // is how the cases tell null from missing; a missing required key needs the removed list.
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    for (const QString &key : removed) {
        row.remove(key);
    }
    return row;
}

// Builds the expected instant in the zone of the machine running the test, so the expectations
// hold in whichever zone that is.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

using CloudRowReadersTest = ::testing::Test;

TEST_F(CloudRowReadersTest, ConversionKindsAcceptTheirTypeAndFailOnOthers)
{
    // A case either has a check, which runs on the companion that was read, or a failingColumn,
    // which the thrown error must name. A failing case must leave check empty, or the loop would
    // call it and never look at the column.
    struct Case {
        const char *name;
        QJsonObject changes;
        std::function<void(const ClientsCompanion &)> check; // empty: the row fails
        const char *failingColumn = nullptr;
        QStringList removed = {};
    };
    const QList<Case> cases = {
        {"text present", {{"name", "Bianchi"}}, [](auto &c) { EXPECT_EQ(c.name.value(), "Bianchi"); }},
        {"required text missing", {}, {}, "name", {"name"}},
        {"required text null", {{"name", QJsonValue()}}, {}, "name"},
        {"text of another type", {{"name", 12}}, {}, "name"},
        {"optional text null",
         {{"city", QJsonValue()}},
         [](auto &c) { EXPECT_EQ(c.city.value(), std::nullopt); }},
        {"optional text of another type", {{"city", true}}, {}, "city"},
        {"optional number accepts integers",
         {{"latitude", 45}},
         [](auto &c) { EXPECT_EQ(c.latitude.value(), 45.0); }},
        {"optional number of another type", {{"latitude", "45.1"}}, {}, "latitude"},
        {"flag missing takes its default", {}, [](auto &c) { EXPECT_EQ(c.qrCodeRequired.value(), false); }},
        {"flag as a number fails", {{"qr_code_required", 1}}, {}, "qr_code_required"},
        {"whole number missing takes its default", {}, [](auto &c) { EXPECT_EQ(c.noticeHours.value(), 24); }},
        {"whole number with a fraction fails", {{"notice_hours", 2.5}}, {}, "notice_hours"},
        {"timestamp without zone is local time",
         {{"created_at", "2025-03-14T09:30:00.789"}},
         [](auto &c) {
             // Comparing whole seconds ignores the .789 of the input, so the case pins the local
             // time zone and says nothing about milliseconds.
             EXPECT_EQ(c.createdAt.value().toSecsSinceEpoch(), local(2025, 3, 14, 9, 30).toSecsSinceEpoch());
         }},
        {"timestamp with an offset is that instant",
         {{"created_at", "2025-03-14T09:30:00Z"}},
         [](auto &c) {
             // The Z fixes the instant whatever the local zone: on a machine in Central European
             // Time this is 10:30 local time, an hour later than the case above.
             EXPECT_EQ(c.createdAt.value().toSecsSinceEpoch(),
                       QDateTime(QDate(2025, 3, 14), QTime(9, 30), Qt::UTC).toSecsSinceEpoch());
         }},
        {"unparsable timestamp fails", {{"created_at", "14/03/2025"}}, {}, "created_at"},
        {"id that is no integer fails", {{"id", "7"}}, {}, "id"},
        {"language absent is left alone", {}, [](auto &c) { EXPECT_FALSE(c.language.isPresent()); }},
        {"language null clears it",
         {{"language", QJsonValue()}},
         [](auto &c) { EXPECT_EQ(c.language, Value<std::optional<QString>>(std::optional<QString>())); }},
        {"language given",
         {{"language", "de"}},
         [](auto &c) { EXPECT_EQ(c.language.value(), std::optional<QString>("de")); }},
        // An answer that leaves the hash out (a role that may not read it)
        // keeps the local one.
        {"password absent is left alone", {}, [](auto &c) { EXPECT_FALSE(c.loginPassword.isPresent()); }},
        {"password null clears it",
         {{"login_password", QJsonValue()}},
         [](auto &c) {
             // Comparing with a present Value that holds no text proves that the column is written
             // as null. An absent Value would leave the stored password in place, as in the case
             // before.
             EXPECT_EQ(c.loginPassword, Value<std::optional<QString>>(std::optional<QString>()));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CloudRow row(clientRow(c.changes, c.removed));
        if (c.check) {
            c.check(clientFromCloud(row));
        } else {
            // ADD_FAILURE records the failure without stopping the loop, so the remaining cases
            // still run. An exception of another type is not caught here and ends the whole test.
            try {
                clientFromCloud(row);
                ADD_FAILURE() << "the row was read";
            } catch (const CloudRowError &error) {
                // The column name ties the failure to the key under test; without it, a row
                // rejected for some other reason would pass.
                EXPECT_EQ(error.column(), QLatin1String(c.failingColumn));
            }
        }
    }
}

// Each row gives little more than its required keys, so the values checked are mostly defaults.
// Where a wire key holds a remote path or a device's own time, the test asserts that the local
// column stays absent and an update would not overwrite it.
TEST_F(CloudRowReadersTest, TablesFillTheirDefaultsAndLeaveLocalColumnsAlone)
{
    const auto technician = technicianFromCloud(CloudRow(json(R"({"id": 1, "company_code": "ACME",
        "full_name": "Luca", "technician_code": "T1", "created_at": "2025-03-14T09:30:00"})")));
    EXPECT_FALSE(technician.loginPassword.isPresent());

    // The row does carry anomaly_photo_path, so its absence from the companion shows that the
    // reader ignores the remote path and not that the key was missing.
    const auto station = interventionStationFromCloud(CloudRow(json(R"({"id": 1, "intervention_id": 2,
        "station_code": "P1", "activity_type": "derattizzazione", "label": "Esca 1",
        "anomaly_photo_path": "ACME/station-anomalies/2_P1.jpg"})")));
    EXPECT_EQ(station.anomaly.value(), StationAnomaly::none);
    EXPECT_FALSE(station.anomalyPhotoPath.isPresent());
    EXPECT_EQ(station.baitConsumption.value(), std::nullopt);

    // A missing anomaly reads as none, but an unknown name fails the row and is not quietly turned
    // into the default.
    EXPECT_THROW(interventionStationFromCloud(CloudRow(json(R"({"id": 1, "intervention_id": 2,
        "station_code": "P1", "activity_type": "derattizzazione", "label": "Esca 1", "anomaly": "broken"})"))),
                 CloudRowError);

    const auto point = larvicidePointFromCloud(CloudRow(json(
        R"({"id": 1, "campaign_id": 2, "latitude": 45.1, "longitude": 9.2, "recorded_at": "2025-03-14T09:30:00"})")));
    // The flag defaults to true here, unlike qr_code_required of a client, which defaults to
    // false.
    EXPECT_TRUE(point.treated.value());

    const auto article = articleFromCloud(CloudRow(json(R"({"id": 1, "code": "A1", "company_code": "ACME",
        "name": "Esca", "photo_placeholder": "ACME/article-photos/A1.jpg"})")));
    EXPECT_EQ(article.category.value(), "Altro");
    EXPECT_EQ(article.registrationNumber.value(), "N/A");
    EXPECT_EQ(article.unit.value(), "pz");
    EXPECT_EQ(article.criticalStockThreshold.value(), 500.0);
    EXPECT_EQ(article.standardDose.value(), 0.0);
    // A missing active ingredient becomes empty text and not null, while the registration number
    // above gets a placeholder text of its own.
    EXPECT_EQ(article.activeIngredient.value(), "");
    EXPECT_FALSE(article.photoPlaceholder.isPresent());

    const auto type = customActivityTypeFromCloud(CloudRow(json(R"({"id": 1, "company_code": "ACME",
        "name": "Extra", "sort_order": 2.9, "created_at": "2025-01-01", "updated_at": "2025-01-01"})")));
    // The fraction is cut off, so 2.9 gives 2 and not 3. This is laxer than notice_hours of a
    // client, where 2.5 fails the row. The same row shows that a date without a time is accepted
    // as a timestamp.
    EXPECT_EQ(type.sortOrder.value(), 2);

    // Called without a local row, so there is no region to compare with and the check time stays
    // absent even though the wire carries one.
    const auto attendance = companyAttendanceSettingFromCloud(CloudRow(json(R"({"id": 1, "company_code": "ACME",
        "holiday_country_code": "DE", "holidays_checked_at": "2025-01-01T00:00:00",
        "updated_at": "2025-01-01T00:00:00"})")));
    EXPECT_EQ(attendance.radiusMeters.value(), 100.0);
    EXPECT_EQ(attendance.holidayCountryCode.value(), "DE");
    EXPECT_EQ(attendance.holidaySubdivisionCode.value(), std::nullopt);
    // The check time is this device's own.
    EXPECT_FALSE(attendance.holidaysCheckedAt.isPresent());

    const auto intervention = interventionFromCloud(CloudRow(json(R"({"id": 1, "company_code": "ACME",
        "client_name": "Rossi", "status": "completed", "approval_status": "approved",
        "created_at": "2025-01-01T00:00:00", "technician_signature_path": "ACME/signatures/1_technician.png"})")));
    // The first key is on the wire and the second is not; both end up absent, so a pull leaves the
    // local signature paths alone either way.
    EXPECT_FALSE(intervention.technicianSignaturePath.isPresent());
    EXPECT_FALSE(intervention.clientSignaturePath.isPresent());

    const auto branding = companyBrandingFromCloud(CloudRow(json(
        R"({"id": 1, "company_code": "ACME", "logo_remote_path": "ACME/company-logos/logo.png",
            "updated_at": "2025-01-01T00:00:00"})")));
    EXPECT_FALSE(branding.logoPlaceholder.isPresent());

    // The image path comes from the second argument and not from remote_storage_path. Without one
    // the column is written as empty text, not as null and not left absent.
    const QJsonObject certification = json(R"({"id": 1, "company_code": "ACME", "title": "ISO",
        "remote_storage_path": "ACME/company-certifications/cert_1.png", "uploaded_at": "2025-01-01T00:00:00"})");
    EXPECT_EQ(companyCertificationFromCloud(CloudRow(certification), QStringLiteral("/docs/c/1.png")).imagePlaceholder.value(),
              "/docs/c/1.png");
    EXPECT_EQ(companyCertificationFromCloud(CloudRow(certification), std::nullopt).imagePlaceholder.value(), "");
}

// The holidays fetched for one region say nothing about another, so a changed region must reset
// the check time. Cleared means present and null; otherwise the column is absent and the local
// time survives the update.
TEST_F(CloudRowReadersTest, APulledHolidayRegionOtherThanTheLocalOneClearsTheCheckTime)
{
    struct Case {
        const char *name;
        const char *wireRegion;
        QString localCountry;
        std::optional<QString> localSubdivision;
        bool cleared;
    };
    // A region matches only if both country and subdivision do. DE-BY against DE-BE differs
    // although the country is the same, and a null subdivision differs from a local DE-BY. Empty
    // text counts as no subdivision, so it matches a local row that has none.
    const Case cases[] = {
        {"same country, national", R"("holiday_country_code": "IT")", "IT", std::nullopt, false},
        {"an empty subdivision is none", R"("holiday_country_code": "IT", "holiday_subdivision_code": "")",
         "IT", std::nullopt, false},
        {"same region", R"("holiday_country_code": "DE", "holiday_subdivision_code": "DE-BY")", "DE",
         QStringLiteral("DE-BY"), false},
        {"other country", R"("holiday_country_code": "CH")", "IT", std::nullopt, true},
        {"other subdivision", R"("holiday_country_code": "DE", "holiday_subdivision_code": "DE-BE")", "DE",
         QStringLiteral("DE-BY"), true},
        {"region dropped", R"("holiday_country_code": "DE", "holiday_subdivision_code": null)", "DE",
         QStringLiteral("DE-BY"), true},
        {"country missing on the wire", "", "IT", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The comma is added only when the region text is not empty. With no region the row goes
        // straight from company_code to updated_at; a stray comma would break the JSON and leave
        // an empty object.
        const QString wire =
            QStringLiteral(R"({"id": 1, "company_code": "ACME", %1%2"updated_at": "2025-01-01"})")
                .arg(QString::fromUtf8(c.wireRegion), *c.wireRegion ? ", " : "");
        CompanyAttendanceSetting local;
        local.id = 1;
        local.companyCode = "ACME";
        local.holidayCountryCode = c.localCountry;
        local.holidaySubdivisionCode = c.localSubdivision;
        // Gives the local row a check time that a change of region can take away.
        local.holidaysCheckedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0));
        // The local row is passed by pointer so the reader can compare regions. The temporary
        // UTF-8 bytes live until the end of this statement, and json() copies them before that.
        const auto pulled =
            companyAttendanceSettingFromCloud(CloudRow(json(wire.toUtf8().constData())), &local);
        EXPECT_EQ(pulled.holidaysCheckedAt.isPresent(), c.cleared);
        if (c.cleared) {
            EXPECT_EQ(pulled.holidaysCheckedAt.value(), std::nullopt);
        }
    }
}

// Status, source and fetch time fall back to proposed, manual and null when their value is
// unknown, null, of another type or missing. The last case gives neither status nor source, so it
// covers the missing keys as well.
TEST_F(CloudRowReadersTest, HolidaysFallBackWhereOtherTablesFail)
{
    struct Case {
        const char *name;
        QJsonObject changes;
        HolidayStatus status;
        HolidaySource source;
        std::optional<QDateTime> fetchedAt;
    };
    const QList<Case> cases = {
        {"known names", {{"status", "confirmed"}, {"source", "nager"}, {"fetched_at", "2025-01-02T03:04:05"}},
         HolidayStatus::confirmed, HolidaySource::nager, local(2025, 1, 2, 3, 4, 5)},
        {"unknown names", {{"status", "maybe"}, {"source", "oracle"}, {"fetched_at", "yesterday"}},
         HolidayStatus::proposed, HolidaySource::manual, std::nullopt},
        {"null and other types", {{"status", QJsonValue()}, {"source", 3}, {"fetched_at", 5}},
         HolidayStatus::proposed, HolidaySource::manual, std::nullopt},
        {"empty date text", {{"fetched_at", ""}}, HolidayStatus::proposed, HolidaySource::manual, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject row = json(R"({"id": 1, "company_code": "ACME", "date": "2025-12-25", "name": "Natale",
                                   "updated_at": "2025-01-01T00:00:00"})");
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        const auto holiday = companyHolidayFromCloud(CloudRow(row));
        EXPECT_EQ(holiday.status.value(), c.status);
        EXPECT_EQ(holiday.source.value(), c.source);
        EXPECT_EQ(holiday.fetchedAt.value(), c.fetchedAt);
        // A date without a time reads as midnight local time, here 25 December 2025 at 00:00, so
        // the calendar day does not shift with the zone.
        EXPECT_EQ(holiday.date.value(), local(2025, 12, 25));
    }
    // The leniency does not extend to updated_at: text that is no timestamp still fails the row,
    // whereas the same kind of text in fetched_at only gives null.
    EXPECT_THROW(companyHolidayFromCloud(CloudRow(json(
                     R"({"id": 1, "company_code": "ACME", "date": "2025-12-25", "name": "Natale", "updated_at": "x"})"))),
                 CloudRowError);
}

// Three outcomes must stay apart: a missing key leaves the local column alone, a null writes null,
// and a value writes that value.
TEST_F(CloudRowReadersTest, CompanyRowWritesPresentOnlyColumnsOnlyWhenTheKeyIsThere)
{
    const QJsonObject base = json(R"({"id": 1, "company_code": "ACME", "company_name": "Acme",
                                      "activated_at": "2025-01-02T08:00:00"})");
    const auto bare = companyLicenseFromCloud(CloudRow(base));
    EXPECT_FALSE(bare.adminPassword.isPresent());
    EXPECT_FALSE(bare.demoRows.isPresent());
    EXPECT_FALSE(bare.deletionScheduledFor.isPresent());

    // The later steps keep changing this one object, so their order matters: each read sees all
    // the earlier changes.
    QJsonObject full = base;
    full.insert("admin_password", QJsonValue());
    full.insert("demo_rows", json(R"({"clients": [1, 2]})"));
    full.insert("deletion_scheduled_for", QJsonValue());
    const auto cleared = companyLicenseFromCloud(CloudRow(full));
    EXPECT_EQ(cleared.adminPassword, Value<std::optional<QString>>(std::optional<QString>()));
    // The JSON object is stored as compact text, so the spaces of the input are gone: {"clients":
    // [1, 2]} becomes {"clients":[1,2]}.
    EXPECT_EQ(cleared.demoRows.value(), std::optional<QString>(R"({"clients":[1,2]})"));
    EXPECT_EQ(cleared.deletionScheduledFor, Value<std::optional<QDateTime>>(std::optional<QDateTime>()));

    full.insert("demo_rows", QJsonValue());
    // A JSON null gives a null column and not the text "null".
    EXPECT_EQ(companyLicenseFromCloud(CloudRow(full)).demoRows.value(), std::nullopt);
    // Removed last because the reads above need the name. The same row was read just before with
    // it, so the error can only come from its absence.
    full.remove("company_name");
    EXPECT_THROW(companyLicenseFromCloud(CloudRow(full)), CloudRowError);
}

} // namespace
