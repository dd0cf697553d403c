// The row maps of the push operations. Plain columns are copied through the
// table's own column description (so a key that is not a column of the table
// is caught at once); the keys that differ from a plain copy are built here.
#include "core/cloud/cloud_row_maps.h"

#include "core/cloud/remote_paths.h"
#include "core/database/seed/seed_data.h"
#include "core/database/sql/conversions.h"
#include "core/utils/geo_path_codec.h"
#include "core/utils/geo_path_gzip_codec.h"
#include "core/utils/polyline_codec.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <stdexcept>

namespace CloudRowMaps {

namespace {

// An absent text and an empty one both mean that there is no local file, so the path keys below
// turn either into null.
bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Tests presence alone: an empty text goes out as an empty text, and just an absent one becomes
// null.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// ---- plain columns

QJsonValue wireValue(const ColumnInfo &column, const SqlValue &stored)
{
    // The null test has to come first: std::get throws std::bad_variant_access when the value does
    // not hold the type asked for, and a null holds none of the types the cases below ask for.
    if (isSqlNull(stored)) {
        return QJsonValue::Null;
    }
    switch (column.kind) {
    case ColumnKind::Bool:
        // Booleans are stored as integers, so 0 gives false and every other number true.
        return std::get<qint64>(stored) != 0;
    case ColumnKind::DateTime:
        // The stored integer becomes a QDateTime first, then the local text without a zone that
        // instantFromWire reads back on a pull.
        return wireDateTime(dateTimeFromStorage(std::get<qint64>(stored)));
    case ColumnKind::Int:
        return QJsonValue(std::get<qint64>(stored));
    case ColumnKind::Double:
        return std::get<double>(stored);
    // Enumerations are already stored as text, so they need no translation of their own.
    case ColumnKind::Text:
    case ColumnKind::Enum:
        return std::get<QString>(stored);
    }
    // Reached by a kind outside the cases above. The switch has no default, which lets the
    // compiler warn when ColumnKind gains a value that is not handled here.
    return QJsonValue::Null;
}

// Copies the named columns of the row into map in their wire form.
template <typename Row>
void copyColumns(QJsonObject &map, const Row &row, std::initializer_list<const char *> keys)
{
    const TableInfo &info = Row::Table::tableInfo();
    // The row is turned into stored values once, and each key then picks its value out of that set
    // by column name.
    const SqlColumns stored = row.toColumns(false);
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        const ColumnInfo *column = info.column(name);
        // The key lists are fixed in the code, so a wrong name is a programming error and not bad
        // data: it throws std::logic_error with the entity and the key instead of sending a row
        // that silently lacks a column.
        if (!column) {
            throw std::logic_error("row map names an unknown column: " + info.entityName.toStdString() + "." +
                                   key);
        }
        map.insert(name, wireValue(*column, stored.value(name)));
    }
}

// Starts a map from an empty object. The maps below add their derived keys to the result, where
// inserting a key again replaces its earlier value.
template <typename Row> QJsonObject columns(const Row &row, std::initializer_list<const char *> keys)
{
    QJsonObject map;
    copyColumns(map, row, keys);
    return map;
}

// ---- the recorded path of an adulticide campaign

// The two cloud forms of a recorded path: the polyline of its positions and
// the compressed path JSON (which keeps times and speeds).
struct RecordedPathForms {
    // Sent as technician_path_encoded.
    QString encoded;
    // Sent as technician_path_points_gz.
    QString compressed;
};

// Both forms of the path JSON text; none, with a log line, when the text is
// not a path JSON or holds a point that no form can carry.
std::optional<RecordedPathForms> recordedPathForms(qint64 campaignId, const QString &pathJson)
{
    // Shared by both handlers below. Its std::nullopt becomes the empty optional that makes
    // adulticideCampaign leave both path keys out of the map.
    const auto unreadable = [campaignId](const std::exception &error) {
        qDebug().noquote() << QStringLiteral(
                                  "[CloudSync] technician_path_json non leggibile per campagna %1, "
                                  "percorso non inviato: %2")
                                  .arg(campaignId)
                                  .arg(QString::fromUtf8(error.what()));
        return std::nullopt;
    };
    // Both forms are built before anything is returned, so a failure in either one gives neither
    // and the two cloud keys stay in step. Just the two format errors are caught; any other
    // exception passes on to the caller of the row map.
    try {
        const QList<TimedGeoPoint> path = decodeGeoPath(pathJson);
        return RecordedPathForms{encodeTimedGeoPathAsPolyline(path), compressGeoPathToBase64Gzip(path)};
    } catch (const GeoPathFormatError &error) {
        return unreadable(error);
    } catch (const PolylineFormatError &error) {
        return unreadable(error);
    }
}

} // namespace

