// The row maps of the push operations. Plain columns are copied through the
// table's own column description (so a key that is not a column of the table
// is caught at once); the keys that differ from a plain copy are built here.
#include "core/cloud/cloud_row_maps.h"

#include "core/database/sql/conversions.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <zlib.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace CloudRowMaps {

namespace {

// ---- remote paths of the files a row refers to: "<company>/<bucket>/<name>"

QString tenantScopedRemotePath(const QString &companyCode, const QString &bucket, const QString &name)
{
    return companyCode + QLatin1Char('/') + bucket + QLatin1Char('/') + name;
}

// Every character outside A-Z, a-z, 0-9, "_" and "-" becomes "_".
QString sanitisedCode(const QString &code)
{
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_-]"));
    QString sanitised = code;
    return sanitised.replace(outside, QStringLiteral("_"));
}

QString signatureRemotePath(const QString &companyCode, qint64 interventionId, bool technician)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("signatures"),
                                  QString::number(interventionId) +
                                      (technician ? QStringLiteral("_technician.png") : QStringLiteral("_client.png")));
}

QString interventionPdfRemotePath(const QString &companyCode, qint64 interventionId)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("intervention-pdfs"),
                                  QString::number(interventionId) + QStringLiteral(".pdf"));
}

QString campaignKmlRemotePath(const QString &companyCode, qint64 campaignId)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("campaign-kml"),
                                  QString::number(campaignId) + QStringLiteral(".kmz"));
}

QString stationAnomalyPhotoRemotePath(const QString &companyCode, qint64 interventionId, const QString &stationCode)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("station-anomalies"),
                                  QString::number(interventionId) + QLatin1Char('_') + sanitisedCode(stationCode) +
                                      QStringLiteral(".jpg"));
}

QString articlePhotoRemotePath(const QString &companyCode, const QString &articleCode, const QString &extension)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("article-photos"),
                                  sanitisedCode(articleCode) + QLatin1Char('.') + extension);
}

QString companyLogoRemotePath(const QString &companyCode, const QString &extension)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("company-logos"), QStringLiteral("logo.") + extension);
}

QString companyCertificationRemotePath(const QString &companyCode, const QString &name)
{
    return tenantScopedRemotePath(companyCode, QStringLiteral("company-certifications"), name);
}

bool isNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// ---- plain columns

QJsonValue wireValue(const ColumnInfo &column, const SqlValue &stored)
{
    if (isSqlNull(stored)) {
        return QJsonValue::Null;
    }
    switch (column.kind) {
    case ColumnKind::Bool:
        return std::get<qint64>(stored) != 0;
    case ColumnKind::DateTime:
        return wireDateTime(dateTimeFromStorage(std::get<qint64>(stored)));
    case ColumnKind::Int:
        return QJsonValue(std::get<qint64>(stored));
    case ColumnKind::Double:
        return std::get<double>(stored);
    case ColumnKind::Text:
    case ColumnKind::Enum:
        return std::get<QString>(stored);
    }
    return QJsonValue::Null;
}

// Copies the named columns of the row into map in their wire form.
template <typename Row> void copyColumns(QJsonObject &map, const Row &row, std::initializer_list<const char *> keys)
{
    const TableInfo &info = Row::Table::tableInfo();
    const SqlColumns stored = row.toColumns(false);
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        const ColumnInfo *column = info.column(name);
        if (!column) {
            throw std::logic_error("row map names an unknown column: " + info.entityName.toStdString() + "." + key);
        }
        map.insert(name, wireValue(*column, stored.value(name)));
    }
}

template <typename Row> QJsonObject columns(const Row &row, std::initializer_list<const char *> keys)
{
    QJsonObject map;
    copyColumns(map, row, keys);
    return map;
}

// ---- the recorded path of an adulticide campaign

struct PathPosition {
    double latitude;
    double longitude;
};

