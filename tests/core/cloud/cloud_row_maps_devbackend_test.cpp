// The row map of every push operation, as one table of golden cases: pushed
// while the network is down, the queued payload must be exactly the golden
// map (keys, values, left-out keys, remote paths instead of local paths);
// sent afterwards, the stand-in must take every key of it (so its cloud
// tables have every column the maps send) and give the values back.
#include "cloud_sync_fixture.h"

#include <QJsonDocument>

#include <zlib.h>

using namespace cloud_sync_testing;

namespace {

// One list of golden cases is walked three times: each record is pushed while offline and stays
// queued, its queued payload is compared with the expected map, and after the queue has been sent
// its cloud row is compared with that payload. The records are built here as local times in March
// 2025 and captured by value in the push closures. A case finds its payload and its cloud row by
// table name and id, so this pair must be unique in the list. Signing in and seeding need the
// network and therefore come before going offline.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// The payload has to hold this text byte for byte once unpacked, so it is written the way the
// service writes paths: no blanks, keys in this order, whole "ts" values without a fraction. The
// middle point has no "spd" while the first has 0.0, which checks that a missing speed is not
// turned into zero, nor a zero speed dropped.
const QString kPathJson =
    QStringLiteral(R"([{"lat":38.5,"lng":-120.2,"ts":1500,"spd":0.0},{"lat":40.7,"lng":-120.95,"ts":2500},)"
                   R"({"lat":43.252,"lng":-126.453,"ts":3500,"spd":1.5}])");

// Unpacks one complete gzip stream in a single call. Broken, cut or oversized input gives an empty
// array instead of partial data, so the caller's comparison fails plainly.
QByteArray gunzip(const QByteArray &compressed)
{
    z_stream stream{};
    // 15 is the largest window zlib knows, and adding 16 makes it accept a gzip header and nothing
    // else. A payload in bare zlib format would therefore fail here, which pins down the container
    // and not just the content.
    inflateInit2(&stream, 15 + 16);
    // 64 KiB is the limit for the unpacked text. The paths in this list are a few hundred bytes at
    // most; a longer golden path would need a larger buffer, or the function would return nothing.
    QByteArray out(1 << 16, '\0');
    // zlib declares its input pointer without const but does not write through it, so casting the
    // const away leaves the caller's bytes untouched.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // Only Z_STREAM_END means that the whole stream was read and its checksum matched. In that
    // case total_out is the true length, and otherwise the result is cut to zero.
    out.truncate(result == Z_STREAM_END ? static_cast<qsizetype>(stream.total_out) : 0);
    return out;
}

// The table and id are not handed to the push; they say where its row must turn up. They have to
// agree with the record inside the closure, or the case compares an empty payload.
struct GoldenCase {
    const char *name;
    QString table;
    qint64 id;
    // Gives true when the row was sent at once and false when it was not, which is what the
    // offline pass expects.
    std::function<QCoro::Task<bool>(CloudSyncService &)> push;
    QJsonObject expected;
};

// Builds the shared records first, then the maps that several cases have in common, and last the
// list. Cases stand in the order in which they are pushed, which matters for rows that depend on a
// parent.
QList<GoldenCase> goldenCases()
{
    // The text forms of at(14, 9, 30) and at(15, 10, 45), the two moments most records use. They
    // carry milliseconds but no zone, so the golden maps are the same on a machine in any time
    // zone. If the arguments in a record change, the matching text has to change as well.
    const QString t0 = QStringLiteral("2025-03-14T09:30:00.000");
    const QString t1 = QStringLiteral("2025-03-15T10:45:00.000");
    // Marks a key that is sent with the value null, which the cloud row then takes over. That
    // differs from a key left out, where the cloud keeps what it has. The maps below depend on
    // this difference throughout.
    const QJsonValue null = QJsonValue::Null;

    const Client fullClient{.id = 2001,
                            .companyCode = "ACME",
                            .name = "Rossi Srl",
                            .address = "Via Roma 1",
                            .city = "Milano",
                            .province = "MI",
                            .latitude = 45.5,
                            .longitude = 9.25,
                            .phone = "021234",
                            .contactName = "Mario",
                            .contactPhone = "333",
                            .qrCodeRequired = true,
                            .noticeHours = 48,
                            .loginEmail = "rossi@acme.example",
                            .loginPassword = "pbkdf2$1000$c2FsdA==$a2V5",
                            .notes = "cancello blu",
                            .language = "de",
                            .createdAt = at(14, 9, 30)};
    // Sets only a handful of fields. The unset ones show up in the golden map as null, except the
    // language, whose key is missing altogether.
    Client plainClient{
        .id = 2002, .companyCode = "ACME", .name = "Bianchi", .noticeHours = 24, .createdAt = at(14, 9, 30)};
    // The password is set on purpose. The case pushes this client with false as second argument,
    // so the missing login_password key is the work of that argument and not of an empty field.
    plainClient.loginPassword = "pbkdf2$1000$c2FsdA==$a2V5";

    // The local signature files are named 2010_t.png and 2010_c.png, but the golden map expects
    // 2010_technician.png and 2010_client.png. The remote names must therefore be built from the
    // id and the role, not copied from the local file name.
    const Intervention approved{.id = 2010,
                                .companyCode = "ACME",
                                .clientId = 2001,
                                .clientName = "Rossi Srl",
                                .clientAddress = "Via Roma 1",
                                .clientContactName = "Mario",
                                .clientContactPhone = "333",
                                .qrCodeRequired = true,
                                .assignedTechnician = "Tecnico ACME",
                                .scheduledAt = at(14, 9, 30),
                                .officeNotes = "chiavi in portineria",
                                .startLatitude = 45.5,
                                .startLongitude = 9.25,
                                .startedAt = at(14, 9, 30),
                                .endLatitude = 45.75,
                                .endLongitude = 9.5,
                                .endedAt = at(15, 10, 45),
                                .technicianNotes = "tutto ok",
                                .technicianSignaturePath = "/home/u/Documents/signatures/2010_t.png",
                                .clientSignaturePath = "/home/u/Documents/signatures/2010_c.png",
                                .status = InterventionStatus::completed,
                                .approvalStatus = ReportApprovalStatus::approved,
                                .approvedAt = at(15, 10, 45),
                                .rejectionNote = std::nullopt,
                                .createdAt = at(14, 9, 30),
                                .completedAt = at(15, 10, 45)};
    // The counterpart of the approved one. The technician's signature path is an empty text and
    // the client's is not set at all, and both have to become null. As the report is not approved,
    // there is no remote report path either.
    const Intervention pending{.id = 2011,
                               .companyCode = "ACME",
                               .clientName = "Bianchi",
                               .technicianSignaturePath = "",
                               .approvalStatus = ReportApprovalStatus::pendingApproval,
                               .rejectionNote = "manca firma",
                               .createdAt = at(14, 9, 30)};

    // The KML text itself does not travel in the row. Having one makes the map carry the remote
    // path ACME/campaign-kml/2020.kmz, made from the company code and the id.
    const AdulticideCampaign tracked{.id = 2020,
                                     .companyCode = "ACME",
                                     .clientId = 2001,
                                     .clientName = "Rossi Srl",
                                     .name = "Zanzare 2025",
                                     .assignedTechnician = "Tecnico ACME",
                                     .kmlTrackBase = "<kml/>",
                                     .technicianPathJson = kPathJson,
                                     .lengthMeters = 1234.5,
                                     .trackingStatus = CampaignTrackingStatus::completed,
                                     .approvalStatus = ReportApprovalStatus::pendingApproval,
                                     .createdAt = at(14, 9, 30),
                                     .startedAt = at(14, 9, 30),
                                     .completedAt = at(15, 10, 45)};
    // An empty KML text counts as no route and gives a null path. The recorded path is not set
    // here, so both of its encodings are null, unlike in the next record.
    const AdulticideCampaign unrecorded{.id = 2021,
                                        .companyCode = "ACME",
                                        .name = "Senza percorso",
                                        .kmlTrackBase = "",
                                        .createdAt = at(14, 9, 30)};
    // An empty text is a recording without points, not a missing recording. It is encoded as an
    // empty polyline and as a compressed "[]" instead of two nulls.
    const AdulticideCampaign emptyPath{.id = 2022,
                                       .companyCode = "ACME",
                                       .name = "Percorso vuoto",
                                       .technicianPathJson = "",
                                       .createdAt = at(14, 9, 30)};
    // A path JSON written by hand: blanks, keys out of order, a whole "ts"
    // with a fraction part, a null speed.
    const AdulticideCampaign untidyPath{.id = 2023,
                                        .companyCode = "ACME",
                                        .name = "Percorso a mano",
                                        .technicianPathJson =
                                            R"([ {"lng": 9, "lat": 45, "ts": 1500.0, "spd": null}, )"
                                            R"({"lat": 45.5, "lng": 9.25, "ts": 2500, "spd": 2} ])",
                                        .createdAt = at(14, 9, 30)};
    // For paths that cannot be encoded. The cases pass one with a point lacking its longitude and
    // one with a latitude of a million degrees. In both, the two path keys must be left out and
    // the rest of the row still sent.
    const auto unreadablePath = [](qint64 id, const QString &pathJson) {
        return AdulticideCampaign{.id = id,
                                  .companyCode = "ACME",
                                  .name = "Percorso illeggibile",
                                  .technicianPathJson = pathJson,
                                  .createdAt = at(14, 9, 30)};
    };

    // An article of the built-in defaults whose photo column holds photo.
    const auto articleWithPhoto = [](qint64 id, const QString &photo) {
        // These values are repeated in articleWithoutPhotoMap below, so the two have to be changed
        // together. The code is made from the id, for example C2101 for 2101, to keep the articles
        // apart.
        return ArticleCatalogItem{.id = id,
                                  .companyCode = "ACME",
                                  .code = QStringLiteral("C%1").arg(id),
                                  .name = "Gel",
                                  .category = "Altro",
                                  .photoPlaceholder = photo,
                                  .registrationNumber = "N/A",
                                  .activeIngredient = "",
                                  .standardDose = 0.0,
                                  .unit = "pz",
                                  .criticalStockThreshold = 500.0};
    };
    // Expected when the photo column holds no usable picture: the photo key is present and null.
    // The unset target activity is null too, while the empty active ingredient stays an empty
    // text, so emptiness alone does not turn a column into null.
    const auto articleWithoutPhotoMap = [null](qint64 id) {
        return QJsonObject{{"id", id},
                           {"company_code", "ACME"},
                           {"code", QStringLiteral("C%1").arg(id)},
                           {"name", "Gel"},
                           {"category", "Altro"},
                           {"photo_placeholder", null},
                           {"registration_number", "N/A"},
                           {"active_ingredient", ""},
                           {"standard_dose", 0.0},
                           {"unit", "pz"},
                           {"target_activity_type", null},
                           {"critical_stock_threshold", 500.0}};
    };

    // The golden map of the pending intervention 2011. The rejection note is sent although the
    // approval is still pending, and the status is the record's default, since the record does not
    // set one.
    const QJsonObject interventionBase{{"company_code", "ACME"},
                                       {"client_id", null},
                                       {"client_name", "Bianchi"},
                                       {"client_address", null},
                                       {"client_contact_name", null},
                                       {"client_contact_phone", null},
                                       {"qr_code_required", false},
                                       {"assigned_technician", null},
                                       {"scheduled_at", null},
                                       {"office_notes", null},
                                       {"start_latitude", null},
                                       {"start_longitude", null},
                                       {"started_at", null},
                                       {"end_latitude", null},
                                       {"end_longitude", null},
                                       {"ended_at", null},
                                       {"technician_notes", null},
                                       {"technician_signature_path", null},
                                       {"client_signature_path", null},
                                       {"pdf_remote_path", null},
                                       {"status", "inProgress"},
                                       {"approval_status", "pendingApproval"},
                                       {"approved_at", null},
                                       {"rejection_note", "manca firma"},
                                       {"created_at", t0},
                                       {"completed_at", null},
                                       {"id", 2011}};
    // Used as it stands for campaign 2021, and as the starting point of campaignMap for the other
    // campaigns without a route. A change to a key here therefore reaches several cases.
    const QJsonObject campaignNulls{{"id", 2021},
                                    {"company_code", "ACME"},
                                    {"client_id", null},
                                    {"client_name", null},
                                    {"name", "Senza percorso"},
                                    {"assigned_technician", null},
                                    {"kml_remote_path", null},
                                    {"technician_path_encoded", null},
                                    {"technician_path_points_gz", null},
                                    {"length_meters", 0.0},
                                    {"tracking_status", "notStarted"},
                                    {"approval_status", "notSubmitted"},
                                    {"rejection_note", null},
                                    {"created_at", t0},
                                    {"started_at", null},
                                    {"completed_at", null},
                                    {"approved_at", null}};
    // A campaign map that differs from campaignNulls in its id, name and path
    // keys; an undefined path value leaves its key out (so the cloud keeps
    // the path it has).
    const auto campaignMap = [campaignNulls](qint64 id, const QString &name, const QJsonValue &encoded,
                                             const QJsonValue &compressed) {
        // Works on a copy, so that one case's id, name and path do not leak into the next.
        QJsonObject map = campaignNulls;
        map.insert("id", id);
        map.insert("name", name);
        // The key is already there with null, copied from campaignNulls. Inserting an undefined
        // value into a QJsonObject removes the key, so leftOut turns null into absent, whereas a
        // text simply replaces the null.
        map.insert("technician_path_encoded", encoded);
        map.insert("technician_path_points_gz", compressed);
        return map;
    };
    const QJsonValue leftOut = QJsonValue::Undefined;

    // The push closures capture by value because they run in the test, long after the local
    // records of this function are gone. Only the closure that builds a map on the spot captures
    // by reference, as it is called before the return.
    return {
        {"client with password and language",
         "clients",
         2001,
         [=](CloudSyncService &s) { return s.pushClient(fullClient); },
         {{"id", 2001},
          {"company_code", "ACME"},
          {"name", "Rossi Srl"},
          {"address", "Via Roma 1"},
          {"city", "Milano"},
          {"province", "MI"},
          {"latitude", 45.5},
          {"longitude", 9.25},
          {"phone", "021234"},
          {"contact_name", "Mario"},
          {"contact_phone", "333"},
          {"qr_code_required", true},
          {"notice_hours", 48},
          {"login_email", "rossi@acme.example"},
          {"login_password", "pbkdf2$1000$c2FsdA==$a2V5"},
          {"notes", "cancello blu"},
          {"language", "de"},
          {"created_at", t0}}},
        {"client without password and language: both keys left out",
         "clients",
         2002,
         [=](CloudSyncService &s) { return s.pushClient(plainClient, false); },
         {{"id", 2002},
          {"company_code", "ACME"},
          {"name", "Bianchi"},
          {"address", null},
          {"city", null},
          {"province", null},
          {"latitude", null},
          {"longitude", null},
          {"phone", null},
          {"contact_name", null},
          {"contact_phone", null},
          {"qr_code_required", false},
          {"notice_hours", 24},
          {"login_email", null},
          {"notes", null},
          {"created_at", t0}}},
        {"technician",
         "technicians",
         2003,
         [=](CloudSyncService &s) {
             // The hire date is a day without a time of its own. It is sent as midnight in the
             // full date-time form, 2025-03-01T00:00:00.000, and not as a date alone.
             return s.pushTechnician(Technician{.id = 2003,
                                                .companyCode = "ACME",
                                                .fullName = "Luca Verdi",
                                                .technicianCode = "T7",
                                                .phoneNumber = "345",
                                                .loginEmail = "luca@acme.example",
                                                .loginPassword = "pbkdf2$x",
                                                .hireDate = at(1, 0),
                                                .isActive = true,
                                                .createdAt = at(14, 9, 30)});
         },
         {{"id", 2003},
          {"company_code", "ACME"},
          {"full_name", "Luca Verdi"},
          {"technician_code", "T7"},
          {"phone_number", "345"},
          {"login_email", "luca@acme.example"},
          {"login_password", "pbkdf2$x"},
          {"hire_date", "2025-03-01T00:00:00.000"},
          {"is_active", true},
          {"created_at", t0}}},
        {"technician without password",
         "technicians",
         2004,
         [=](CloudSyncService &s) {
             // A password is set and then withheld by the false argument, so the golden map has no
             // login_password key. The unset phone, e-mail and hire date are sent as null, and
             // false for is_active is a value like any other.
             return s.pushTechnician(Technician{.id = 2004,
                                                .companyCode = "ACME",
                                                .fullName = "Anna",
                                                .technicianCode = "T8",
                                                .loginPassword = "pbkdf2$y",
                                                .isActive = false,
                                                .createdAt = at(14, 9, 30)},
                                     false);
         },
         {{"id", 2004},
          {"company_code", "ACME"},
          {"full_name", "Anna"},
          {"technician_code", "T8"},
          {"phone_number", null},
          {"login_email", null},
          {"hire_date", null},
          {"is_active", false},
          {"created_at", t0}}},
        {"company registry row: six columns, the password only when asked",
         "company_licenses",
         5000,
         [=](CloudSyncService &s) {
             // The record also fills demoRows and deletionScheduledFor, and the golden map has
             // neither. They must stay out of the row, and the password stays out as well because
             // of the false argument.
             return s.pushLicense(CompanyLicense{.id = 5000,
                                                 .companyCode = "GOLD",
                                                 .companyName = "Gold Srl",
                                                 .activatedAt = at(14, 9, 30),
                                                 .adminEmail = "office@gold.example",
                                                 .adminPassword = "pbkdf2$z",
                                                 .demoRows = "[1,2]",
                                                 .deletionScheduledFor = at(15, 10, 45)},
                                  false);
         },
         {{"id", 5000},
          {"company_code", "GOLD"},
          {"company_name", "Gold Srl"},
          {"activated_at", t0},
          {"admin_email", "office@gold.example"}}},
        {"company registry row with the password",
         "company_licenses",
         5001,
         [=](CloudSyncService &s) {
             // Called without the second argument, which means that the password is sent. The
             // admin e-mail is not set and goes out as null, so its key is there in both registry
             // cases.
             return s.pushLicense(CompanyLicense{.id = 5001,
                                                 .companyCode = "SILV",
                                                 .companyName = "Silver",
                                                 .activatedAt = at(14, 9, 30),
                                                 .adminPassword = "pbkdf2$w"});
         },
         {{"id", 5001},
          {"company_code", "SILV"},
          {"company_name", "Silver"},
          {"activated_at", t0},
          {"admin_email", null},
          {"admin_password", "pbkdf2$w"}}},
        {"operator settings",
         "super_admin_settings",
         7,
         [=](CloudSyncService &s) {
             // The table name ends in "_settings" but does not begin with "company_", so the check
             // of conflict columns further down expects none for this row.
             return s.pushSuperAdminSetting(SuperAdminSetting{
                 .id = 7, .slug = "GOLDEN", .passwordHash = "pbkdf2$s", .updatedAt = at(14, 9, 30)});
         },
         {{"id", 7}, {"slug", "GOLDEN"}, {"password_hash", "pbkdf2$s"}, {"updated_at", t0}}},
        {"company holiday: status and source by name",
         "company_holidays",
         -42,
         [=](CloudSyncService &s) {
             // Midnight must be written in local time. Converted to UTC from a zone one hour
             // ahead, 25 December 00:00 would become 24 December 23:00 and the holiday would fall
             // on the wrong day. Status and source are sent by name, so renumbering the enums
             // would not change stored rows. The id is negative and must keep its sign.
             return s.pushCompanyHoliday(
                 CompanyHoliday{.id = -42,
                                .companyCode = "ACME",
                                .date = QDateTime(QDate(2025, 12, 25), QTime(0, 0), Qt::LocalTime),
                                .name = "Natale",
                                .status = HolidayStatus::confirmed,
                                .source = HolidaySource::openHolidays,
                                .countryCode = "IT",
                                .subdivisionCode = std::nullopt,
                                .fetchedAt = at(14, 9, 30),
                                .reviewedAt = at(15, 10, 45),
                                .reviewedBy = "office",
                                .updatedAt = at(15, 10, 45)});
         },
         {{"id", -42},
          {"company_code", "ACME"},
          {"date", "2025-12-25T00:00:00.000"},
          {"name", "Natale"},
          {"status", "confirmed"},
          {"source", "openHolidays"},
          {"country_code", "IT"},
          {"subdivision_code", null},
          {"fetched_at", t0},
          {"reviewed_at", t1},
          {"reviewed_by", "office"},
          {"updated_at", t1}}},
        {"larvicide campaign",
         "larvicide_campaigns",
         2030,
         [=](CloudSyncService &s) {
             // The missing rejection note is sent as null rather than left out, so that an
             // approval also clears a note the cloud may still hold from an earlier rejection.
             return s.pushLarvicideCampaign(
                 LarvicideCampaign{.id = 2030,
                                   .companyCode = "ACME",
                                   .clientId = 2001,
                                   .clientName = "Rossi Srl",
                                   .name = "Tombini",
                                   .assignedTechnician = "Tecnico ACME",
                                   .approvalStatus = ReportApprovalStatus::approved,
                                   .rejectionNote = std::nullopt,
                                   .createdAt = at(14, 9, 30),
                                   .completedAt = at(15, 10, 45),
                                   .approvedAt = at(15, 10, 45)});
         },
         {{"id", 2030},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"client_name", "Rossi Srl"},
          {"name", "Tombini"},
          {"assigned_technician", "Tecnico ACME"},
          {"approval_status", "approved"},
          {"rejection_note", null},
          {"created_at", t0},
          {"completed_at", t1},
          {"approved_at", t1}}},
        {"adulticide campaign: KML path and both path encodings",
         "adulticide_campaigns",
         2020,
         [=](CloudSyncService &s) { return s.pushAdulticideCampaign(tracked); },
         {{"id", 2020},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"client_name", "Rossi Srl"},
          {"name", "Zanzare 2025"},
          {"assigned_technician", "Tecnico ACME"},
          {"kml_remote_path", "ACME/campaign-kml/2020.kmz"},
          {"technician_path_encoded", "_p~iF~ps|U_ulLnnqC_mqNvxq`@"},
          {"technician_path_points_gz", kPathJson},
          {"length_meters", 1234.5},
          {"tracking_status", "completed"},
          {"approval_status", "pendingApproval"},
          {"rejection_note", null},
          {"created_at", t0},
          {"started_at", t0},
          {"completed_at", t1},
          {"approved_at", null}}},
        {"adulticide campaign without a recorded path or route: nulls", "adulticide_campaigns", 2021,
         [=](CloudSyncService &s) { return s.pushAdulticideCampaign(unrecorded); }, campaignNulls},
        {"adulticide campaign with an empty recorded path: encodings of an empty path",
         "adulticide_campaigns", 2022,
         [=](CloudSyncService &s) { return s.pushAdulticideCampaign(emptyPath); },
         campaignMap(2022, "Percorso vuoto", "", "[]")},
        {"adulticide campaign with a hand-written path: both encodings of the points it holds",
         "adulticide_campaigns", 2023,
         [=](CloudSyncService &s) { return s.pushAdulticideCampaign(untidyPath); },
         campaignMap(2023, "Percorso a mano", "_atqG_y|u@_t`Boyo@",
                     R"([{"lat":45.0,"lng":9.0,"ts":1500},{"lat":45.5,"lng":9.25,"ts":2500,"spd":2.0}])")},
        {"adulticide campaign whose path is not a path JSON: both encodings left out", "adulticide_campaigns",
         2024,
         [=](CloudSyncService &s) {
             // Readable JSON, but the point has no "lng". The path as a whole is given up instead
             // of skipping the point, and both encodings are left out together.
             return s.pushAdulticideCampaign(unreadablePath(2024, R"([{"lat":45.0,"ts":1500}])"));
         },
         campaignMap(2024, "Percorso illeggibile", leftOut, leftOut)},
        {"adulticide campaign whose path lies beyond any polyline: both encodings left out",
         "adulticide_campaigns", 2025,
         [=](CloudSyncService &s) {
             // This point has all the fields it needs, and only its latitude is impossible. The
             // compressed form could hold such a number, yet it is left out along with the
             // polyline, so the cloud does not end up with one new and one old encoding of the
             // path.
             return s.pushAdulticideCampaign(unreadablePath(2025, R"([{"lat":1.0e6,"lng":9.0,"ts":1500}])"));
         },
         campaignMap(2025, "Percorso illeggibile", leftOut, leftOut)},
        {"ticket",
         "tickets",
         2040,
         [=](CloudSyncService &s) {
             // The status travels as the text "inProgress". Golden maps use such names for the
             // enum columns, so renaming an enumerator changes what is sent and shows up here.
             return s.pushTicket(Ticket{.id = 2040,
                                        .companyCode = "ACME",
                                        .clientId = 2001,
                                        .title = "Topi",
                                        .description = "in cantina",
                                        .status = TicketStatus::inProgress,
                                        .createdAt = at(14, 9, 30)});
         },
         {{"id", 2040},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"title", "Topi"},
          {"description", "in cantina"},
          {"status", "inProgress"},
          {"created_at", t0}}},
        {"ticket message: company code from the argument",
         "ticket_messages",
         2041,
         [=](CloudSyncService &s) {
             // The message is built without a company code, and the second argument supplies the
             // one in the map. The caller has to know the company of the ticket, because the
             // record cannot tell.
             return s.pushTicketMessage(TicketMessage{.id = 2041,
                                                      .ticketId = 2040,
                                                      .sender = TicketMessageSender::client,
                                                      .message = "grazie",
                                                      .sentAt = at(15, 10, 45)},
                                        "ACME");
         },
         {{"id", 2041},
          {"company_code", "ACME"},
          {"ticket_id", 2040},
          {"sender", "client"},
          {"message", "grazie"},
          {"sent_at", t1}}},
        {"client document: the remote path is a column already",
         "client_documents",
         2050,
         [=](CloudSyncService &s) {
             // The remote path goes through unchanged. Nothing is derived from the file name or
             // the id here, unlike for signatures and photos, whose columns hold local paths.
             return s.pushClientDocument(
                 ClientDocument{.id = 2050,
                                .companyCode = "ACME",
                                .clientId = 2001,
                                .title = "Contratto",
                                .fileName = "c.pdf",
                                .remoteStoragePath = "ACME/client-documents/2001/c.pdf",
                                .fileType = "pdf",
                                .visibleToTechnician = true,
                                .isReadByClient = false,
                                .uploadedAt = at(14, 9, 30)});
         },
         {{"id", 2050},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"title", "Contratto"},
          {"file_name", "c.pdf"},
          {"remote_storage_path", "ACME/client-documents/2001/c.pdf"},
          {"file_type", "pdf"},
          {"visible_to_technician", true},
          {"is_read_by_client", false},
          {"uploaded_at", t0}}},
        {"approved intervention: signature and report remote paths",
         "interventions",
         2010,
         [=](CloudSyncService &s) { return s.pushIntervention(approved); },
         {{"id", 2010},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"client_name", "Rossi Srl"},
          {"client_address", "Via Roma 1"},
          {"client_contact_name", "Mario"},
          {"client_contact_phone", "333"},
          {"qr_code_required", true},
          {"assigned_technician", "Tecnico ACME"},
          {"scheduled_at", t0},
          {"office_notes", "chiavi in portineria"},
          {"start_latitude", 45.5},
          {"start_longitude", 9.25},
          {"started_at", t0},
          {"end_latitude", 45.75},
          {"end_longitude", 9.5},
          {"ended_at", t1},
          {"technician_notes", "tutto ok"},
          {"technician_signature_path", "ACME/signatures/2010_technician.png"},
          {"client_signature_path", "ACME/signatures/2010_client.png"},
          {"pdf_remote_path", "ACME/intervention-pdfs/2010.pdf"},
          {"status", "completed"},
          {"approval_status", "approved"},
          {"approved_at", t1},
          {"rejection_note", null},
          {"created_at", t0},
          {"completed_at", t1}}},
        {"intervention not approved, empty signature path: nulls", "interventions", 2011,
         [=](CloudSyncService &s) { return s.pushIntervention(pending); }, interventionBase},
        {"intervention activity: no company code",
         "intervention_activities",
         2012,
         [=](CloudSyncService &s) {
             // The map has no company_code; the row is tied to a company only through its
             // intervention. That parent, 2010, stands earlier in this list, which matters because
             // the cloud takes children only after it.
             return s.pushInterventionActivity(
                 InterventionActivity{.id = 2012,
                                      .interventionId = 2010,
                                      .activityType = TechnicianActivityType::monitoraggioVolanti,
                                      .completed = true,
                                      .completedAt = at(15, 10, 45),
                                      .note = "ok",
                                      .selectedArticleCode = "A1"});
         },
         {{"id", 2012},
          {"intervention_id", 2010},
          {"activity_type", "monitoraggioVolanti"},
          {"completed", true},
          {"completed_at", t1},
          {"note", "ok"},
          {"selected_article_code", "A1"}}},
        {"company vehicle",
         "company_vehicles",
         2060,
         [=](CloudSyncService &s) {
             // The four expiry dates are set and unset in turn, so a date written under a
             // neighbouring key would put a null where a time is expected. The "ò" in the model
             // checks that text outside ASCII survives the queue and the transfer.
             return s.pushCompanyVehicle(CompanyVehicle{.id = 2060,
                                                        .companyCode = "ACME",
                                                        .plate = "AB123CD",
                                                        .make = "Fiat",
                                                        .model = "Doblò",
                                                        .assignedTechnicianName = "Tecnico ACME",
                                                        .insuranceExpiresAt = at(14, 9, 30),
                                                        .inspectionExpiresAt = std::nullopt,
                                                        .roadTaxExpiresAt = at(15, 10, 45),
                                                        .maintenanceExpiresAt = std::nullopt,
                                                        .notes = "gomme",
                                                        .createdAt = at(14, 9, 30),
                                                        .updatedAt = at(15, 10, 45)});
         },
         {{"id", 2060},
          {"company_code", "ACME"},
          {"plate", "AB123CD"},
          {"make", "Fiat"},
          {"model", "Doblò"},
          {"assigned_technician_name", "Tecnico ACME"},
          {"insurance_expires_at", t0},
          {"inspection_expires_at", null},
          {"road_tax_expires_at", t1},
          {"maintenance_expires_at", null},
          {"notes", "gomme"},
          {"created_at", t0},
          {"updated_at", t1}}},
        {"installer release: company PLATFORM, no file_ready_at",
         "app_releases",
         2070,
         [=](CloudSyncService &s) {
             // The record names no company, and the map has to say PLATFORM. It does set
             // fileReadyAt, which must not be sent: the golden map has no key for it, so a push
             // cannot overwrite what the cloud holds there.
             return s.pushAppRelease(AppRelease{.id = 2070,
                                                .platform = AppReleasePlatform::windows,
                                                .versionLabel = "1.1.4",
                                                .note = "fix",
                                                .fileName = "setup.exe",
                                                .remoteStoragePath = "PLATFORM/app-releases/setup.exe",
                                                .uploadedAt = at(14, 9, 30),
                                                .fileReadyAt = at(15, 10, 45)});
         },
         {{"id", 2070},
          {"company_code", "PLATFORM"},
          {"platform", "windows"},
          {"version_label", "1.1.4"},
          {"note", "fix"},
          {"file_name", "setup.exe"},
          {"remote_storage_path", "PLATFORM/app-releases/setup.exe"},
          {"uploaded_at", t0}}},
        {"technician attendance",
         "technician_attendances",
         2080,
         [=](CloudSyncService &s) {
             // A shift still running: both clock-out values are null but their keys are sent.
             // Actual and rounded times have separate keys, although the clock-in pair happens to
             // hold the same moment.
             return s.pushTechnicianAttendance(TechnicianAttendance{.id = 2080,
                                                                    .companyCode = "ACME",
                                                                    .technicianId = 1001,
                                                                    .technicianName = "Tecnico ACME",
                                                                    .clockInAt = at(14, 9, 30),
                                                                    .clockInRounded = at(14, 9, 30),
                                                                    .clockOutAt = std::nullopt,
                                                                    .clockOutRounded = std::nullopt,
                                                                    .breakMinutes = 30,
                                                                    .createdAt = at(14, 9, 30)});
         },
         {{"id", 2080},
          {"company_code", "ACME"},
          {"technician_id", 1001},
          {"technician_name", "Tecnico ACME"},
          {"clock_in_at", t0},
          {"clock_in_rounded", t0},
          {"clock_out_at", null},
          {"clock_out_rounded", null},
          {"break_minutes", 30},
          {"created_at", t0}}},
        {"warehouse movement",
         "warehouse_movements",
         2090,
         [=](CloudSyncService &s) {
             // The quantity is a fraction on purpose, so that a conversion to a whole number would
             // show. The accented reason has to come back from the cloud unchanged as well.
             return s.pushWarehouseMovement(WarehouseMovement{.id = 2090,
                                                              .interventionId = 2010,
                                                              .companyCode = "ACME",
                                                              .articleCode = "A1",
                                                              .quantity = 2.5,
                                                              .reason = "Attività: Derattizzazione",
                                                              .occurredAt = at(15, 10, 45)});
         },
         {{"id", 2090},
          {"company_code", "ACME"},
          {"intervention_id", 2010},
          {"article_code", "A1"},
          {"quantity", 2.5},
          {"reason", "Attività: Derattizzazione"},
          {"occurred_at", t1}}},
        {"warehouse stock item: no date-time",
         "warehouse_stock_items",
         2091,
         [=](CloudSyncService &s) {
             // 12.25 can be held exactly in binary, like 45.5, 9.25 and the other fractions in
             // these records. The numbers can therefore be compared as printed text without a
             // tolerance.
             return s.pushWarehouseStockItem(WarehouseStockItem{.id = 2091,
                                                                .companyCode = "ACME",
                                                                .articleCode = "A1",
                                                                .articleName = "Esca",
                                                                .unit = "kg",
                                                                .quantityOnHand = 12.25});
         },
         {{"id", 2091},
          {"company_code", "ACME"},
          {"article_code", "A1"},
          {"article_name", "Esca"},
          {"unit", "kg"},
          {"quantity_on_hand", 12.25}}},
        {"article with a photo: remote path from the sanitised code",
         "article_catalog_items",
         2100,
         [=](CloudSyncService &s) {
             // The remote name comes from the article code, not from the local file. In "RAT/01 x"
             // the slash and the blank each become "_", which gives RAT_01_x, and the extension
             // .jpg is taken over from the local path. The code column itself keeps its original
             // spelling.
             return s.pushArticle(
                 ArticleCatalogItem{.id = 2100,
                                    .companyCode = "ACME",
                                    .code = "RAT/01 x",
                                    .name = "Esca topi",
                                    .category = "Esche",
                                    .photoPlaceholder = "/home/u/Documents/art_RAT_01_x_1700000000000.jpg",
                                    .registrationNumber = "R-1",
                                    .activeIngredient = "brodifacoum",
                                    .standardDose = 0.5,
                                    .unit = "kg",
                                    .criticalStockThreshold = 10.0,
                                    .targetActivityType = TechnicianActivityType::derattizzazione});
         },
         {{"id", 2100},
          {"company_code", "ACME"},
          {"code", "RAT/01 x"},
          {"name", "Esca topi"},
          {"category", "Esche"},
          {"photo_placeholder", "ACME/article-photos/RAT_01_x.jpg"},
          {"registration_number", "R-1"},
          {"active_ingredient", "brodifacoum"},
          {"standard_dose", 0.5},
          {"unit", "kg"},
          {"target_activity_type", "derattizzazione"},
          {"critical_stock_threshold", 10.0}}},
        {"article with the placeholder picture: no photo", "article_catalog_items", 2101,
         [=](CloudSyncService &s) {
             // This path does have an extension, so an extension alone does not make a photo. The
             // bundled placeholder picture has to be recognised and sent as null, or the row would
             // point to an object that is not uploaded for it.
             return s.pushArticle(articleWithPhoto(2101, "assets/mock/no_photo.png"));
         },
         articleWithoutPhotoMap(2101)},
        {"article whose photo path has no extension: no photo", "article_catalog_items", 2102,
         [=](CloudSyncService &s) { return s.pushArticle(articleWithPhoto(2102, "photo_without_ext")); },
         articleWithoutPhotoMap(2102)},
        {"article whose code holds a character beyond the basic plane: the name its upload uses",
         "article_catalog_items", 2103,
         [=](CloudSyncService &s) {
             // Starts from an article with a usable photo and then changes only its code, so the
             // remote name is the one thing under test.
             ArticleCatalogItem item = articleWithPhoto(2103, "/home/u/Documents/art_1.jpg");
             item.code = QStringLiteral("TOPO\U0001F400");
             return s.pushArticle(item);
         },
         [&] {
             // One "_" for each UTF-16 unit of the rat, as the upload names it.
             QJsonObject map = articleWithoutPhotoMap(2103);
             // The code column keeps the character as it is; only the file name is sanitised. Both
             // keys already exist in the copied map, so these inserts replace their values.
             map.insert("code", QStringLiteral("TOPO\U0001F400"));
             map.insert("photo_placeholder", "ACME/article-photos/TOPO__.jpg");
             return map;
         }()},
        {"client contract station",
         "client_contract_stations",
         2110,
         [=](CloudSyncService &s) {
             // A station without an article of its own sends null for it. The QR value is an
             // independent text and is not derived from the station code.
             return s.pushClientContractStation(
                 ClientContractStation{.id = 2110,
                                       .companyCode = "ACME",
                                       .clientId = 2001,
                                       .activityType = TechnicianActivityType::derattizzazione,
                                       .stationCode = "E1",
                                       .label = "Esterno 1",
                                       .articleCode = std::nullopt,
                                       .qrCodeValue = "QR-E1",
                                       .createdAt = at(14, 9, 30)});
         },
         {{"id", 2110},
          {"company_code", "ACME"},
          {"client_id", 2001},
          {"activity_type", "derattizzazione"},
          {"station_code", "E1"},
          {"label", "Esterno 1"},
          {"article_code", null},
          {"qr_code_value", "QR-E1"},
          {"created_at", t0}}},
        {"branding: logo remote path from a data URL",
         "company_branding_settings",
         -100,
         [=](CloudSyncService &s) {
             // The picture is embedded in the column as a data URL, and its bytes must not travel
             // in the row. Its type image/png gives the extension. The name is logo.png without an
             // id, so a company has a single logo path that later logos reuse.
             return s.pushCompanyBrandingSetting(
                 CompanyBrandingSetting{.id = -100,
                                        .companyCode = "ACME",
                                        .displayName = "Acme Disinfestazioni",
                                        .address = "Via Po 2",
                                        .vatNumber = "IT0123",
                                        .phone = "02",
                                        .email = "info@acme.example",
                                        .website = "acme.example",
                                        .footerNote = "grazie",
                                        .logoPlaceholder = "data:image/png;base64,iVBORw0KGgo=",
                                        .updatedAt = at(15, 10, 45)});
         },
         {{"id", -100},
          {"company_code", "ACME"},
          {"display_name", "Acme Disinfestazioni"},
          {"address", "Via Po 2"},
          {"vat_number", "IT0123"},
          {"phone", "02"},
          {"email", "info@acme.example"},
          {"website", "acme.example"},
          {"footer_note", "grazie"},
          {"logo_remote_path", "ACME/company-logos/logo.png"},
          {"updated_at", t1}}},
        {"attendance settings",
         "company_attendance_settings",
         -101,
         [=](CloudSyncService &s) {
             // The latitude is set and the longitude is not. Each is passed on for itself: half a
             // position is sent as a number and a null, not dropped as a pair.
             return s.pushCompanyAttendanceSetting(
                 CompanyAttendanceSetting{.id = -101,
                                          .companyCode = "ACME",
                                          .gpsCheckEnabled = true,
                                          .latitude = 45.5,
                                          .longitude = std::nullopt,
                                          .radiusMeters = 150.0,
                                          .holidayCountryCode = "IT",
                                          .holidaySubdivisionCode = "IT-25",
                                          .holidaysCheckedAt = at(14, 9, 30),
                                          .updatedAt = at(15, 10, 45)});
         },
         {{"id", -101},
          {"company_code", "ACME"},
          {"gps_check_enabled", true},
          {"latitude", 45.5},
          {"longitude", null},
          {"radius_meters", 150.0},
          {"holiday_country_code", "IT"},
          {"holiday_subdivision_code", "IT-25"},
          {"holidays_checked_at", t0},
          {"updated_at", t1}}},
        {"payroll settings: percentages as numbers",
         "company_payroll_settings",
         -102,
         [=](CloudSyncService &s) {
             // The seven percentages are all different, so two fields mixed up in the mapping
             // cannot cancel out. With similar names such as night_holiday_percent and
             // night_holiday_overtime_percent, equal values would hide a swap.
             return s.pushCompanyPayrollSetting(CompanyPayrollSetting{.id = -102,
                                                                      .companyCode = "ACME",
                                                                      .nightPercent = 25.0,
                                                                      .holidayPercent = 30.0,
                                                                      .nightHolidayPercent = 50.0,
                                                                      .overtimePercent = 15.5,
                                                                      .nightOvertimePercent = 35.0,
                                                                      .holidayOvertimePercent = 40.0,
                                                                      .nightHolidayOvertimePercent = 60.0,
                                                                      .updatedAt = at(15, 10, 45)});
         },
         {{"id", -102},
          {"company_code", "ACME"},
          {"night_percent", 25.0},
          {"holiday_percent", 30.0},
          {"night_holiday_percent", 50.0},
          {"overtime_percent", 15.5},
          {"night_overtime_percent", 35.0},
          {"holiday_overtime_percent", 40.0},
          {"night_holiday_overtime_percent", 60.0},
          {"updated_at", t1}}},
        {"intervention custom activity: no company code",
         "intervention_custom_activities",
         -2013,
         [=](CloudSyncService &s) {
             // Carries the name of the activity next to its id, and like the built-in activities
             // it has no company code. Its parent is again intervention 2010. False for completed
             // is sent as a value, while the unset time, note and article go out as null.
             return s.pushInterventionCustomActivity(
                 InterventionCustomActivity{.id = -2013,
                                            .interventionId = 2010,
                                            .customActivityId = 2120,
                                            .name = "Verifica trappole",
                                            .completed = false,
                                            .completedAt = std::nullopt,
                                            .note = std::nullopt,
                                            .selectedArticleCode = std::nullopt});
         },
         {{"id", -2013},
          {"intervention_id", 2010},
          {"custom_activity_id", 2120},
          {"name", "Verifica trappole"},
          {"completed", false},
          {"completed_at", null},
          {"note", null},
          {"selected_article_code", null}}},
        {"technician expense",
         "technician_expenses",
         2130,
         [=](CloudSyncService &s) {
             // Links to an attendance and to a technician by separate ids, 2080 and 1001, whose
             // different values show a mix-up of the two keys.
             return s.pushTechnicianExpense(TechnicianExpense{.id = 2130,
                                                              .companyCode = "ACME",
                                                              .attendanceId = 2080,
                                                              .technicianId = 1001,
                                                              .amount = 12.5,
                                                              .description = "pranzo",
                                                              .reimbursed = true,
                                                              .reimbursedAt = at(15, 10, 45),
                                                              .createdAt = at(14, 9, 30)});
         },
         {{"id", 2130},
          {"company_code", "ACME"},
          {"attendance_id", 2080},
          {"technician_id", 1001},
          {"amount", 12.5},
          {"description", "pranzo"},
          {"reimbursed", true},
          {"reimbursed_at", t1},
          {"created_at", t0}}},
        {"larvicide point: company code from the argument",
         "larvicide_points",
         2031,
         [=](CloudSyncService &s) {
             // As with ticket messages, the record holds no company code and the second argument
             // provides it. Latitude and longitude differ clearly, so swapped coordinates would be
             // noticed.
             return s.pushLarvicidePoint(LarvicidePoint{.id = 2031,
                                                        .campaignId = 2030,
                                                        .latitude = 45.25,
                                                        .longitude = 9.125,
                                                        .treated = true,
                                                        .recordedAt = at(15, 10, 45)},
                                         "ACME");
         },
         {{"id", 2031},
          {"company_code", "ACME"},
          {"campaign_id", 2030},
          {"latitude", 45.25},
          {"longitude", 9.125},
          {"treated", true},
          {"recorded_at", t1}}},
        {"material safety sheet",
         "company_material_safety_sheets",
         2140,
         [=](CloudSyncService &s) {
             // Like a client document, it already holds its remote path and sends it untouched,
             // including the folder of the company.
             return s.pushMaterialSafetySheet(
                 CompanyMaterialSafetySheet{.id = 2140,
                                            .companyCode = "ACME",
                                            .title = "Scheda esca",
                                            .fileName = "esca.pdf",
                                            .remoteStoragePath = "ACME/material-safety-sheets/esca.pdf",
                                            .fileType = "pdf",
                                            .uploadedAt = at(14, 9, 30)});
         },
         {{"id", 2140},
          {"company_code", "ACME"},
          {"title", "Scheda esca"},
          {"file_name", "esca.pdf"},
          {"remote_storage_path", "ACME/material-safety-sheets/esca.pdf"},
          {"file_type", "pdf"},
          {"uploaded_at", t0}}},
        {"article category",
         "article_categories",
         2150,
         [=](CloudSyncService &s) {
             return s.pushArticleCategory(ArticleCategoryRow{
                 .id = 2150, .companyCode = "ACME", .name = "Esche", .createdAt = at(14, 9, 30)});
         },
         {{"id", 2150}, {"company_code", "ACME"}, {"name", "Esche"}, {"created_at", t0}}},
        {"certification image as a data URL of type image/png",
         "company_certifications",
         2160,
         [=](CloudSyncService &s) {
             // Several certifications can exist for one company, so the remote name contains the
             // id: cert_2160.png. The extension comes from the type in the data URL, and there is
             // no local file name to take it from.
             return s.pushCompanyCertification(
                 CompanyCertification{.id = 2160,
                                      .companyCode = "ACME",
                                      .title = "ISO 9001",
                                      .imagePlaceholder = "data:image/png;base64,iVBORw0KGgo=",
                                      .uploadedAt = at(14, 9, 30)});
         },
         {{"id", 2160},
          {"company_code", "ACME"},
          {"title", "ISO 9001"},
          {"remote_storage_path", "ACME/company-certifications/cert_2160.png"},
          {"uploaded_at", t0}}},
        {"certification without an image: null",
         "company_certifications",
         2161,
         [=](CloudSyncService &s) {
             // An empty image text means that there is no image. The key is still sent with null,
             // so the cloud row does not keep a path to a picture that was removed.
             return s.pushCompanyCertification(CompanyCertification{.id = 2161,
                                                                    .companyCode = "ACME",
                                                                    .title = "Albo",
                                                                    .imagePlaceholder = "",
                                                                    .uploadedAt = at(14, 9, 30)});
         },
         {{"id", 2161},
          {"company_code", "ACME"},
          {"title", "Albo"},
          {"remote_storage_path", null},
          {"uploaded_at", t0}}},
        {"custom activity type",
         "custom_activity_types",
         2120,
         [=](CloudSyncService &s) {
             // The archived flag is false and must still be in the map, because a false that was
             // treated as missing would keep an old true in the cloud. The sort order is sent as a
             // number.
             return s.pushCustomActivityType(CustomActivityType{.id = 2120,
                                                                .companyCode = "ACME",
                                                                .name = "Verifica trappole",
                                                                .defaultArticleCode = "A1",
                                                                .sortOrder = 3,
                                                                .archived = false,
                                                                .createdAt = at(14, 9, 30),
                                                                .updatedAt = at(15, 10, 45)});
         },
         {{"id", 2120},
          {"company_code", "ACME"},
          {"name", "Verifica trappole"},
          {"default_article_code", "A1"},
          {"sort_order", 3},
          {"archived", false},
          {"created_at", t0},
          {"updated_at", t1}}},
        {"intervention station: anomaly photo remote path with a sanitised station code",
         "intervention_stations",
         2170,
         [=](CloudSyncService &s) {
             // The company argument is needed only for the folder of the photo path; the map has
             // no company_code key. The file name joins the intervention id and the sanitised
             // station code: 12 and "A/1 b" give 12_A_1_b.jpg. Intervention 12 is not pushed by
             // any case, so the test has to seed it first.
             return s.pushInterventionStation(
                 InterventionStation{.id = 2170,
                                     .interventionId = 12,
                                     .activityType = TechnicianActivityType::derattizzazione,
                                     .stationCode = "A/1 b",
                                     .label = "Magazzino",
                                     .unlockedByQr = true,
                                     .verified = true,
                                     .baitConsumption = BaitConsumption::p25,
                                     .anomaly = StationAnomaly::damaged,
                                     .anomalyPhotoPath = "/home/u/Documents/station_anomalies/12_A_1_b.jpg",
                                     .confirmedAt = at(15, 10, 45),
                                     .selectedArticleCode = "A1"},
                 "ACME");
         },
         {{"id", 2170},
          {"intervention_id", 12},
          {"activity_type", "derattizzazione"},
          {"station_code", "A/1 b"},
          {"label", "Magazzino"},
          {"unlocked_by_qr", true},
          {"verified", true},
          {"bait_consumption", "p25"},
          {"anomaly", "damaged"},
          {"anomaly_photo_path", "ACME/station-anomalies/12_A_1_b.jpg"},
          {"confirmed_at", t1},
          {"selected_article_code", "A1"}}},
    };
}