// Filters the finished map rather than building a smaller one, so derived values are worked out
// the same way for an update and for a whole row. For an intervention whose one changed column is
// approval_status, with kInterventionDerivedKeys, the result holds id, company_code,
// approval_status and pdf_remote_path.
QJsonObject changedOnly(QJsonObject whole, const ChangedColumns &changed, const DerivedKeys &derived)
{
    // No set at all means the whole row. A set that is present but empty is different: it leaves
    // nothing but id and company_code in the map.
    if (!changed) {
        return whole;
    }
    // These two are kept even when unchanged, but nothing is added: a map built without
    // company_code, such as the one of interventionActivity, keeps id alone of the pair.
    QStringList kept = {QStringLiteral("id"), QStringLiteral("company_code")};
    for (const QString &column : *changed) {
        // QHash::value gives an empty list for a column that drives no other key. A column name
        // that the map does not carry matches nothing in the loop below.
        kept << column << derived.value(column);
    }
    // erase returns the iterator after the removed entry, so the loop steps forward itself just
    // when it keeps one; stepping after an erase as well would skip a key.
    for (auto it = whole.begin(); it != whole.end();) {
        it = kept.contains(it.key()) ? std::next(it) : whole.erase(it);
    }
    return whole;
}

// Looks at which keys are there, not at their values: a null counts as carried, and extra keys
// such as login_password or language do no harm. A ticket payload of id, company_code and status
// lacks title, so it is the map of an update. The expected keys come from running the map
// functions once on default rows, so they follow any change to those functions.
bool isWholeRow(const QString &table, const QJsonObject &payload)
{
    // The keys of the whole map of a row without any optional key: what
    // every whole payload of the tables with update pushes carries.
    static const QHash<QString, QStringList> wholeKeys = {
        {QStringLiteral("interventions"), intervention(Intervention{}).keys()},
        {QStringLiteral("intervention_activities"), interventionActivity(InterventionActivity{}).keys()},
        {QStringLiteral("intervention_custom_activities"),
         interventionCustomActivity(InterventionCustomActivity{}).keys()},
        {QStringLiteral("intervention_stations"),
         interventionStation(InterventionStation{}, QString()).keys()},
        {QStringLiteral("client_documents"), clientDocument(ClientDocument{}).keys()},
        {QStringLiteral("tickets"), ticket(Ticket{}).keys()},
        {QStringLiteral("technicians"), technician(Technician{}, false).keys()},
        {QStringLiteral("clients"), client(Client{}, false).keys()},
        {QStringLiteral("company_licenses"), license(CompanyLicense{}, false).keys()},
    };
    // A table that is not listed counts as whole without a look at its keys. One that starts to
    // get update pushes must be added above, or its partial maps would be taken for whole rows.
    const auto keys = wholeKeys.constFind(table);
    if (keys == wholeKeys.cend()) {
        return true;
    }
    return std::all_of(keys->cbegin(), keys->cend(),
                       [&payload](const QString &key) { return payload.contains(key); });
}