// The positions of a path JSON text (an array of {"lat", "lng", "ts",
// "spd"?} objects); throws std::invalid_argument when the text is not one.
QList<PathPosition> decodePathPositions(const QString &text)
{
    if (text.isEmpty()) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        throw std::invalid_argument("path JSON is not an array");
    }
    QList<PathPosition> positions;
    for (const QJsonValue &entry : document.array()) {
        const QJsonObject point = entry.toObject();
        const QJsonValue ts = point.value(QStringLiteral("ts"));
        const QJsonValue speed = point.value(QStringLiteral("spd"));
        if (!entry.isObject() || !point.value(QStringLiteral("lat")).isDouble() ||
            !point.value(QStringLiteral("lng")).isDouble() || !ts.isDouble() ||
            ts.toDouble() != std::floor(ts.toDouble()) ||
            !(speed.isUndefined() || speed.isNull() || speed.isDouble())) {
            throw std::invalid_argument("path JSON holds a malformed point");
        }
        positions.append({point.value(QStringLiteral("lat")).toDouble(), point.value(QStringLiteral("lng")).toDouble()});
    }
    return positions;
}

// The Encoded Polyline Algorithm Format at precision 5.
QString encodePolyline(const QList<PathPosition> &positions)
{
    QString encoded;
    const auto writeDifference = [&encoded](qint64 difference) {
        quint64 value = static_cast<quint64>(difference) << 1;
        if (difference < 0) {
            value = ~value;
        }
        while (value > 31) {
            encoded.append(QChar(static_cast<char16_t>((value & 31) + 95)));
            value >>= 5;
        }
        encoded.append(QChar(static_cast<char16_t>(value + 63)));
    };
    qint64 previousLatitude = 0;
    qint64 previousLongitude = 0;
    for (const PathPosition &position : positions) {
        const qint64 latitude = std::llround(position.latitude * 100000.0);
        const qint64 longitude = std::llround(position.longitude * 100000.0);
        writeDifference(latitude - previousLatitude);
        writeDifference(longitude - previousLongitude);
        previousLatitude = latitude;
        previousLongitude = longitude;
    }
    return encoded;
}

// Base64 of one gzip member of the bytes.
QString base64Gzip(const QByteArray &bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("gzip: cannot start compression");
    }
    QByteArray compressed(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    const int result = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        throw std::runtime_error("gzip: compression failed");
    }
    compressed.truncate(static_cast<qsizetype>(stream.total_out));
    return QString::fromLatin1(compressed.toBase64());
}

} // namespace

QString wireDateTime(const QDateTime &value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

std::optional<QString> extensionFromLocalPhoto(const QString &value)
{
    if (value.startsWith(QStringLiteral("data:"))) {
        static const QRegularExpression dataUrl(QStringLiteral("^data:[^/]+/([a-zA-Z0-9.+-]+);base64,"));
        const QRegularExpressionMatch match = dataUrl.match(value);
        return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
    }
    const qsizetype dot = value.lastIndexOf(QLatin1Char('.'));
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
    if (includePassword) {
        copyColumns(map, row, {"login_password"});
    }
    if (row.language) {
        copyColumns(map, row, {"language"});
    }
    return map;
}

QJsonObject technician(const Technician &row, bool includePassword)
{
    QJsonObject map = columns(row, {"id", "company_code", "full_name", "technician_code", "phone_number",
                                    "login_email", "hire_date", "is_active", "created_at"});
    if (includePassword) {
        copyColumns(map, row, {"login_password"});
    }
    return map;
}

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
    QJsonObject map = columns(row, {"id", "company_code", "client_id", "client_name", "name", "assigned_technician",
                                    "length_meters", "tracking_status", "approval_status", "rejection_note",
                                    "created_at", "started_at", "completed_at", "approved_at"});
    map.insert(QStringLiteral("kml_remote_path"), isNonEmpty(row.kmlTrackBase)
                                                      ? QJsonValue(campaignKmlRemotePath(row.companyCode, row.id))
                                                      : QJsonValue(QJsonValue::Null));
    if (!row.technicianPathJson) {
        map.insert(QStringLiteral("technician_path_encoded"), QJsonValue::Null);
        map.insert(QStringLiteral("technician_path_points_gz"), QJsonValue::Null);
        return map;
    }
    // The program stores a recorded path in the path JSON form, which is
    // also the form that travels compressed; the polyline carries the
    // positions for devices that read only that.
    QList<PathPosition> positions;
    try {
        positions = decodePathPositions(*row.technicianPathJson);
    } catch (const std::invalid_argument &error) {
        // Both keys are left out, so the cloud keeps the path it has and the
        // rest of the row still syncs.
        qDebug().noquote() << QStringLiteral("[CloudSync] technician_path_json non leggibile per campagna %1, "
                                             "percorso non inviato: %2")
                                  .arg(row.id)
                                  .arg(QString::fromUtf8(error.what()));
        return map;
    }
    map.insert(QStringLiteral("technician_path_encoded"), encodePolyline(positions));
    map.insert(QStringLiteral("technician_path_points_gz"),
               base64Gzip(row.technicianPathJson->isEmpty() ? QByteArrayLiteral("[]")
                                                            : row.technicianPathJson->toUtf8()));
    return map;
}