using CloudRowMapsTest = CloudSyncFixture;

TEST_F(CloudRowMapsTest, EveryPushSendsItsGoldenMapAndTheCloudTakesIt)
{
    // A single sign-in has to cover the whole list, in which rows of ACME, GOLD, SILV and PLATFORM
    // follow each other. It must happen while the cloud can still be reached.
    signInOperator();
    // The cloud takes an intervention's children only after their parent.
    seed("interventions", QJsonArray{QJsonObject{{"id", 12}, {"company_code", "ACME"}, {"client_name", "-"}}});
    // Built once and used by all the passes, so the comparison after sending looks at the very
    // cases that were pushed.
    const QList<GoldenCase> cases = goldenCases();
    // From here on pushes cannot get through, which leaves their payloads in the local queue where
    // they can be read before anything is sent.
    goOffline();
    for (const GoldenCase &c : cases) {
        // False is the expected answer and not a failure: the row was not sent now and waits in
        // the queue. The loop goes on after a wrong answer, so one run reports all the cases
        // concerned.
        EXPECT_FALSE(awaitTask(c.push(*service))) << c.name << ": sent while offline";
    }

    QHash<QString, QJsonObject> queued;
    for (const PendingPush &row : queuedPushes()) {
        // The key is built like "clients/2001". Ids alone would not do as a key across tables, and
        // a second row with the same table and id would silently replace the first in this hash.
        queued.insert(row.targetTableName + '/' + QString::number(row.recordId), payloadOf(row));
    }
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A case whose row was not queued gets an empty object here. It then fails in the
        // comparison below, under its own name, instead of crashing.
        QJsonObject payload = queued.value(c.table + '/' + QString::number(c.id));
        QJsonObject expected = c.expected;
        // The compressed path is checked by what it holds: the golden value
        // is the path JSON inside the gzip.
        if (expected.value("technician_path_points_gz").isString()) {
            // Undoes the encoding in reverse order, first Base64 and then gzip. The packed bytes
            // may differ between zlib builds for the same text, so only the unpacked text can be
            // compared. A missing or broken value unpacks to an empty array and fails the check.
            const QByteArray json = gunzip(
                QByteArray::fromBase64(payload.value("technician_path_points_gz").toString().toLatin1()));
            EXPECT_EQ(json, expected.value("technician_path_points_gz").toString().toUtf8());
            // Taken out of both copies once checked, since the golden text and the packed payload
            // would not match in the comparison of whole maps. For cases that expect null or no
            // key, nothing is removed and that comparison covers them.
            payload.remove("technician_path_points_gz");
            expected.remove("technician_path_points_gz");
        }
        // QJsonObject keeps its keys sorted, so the order in which a map was filled does not
        // matter. A null and an absent key still print differently. Comparing standard strings
        // lets a failure show the two documents line by line.
        EXPECT_EQ(QJsonDocument(payload).toJson().toStdString(),
                  QJsonDocument(expected).toJson().toStdString());
    }
    const QList<PendingPush> rows = queuedPushes();
    for (const PendingPush &row : rows) {
        // True for the branding, attendance and payroll settings, of which a company has one row.
        // Tables such as company_holidays or company_vehicles share the prefix but hold many rows
        // per company and must not match.
        const bool singleton =
            row.targetTableName.startsWith("company_") && row.targetTableName.endsWith("_settings");
        // A settings row must meet an existing row of its company by company_code even if the ids
        // differ. For the other tables the queue entry names no conflict column.
        EXPECT_EQ(row.onConflict, singleton ? std::optional<QString>("company_code") : std::nullopt)
            << row.targetTableName.toStdString();
    }

    goOnline();
    // Sends the queued rows in one run. It has to follow goOnline, or the rows would stay queued
    // and the next check would fail for the wrong reason.
    awaitTask(service->processPushQueue(database));
    // A row leaves the queue once the cloud has taken it, so a leftover points to a key or value
    // that was refused. This check does not say which row it was; the loop below does, by case
    // name.
    EXPECT_TRUE(queuedPushes().isEmpty()) << "a golden map was refused by the stand-in";
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject stored = cloudRow(c.table, c.id);
        // An empty object means that no such row was stored. Going on would only report each of
        // its keys as different, so the test ends at this point.
        ASSERT_FALSE(stored.isEmpty());
        // Reads the queued payload again instead of using the golden map, so the compressed path
        // is included here in the exact form in which it was sent.
        const QJsonObject sent = queued.value(c.table + '/' + QString::number(c.id));
        // Compared as a list of key names, so a failure tells at once which columns came back
        // changed, and the stored row is printed with it.
        EXPECT_EQ(differingKeys(sent, stored), QStringList()) << QJsonDocument(stored).toJson().toStdString();
    }
}

} // namespace