// Converted to local time first, because the text carries no zone and the reader takes it as local
// wall-clock time: 08:30 UTC in a zone one hour ahead is sent as 09:30. In the hour that a clock
// change repeats, two instants an hour apart give the same text. An invalid date-time gives an
// empty text.
QString wireDateTime(const QDateTime &value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Gives the extension as written, without changing its case: "photo.JPG" gives "JPG", "a.tar.gz"
// gives "gz", and both "photo" and "photo." give none. The row maps turn none into a null remote
// path.
std::optional<QString> extensionFromLocalPhoto(const QString &value)
{
    // Data URLs are handled apart and do not fall through to the search for a dot. The base64 mark
    // must follow the subtype directly, so "data:image/svg+xml;base64,..." gives "svg+xml", while
    // one with a further parameter in between gives none.
    if (value.startsWith(QStringLiteral("data:"))) {
        static const QRegularExpression dataUrl(QStringLiteral("^data:[^/]+/([a-zA-Z0-9.+-]+);base64,"));
        const QRegularExpressionMatch match = dataUrl.match(value);
        return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
    }
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
    // lastIndexOf gives -1 when there is no dot; a dot in the last place would leave an empty
    // extension.
    if (dot < 0 || dot == value.size() - 1) {
        return std::nullopt;
    }
    return value.mid(dot + 1);
}

QJsonObject client(const Client &row, bool includePassword)
{
    QJsonObject map = columns(row, {"id", "company_code", "name", "address", "city", "province", "latitude",
                                    "longitude", "phone", "contact_name", "contact_phone", "qr_code_required",
                                    "notice_hours", "login_email", "notes", "created_at"});
    // Without the flag the key is absent, not null, so the payload says nothing about the password
    // instead of saying that there is none.
    if (includePassword) {
        copyColumns(map, row, {"login_password"});
    }
    // Left out rather than sent as null when the row has no language; clientFromCloud likewise
    // takes it just when the key is there.
    if (row.language) {
        copyColumns(map, row, {"language"});
    }
    return map;
}

QJsonObject technician(const Technician &row, bool includePassword)
{
    QJsonObject map = columns(row, {"id", "company_code", "full_name", "technician_code", "phone_number",
                                    "login_email", "hire_date", "is_active", "created_at"});
    // isWholeRow builds its expected keys without the password, so a technician payload counts as
    // whole with or without this key.
    if (includePassword) {
        copyColumns(map, row, {"login_password"});
    }
    return map;
}

// demo_rows and deletion_scheduled_for, which companyLicenseFromCloud reads, are not part of this
// map: they travel from the cloud to the device and not back through it.
QJsonObject license(const CompanyLicense &row, bool includePassword)
{
    QJsonObject map = columns(row, {"id", "company_code", "company_name", "activated_at", "admin_email"});
    if (includePassword) {
        copyColumns(map, row, {"admin_password"});
    }
    return map;
}

QJsonObject superAdminSetting(const SuperAdminSetting &row)
{
    return columns(row, {"id", "slug", "password_hash", "updated_at"});
}

QJsonObject companyHoliday(const CompanyHoliday &row)
{
    return columns(row, {"id", "company_code", "date", "name", "status", "source", "country_code",
                         "subdivision_code", "fetched_at", "reviewed_at", "reviewed_by", "updated_at"});
}

QJsonObject larvicideCampaign(const LarvicideCampaign &row)
{
    return columns(row, {"id", "company_code", "client_id", "client_name", "name", "assigned_technician",
                         "approval_status", "rejection_note", "created_at", "completed_at", "approved_at"});
}

QJsonObject adulticideCampaign(const AdulticideCampaign &row)
{
    QJsonObject map =
        columns(row, {"id", "company_code", "client_id", "client_name", "name", "assigned_technician",
                      "length_meters", "tracking_status", "approval_status", "rejection_note", "created_at",
                      "started_at", "completed_at", "approved_at"});
    // The local route is tested for presence but not sent. The remote path is computed from
    // company code and campaign id, so it stays the same from push to push.
    map.insert(QStringLiteral("kml_remote_path"),
               isNonEmpty(row.kmlTrackBase) ? QJsonValue(campaignKmlRemotePath(row.companyCode, row.id))
                                            : QJsonValue(QJsonValue::Null));
    // A campaign without a recorded path sends an explicit null for both keys. That differs from a
    // path that is there but cannot be read, where the keys are missing from the map.
    if (!row.technicianPathJson) {
        map.insert(QStringLiteral("technician_path_encoded"), QJsonValue::Null);
        map.insert(QStringLiteral("technician_path_points_gz"), QJsonValue::Null);
        return map;
    }
    // Both keys are left out of a path that cannot be read, so the cloud
    // keeps the path it has and the rest of the row still syncs.
    if (const auto forms = recordedPathForms(row.id, *row.technicianPathJson)) {
        map.insert(QStringLiteral("technician_path_encoded"), forms->encoded);
        map.insert(QStringLiteral("technician_path_points_gz"), forms->compressed);
    }
    return map;
}

QJsonObject ticket(const Ticket &row)
{
    return columns(row, {"id", "company_code", "client_id", "title", "description", "status", "created_at"});
}

// company_code is supplied by the caller and added after the copy; the message itself refers to
// its ticket.
QJsonObject ticketMessage(const TicketMessage &row, const QString &companyCode)
{
    QJsonObject map = columns(row, {"id", "ticket_id", "sender", "message", "sent_at"});
    map.insert(QStringLiteral("company_code"), companyCode);
    return map;
}

// remote_storage_path is copied as it is, because this column already holds a remote path and not
// a local one.
QJsonObject clientDocument(const ClientDocument &row)
{
    return columns(row, {"id", "company_code", "client_id", "title", "file_name", "remote_storage_path",
                         "file_type", "visible_to_technician", "is_read_by_client", "uploaded_at"});
}

// pdf_remote_path depends on another column, approval_status, which is why
// kInterventionDerivedKeys links the two. A further key worked out from a different column needs
// an entry there too, or changedOnly drops it from an update. A key added here also becomes one
// that isWholeRow expects.
QJsonObject intervention(const Intervention &row)
{
    QJsonObject map = columns(row, {"id",
                                    "company_code",
                                    "client_id",
                                    "client_name",
                                    "client_address",
                                    "client_contact_name",
                                    "client_contact_phone",
                                    "qr_code_required",
                                    "assigned_technician",
                                    "scheduled_at",
                                    "office_notes",
                                    "start_latitude",
                                    "start_longitude",
                                    "started_at",
                                    "end_latitude",
                                    "end_longitude",
                                    "ended_at",
                                    "technician_notes",
                                    "status",
                                    "approval_status",
                                    "approved_at",
                                    "rejection_note",
                                    "created_at",
                                    "completed_at"});
    // Maps a local signature file to its place in the cloud. The local path serves as a yes or no;
    // the remote one comes from company code, intervention id and whose signature it is.
    const auto signature = [&row](const std::optional<QString> &localPath, bool technician) {
        return isNonEmpty(localPath) ? QJsonValue(signatureRemotePath(row.companyCode, row.id, technician))
                                     : QJsonValue(QJsonValue::Null);
    };
    map.insert(QStringLiteral("technician_signature_path"), signature(row.technicianSignaturePath, true));
    map.insert(QStringLiteral("client_signature_path"), signature(row.clientSignaturePath, false));
    // The report PDF is uploaded when the office approves the intervention.
    map.insert(QStringLiteral("pdf_remote_path"),
               row.approvalStatus == ReportApprovalStatus::approved
                   ? QJsonValue(interventionPdfRemotePath(row.companyCode, row.id))
                   : QJsonValue(QJsonValue::Null));
    return map;
}

QJsonObject interventionActivity(const InterventionActivity &row)
{
    return columns(row, {"id", "intervention_id", "activity_type", "completed", "completed_at", "note",
                         "selected_article_code"});
}

QJsonObject companyVehicle(const CompanyVehicle &row)
{
    return columns(row, {"id", "company_code", "plate", "make", "model", "assigned_technician_name",
                         "insurance_expires_at", "inspection_expires_at", "road_tax_expires_at",
                         "maintenance_expires_at", "notes", "created_at", "updated_at"});
}

QJsonObject appRelease(const AppRelease &row)
{
    QJsonObject map = columns(
        row, {"id", "platform", "version_label", "note", "file_name", "remote_storage_path", "uploaded_at"});
    // The row gives no company, so this fixed code fills the column for every release.
    map.insert(QStringLiteral("company_code"), QStringLiteral("PLATFORM"));
    return map;
}

QJsonObject technicianAttendance(const TechnicianAttendance &row)
{
    return columns(row,
                   {"id", "company_code", "technician_id", "technician_name", "clock_in_at",
                    "clock_in_rounded", "clock_out_at", "clock_out_rounded", "break_minutes", "created_at"});
}

QJsonObject warehouseMovement(const WarehouseMovement &row)
{
    return columns(
        row, {"id", "company_code", "intervention_id", "article_code", "quantity", "reason", "occurred_at"});
}

QJsonObject warehouseStockItem(const WarehouseStockItem &row)
{
    return columns(row, {"id", "company_code", "article_code", "article_name", "unit", "quantity_on_hand"});
}

// photo_placeholder keeps its name but changes its meaning on the way: locally it is a picture, in
// the cloud a remote path.
QJsonObject article(const ArticleCatalogItem &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "code", "name", "category", "registration_number",
                                    "active_ingredient", "standard_dose", "unit", "target_activity_type",
                                    "critical_stock_threshold"});
    // Stays empty, and so becomes null, for an empty placeholder, for the asset and for a text
    // without a usable extension.
    std::optional<QString> remotePath;
    // The placeholder picture among the program's assets is no photo.
    if (!row.photoPlaceholder.isEmpty() && row.photoPlaceholder != QLatin1String(seed::kNoPhotoAsset)) {
        // The path is built from the article's code, not its id, together with the extension, such
        // as "png" for a PNG data URL.
        if (const auto extension = extensionFromLocalPhoto(row.photoPlaceholder)) {
            remotePath = articlePhotoRemotePath(row.companyCode, row.code, *extension);
        }
    }
    map.insert(QStringLiteral("photo_placeholder"), orNull(remotePath));
    return map;
}