QJsonObject ticket(const Ticket &row)
{
    return columns(row, {"id", "company_code", "client_id", "title", "description", "status", "created_at"});
}

QJsonObject ticketMessage(const TicketMessage &row, const QString &companyCode)
{
    QJsonObject map = columns(row, {"id", "ticket_id", "sender", "message", "sent_at"});
    map.insert(QStringLiteral("company_code"), companyCode);
    return map;
}

QJsonObject clientDocument(const ClientDocument &row)
{
    return columns(row, {"id", "company_code", "client_id", "title", "file_name", "remote_storage_path", "file_type",
                         "visible_to_technician", "is_read_by_client", "uploaded_at"});
}

QJsonObject intervention(const Intervention &row)
{
    QJsonObject map = columns(
        row, {"id", "company_code", "client_id", "client_name", "client_address", "client_contact_name",
              "client_contact_phone", "qr_code_required", "assigned_technician", "scheduled_at", "office_notes",
              "start_latitude", "start_longitude", "started_at", "end_latitude", "end_longitude", "ended_at",
              "technician_notes", "status", "approval_status", "approved_at", "rejection_note", "created_at",
              "completed_at"});
    const auto signature = [&row](const std::optional<QString> &localPath, bool technician) {
        return isNonEmpty(localPath) ? QJsonValue(signatureRemotePath(row.companyCode, row.id, technician))
                                     : QJsonValue(QJsonValue::Null);
    };
    map.insert(QStringLiteral("technician_signature_path"), signature(row.technicianSignaturePath, true));
    map.insert(QStringLiteral("client_signature_path"), signature(row.clientSignaturePath, false));
    // The report PDF is uploaded when the office approves the intervention.
    map.insert(QStringLiteral("pdf_remote_path"), row.approvalStatus == ReportApprovalStatus::approved
                                                      ? QJsonValue(interventionPdfRemotePath(row.companyCode, row.id))
                                                      : QJsonValue(QJsonValue::Null));
    return map;
}

QJsonObject interventionActivity(const InterventionActivity &row)
{
    return columns(row,
                   {"id", "intervention_id", "activity_type", "completed", "completed_at", "note", "selected_article_code"});
}

QJsonObject companyVehicle(const CompanyVehicle &row)
{
    return columns(row, {"id", "company_code", "plate", "make", "model", "assigned_technician_name",
                         "insurance_expires_at", "inspection_expires_at", "road_tax_expires_at",
                         "maintenance_expires_at", "notes", "created_at", "updated_at"});
}

QJsonObject appRelease(const AppRelease &row)
{
    QJsonObject map =
        columns(row, {"id", "platform", "version_label", "note", "file_name", "remote_storage_path", "uploaded_at"});
    map.insert(QStringLiteral("company_code"), QStringLiteral("PLATFORM"));
    return map;
}

QJsonObject technicianAttendance(const TechnicianAttendance &row)
{
    return columns(row, {"id", "company_code", "technician_id", "technician_name", "clock_in_at", "clock_in_rounded",
                         "clock_out_at", "clock_out_rounded", "break_minutes", "created_at"});
}