QJsonObject clientContractStation(const ClientContractStation &row)
{
    return columns(row, {"id", "company_code", "client_id", "activity_type", "station_code", "label",
                         "article_code", "qr_code_value", "created_at"});
}

QJsonObject companyBrandingSetting(const CompanyBrandingSetting &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "display_name", "address", "vat_number", "phone",
                                    "email", "website", "footer_note", "updated_at"});
    // The path depends on company code and extension, so a logo replaced by one of another type
    // gets another path. No logo, or one without a usable extension, is sent as null.
    std::optional<QString> remotePath;
    if (isNonEmpty(row.logoPlaceholder)) {
        if (const auto extension = extensionFromLocalPhoto(*row.logoPlaceholder)) {
            remotePath = companyLogoRemotePath(row.companyCode, *extension);
        }
    }
    map.insert(QStringLiteral("logo_remote_path"), orNull(remotePath));
    return map;
}

// holidays_checked_at is sent but not taken back: companyAttendanceSettingFromCloud either leaves
// the local value or clears it.
QJsonObject companyAttendanceSetting(const CompanyAttendanceSetting &row)
{
    return columns(row,
                   {"id", "company_code", "gps_check_enabled", "latitude", "longitude", "radius_meters",
                    "holiday_country_code", "holiday_subdivision_code", "holidays_checked_at", "updated_at"});
}

QJsonObject companyPayrollSetting(const CompanyPayrollSetting &row)
{
    return columns(row, {"id", "company_code", "night_percent", "holiday_percent", "night_holiday_percent",
                         "overtime_percent", "night_overtime_percent", "holiday_overtime_percent",
                         "night_holiday_overtime_percent", "updated_at"});
}

QJsonObject interventionCustomActivity(const InterventionCustomActivity &row)
{
    return columns(row, {"id", "intervention_id", "custom_activity_id", "name", "completed", "completed_at",
                         "note", "selected_article_code"});
}

QJsonObject technicianExpense(const TechnicianExpense &row)
{
    return columns(row, {"id", "company_code", "attendance_id", "technician_id", "amount", "description",
                         "reimbursed", "reimbursed_at", "created_at"});
}

// As in ticketMessage, company_code comes from the caller; larvicidePointFromCloud does not read
// it back.
QJsonObject larvicidePoint(const LarvicidePoint &row, const QString &companyCode)
{
    QJsonObject map = columns(row, {"id", "campaign_id", "latitude", "longitude", "treated", "recorded_at"});
    map.insert(QStringLiteral("company_code"), companyCode);
    return map;
}

QJsonObject materialSafetySheet(const CompanyMaterialSafetySheet &row)
{
    return columns(
        row, {"id", "company_code", "title", "file_name", "remote_storage_path", "file_type", "uploaded_at"});
}

QJsonObject articleCategory(const ArticleCategoryRow &row)
{
    return columns(row, {"id", "company_code", "name", "created_at"});
}

QJsonObject companyCertification(const CompanyCertification &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "title", "uploaded_at"});
    // An empty placeholder has no dot and so gives no extension, hence null. Otherwise the file
    // name is made from the row's id: id 7 with a PNG data URL gives "cert_7.png", which keeps the
    // certificates of one company apart.
    const auto extension = extensionFromLocalPhoto(row.imagePlaceholder);
    map.insert(QStringLiteral("remote_storage_path"),
               extension ? QJsonValue(companyCertificationRemotePath(
                               row.companyCode, QStringLiteral("cert_%1.%2").arg(row.id).arg(*extension)))
                         : QJsonValue(QJsonValue::Null));
    return map;
}

QJsonObject customActivityType(const CustomActivityType &row)
{
    return columns(row, {"id", "company_code", "name", "default_article_code", "sort_order", "archived",
                         "created_at", "updated_at"});
}

// companyCode serves to build the photo path and is not added as a key, unlike in ticketMessage.
// The path is made from intervention and station code without an extension, so a replaced photo
// keeps its path.
QJsonObject interventionStation(const InterventionStation &row, const QString &companyCode)
{
    QJsonObject map =
        columns(row, {"id", "intervention_id", "activity_type", "station_code", "label", "unlocked_by_qr",
                      "verified", "bait_consumption", "anomaly", "confirmed_at", "selected_article_code"});
    map.insert(QStringLiteral("anomaly_photo_path"),
               isNonEmpty(row.anomalyPhotoPath) ? QJsonValue(stationAnomalyPhotoRemotePath(
                                                      companyCode, row.interventionId, row.stationCode))
                                                : QJsonValue(QJsonValue::Null));
    return map;
}

} // namespace CloudRowMaps