QJsonObject warehouseMovement(const WarehouseMovement &row)
{
    return columns(row,
                   {"id", "company_code", "intervention_id", "article_code", "quantity", "reason", "occurred_at"});
}

QJsonObject warehouseStockItem(const WarehouseStockItem &row)
{
    return columns(row, {"id", "company_code", "article_code", "article_name", "unit", "quantity_on_hand"});
}

QJsonObject article(const ArticleCatalogItem &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "code", "name", "category", "registration_number",
                                    "active_ingredient", "standard_dose", "unit", "target_activity_type",
                                    "critical_stock_threshold"});
    std::optional<QString> remotePath;
    // The placeholder picture among the program's assets is no photo.
    if (!row.photoPlaceholder.isEmpty() && row.photoPlaceholder != QStringLiteral("assets/mock/no_photo.png")) {
        if (const auto extension = extensionFromLocalPhoto(row.photoPlaceholder)) {
            remotePath = articlePhotoRemotePath(row.companyCode, row.code, *extension);
        }
    }
    map.insert(QStringLiteral("photo_placeholder"), orNull(remotePath));
    return map;
}

QJsonObject clientContractStation(const ClientContractStation &row)
{
    return columns(row, {"id", "company_code", "client_id", "activity_type", "station_code", "label", "article_code",
                         "qr_code_value", "created_at"});
}

QJsonObject companyBrandingSetting(const CompanyBrandingSetting &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "display_name", "address", "vat_number", "phone", "email",
                                    "website", "footer_note", "updated_at"});
    std::optional<QString> remotePath;
    if (isNonEmpty(row.logoPlaceholder)) {
        if (const auto extension = extensionFromLocalPhoto(*row.logoPlaceholder)) {
            remotePath = companyLogoRemotePath(row.companyCode, *extension);
        }
    }
    map.insert(QStringLiteral("logo_remote_path"), orNull(remotePath));
    return map;
}

QJsonObject companyAttendanceSetting(const CompanyAttendanceSetting &row)
{
    return columns(row, {"id", "company_code", "gps_check_enabled", "latitude", "longitude", "radius_meters",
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
    return columns(row, {"id", "intervention_id", "custom_activity_id", "name", "completed", "completed_at", "note",
                         "selected_article_code"});
}

QJsonObject technicianExpense(const TechnicianExpense &row)
{
    return columns(row, {"id", "company_code", "attendance_id", "technician_id", "amount", "description",
                         "reimbursed", "reimbursed_at", "created_at"});
}

QJsonObject larvicidePoint(const LarvicidePoint &row, const QString &companyCode)
{
    QJsonObject map = columns(row, {"id", "campaign_id", "latitude", "longitude", "treated", "recorded_at"});
    map.insert(QStringLiteral("company_code"), companyCode);
    return map;
}

QJsonObject materialSafetySheet(const CompanyMaterialSafetySheet &row)
{
    return columns(row,
                   {"id", "company_code", "title", "file_name", "remote_storage_path", "file_type", "uploaded_at"});
}

QJsonObject articleCategory(const ArticleCategoryRow &row)
{
    return columns(row, {"id", "company_code", "name", "created_at"});
}

QJsonObject companyCertification(const CompanyCertification &row)
{
    QJsonObject map = columns(row, {"id", "company_code", "title", "uploaded_at"});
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

QJsonObject interventionStation(const InterventionStation &row, const QString &companyCode)
{
    QJsonObject map = columns(row, {"id", "intervention_id", "activity_type", "station_code", "label",
                                    "unlocked_by_qr", "verified", "bait_consumption", "anomaly", "confirmed_at",
                                    "selected_article_code"});
    map.insert(QStringLiteral("anomaly_photo_path"),
               isNonEmpty(row.anomalyPhotoPath)
                   ? QJsonValue(stationAnomalyPhotoRemotePath(companyCode, row.interventionId, row.stationCode))
                   : QJsonValue(QJsonValue::Null));
    return map;
}

} // namespace CloudRowMaps
