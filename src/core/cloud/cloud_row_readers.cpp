/*
 * Turns the JSON rows pulled from the cloud into the companions that are written to the local
 * database. CloudRow wraps one row and hands out typed values; a column that is missing where it
 * is needed, or has the wrong type, raises a CloudRowError that names it, and the first such error
 * gives up the whole row. Each table has one function that reads its columns through CloudRow. A
 * companion field that is not assigned leaves the local column alone, while one assigned an empty
 * optional sets it to null. Date-times pass through instantFromWire, the counterpart of
 * CloudRowMaps::wireDateTime.
 */
#include "core/cloud/cloud_row_readers.h"

#include "core/utils/local_wall_clock.h"


#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

// what() reads "column: problem", for example "name: manca il valore", and the bare column is kept
// beside it. The two-argument arg() fills both places in one pass, so a "%1" inside the problem
// text is left as it is.
CloudRowError::CloudRowError(const QString &column, const QString &problem)
    : std::runtime_error(QStringLiteral("%1: %2").arg(column, problem).toStdString()), m_column(column)
{
}

// ---- CloudRow

bool CloudRow::has(const char *key) const
{
    // True for a key whose value is null as well. This is the one way to tell null from a missing
    // key, since value() gives null for both.
    return m_row.contains(QLatin1String(key));
}

// QJsonObject::value gives Undefined for a missing key, and isNull() is false for that. Turning it
// into null lets the readers below treat missing and null alike with one test.
QJsonValue CloudRow::value(const char *key) const
{
    const QJsonValue v = m_row.value(QLatin1String(key));
    return v.isUndefined() ? QJsonValue() : v;
}

// Does not return: either branch ends in a throw. The null branch serves the required columns, for
// which a missing value deserves its own message instead of "null is not a text".
void CloudRow::wrongType(const char *key, const char *expected) const
{
    const QJsonValue v = value(key);
    if (v.isNull()) {
        throw CloudRowError(QLatin1String(key), QStringLiteral("manca il valore"));
    }
    // QJsonDocument takes just an object or an array at its top level, so a single value is
    // wrapped in an array and the brackets are cut off again: 12.5 becomes "[12.5]" and then
    // "12.5". A text keeps its quotes in the message.
    QString shown = QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    shown = shown.mid(1, shown.size() - 2);
    // At most 80 characters of the value are shown, so a large object or a long text does not
    // flood the message.
    throw CloudRowError(QLatin1String(key),
                        QStringLiteral("%1 non è %2").arg(shown.left(80), QLatin1String(expected)));
}

// Gives none for missing and null, and throws for any other value that is not a whole number. For
// 12.5 the two calls of toInteger give 0 and -1, which differ, so it is refused; a stored 0 gives
// 0 twice and passes.
std::optional<qint64> CloudRow::optionalWhole(const char *key) const
{
    const QJsonValue v = value(key);
    if (v.isNull()) {
        return std::nullopt;
    }
    // toInteger gives its fallback for a fraction or a value beyond 64 bits;
    // two different fallbacks tell that apart from a stored 0 or -1.
    if (!v.isDouble() || v.toInteger(0) != v.toInteger(-1)) {
        wrongType(key, "un numero intero");
    }
    return v.toInteger();
}

// The required form: missing and null are errors here as well.
qint64 CloudRow::whole(const char *key) const
{
    return required(key, optionalWhole(key), "un numero intero");
}

// The fallback stands in for a missing or null value and for nothing else; a fraction or a text
// still throws. The other forms with a fallback work the same way.
qint64 CloudRow::whole(const char *key, qint64 fallback) const
{
    return optionalWhole(key).value_or(fallback);
}

// optionalOf gets the type test, the conversion and the wording for the message. Several table
// functions call this without using the result, just to have the type of a column checked.
std::optional<QString> CloudRow::optionalText(const char *key) const
{
    return optionalOf(key, &QJsonValue::isString, [](const QJsonValue &v) { return v.toString(); }, "un testo");
}

QString CloudRow::text(const char *key) const
{
    return required(key, optionalText(key), "un testo");
}

QString CloudRow::text(const char *key, const QString &fallback) const
{
    return optionalText(key).value_or(fallback);
}

// Treats an empty text like a missing one, for columns where an empty value must not replace what
// the device has. A value that is no text is still refused by optionalText.
std::optional<QString> CloudRow::nonEmptyText(const char *key) const
{
    std::optional<QString> v = optionalText(key);
    return v && !v->isEmpty() ? v : std::nullopt;
}

std::optional<double> CloudRow::optionalNumber(const char *key) const
{
    return optionalOf(key, &QJsonValue::isDouble, [](const QJsonValue &v) { return v.toDouble(); }, "un numero");
}

double CloudRow::number(const char *key) const
{
    return required(key, optionalNumber(key), "un numero");
}

double CloudRow::number(const char *key, double fallback) const
{
    return optionalNumber(key).value_or(fallback);
}

// The test is for a JSON boolean, so 0, 1 and "true" do not count as flags. There is no required
// form: every caller decides what a missing flag means.
bool CloudRow::flag(const char *key, bool fallback) const
{
    return optionalOf(key, &QJsonValue::isBool, [](const QJsonValue &v) { return v.toBool(); }, "un valore vero/falso").value_or(fallback);
}

// Accepts three kinds of text. With a zone or a Z it is an exact instant; without one it is local
// wall-clock time; a date alone is local midnight. In a zone one hour ahead of UTC,
// "2025-03-14T09:30:00.000" gives 08:30:00 UTC. A fraction of a second is dropped, so .750 is lost
// on the way back from the cloud. None means that the text could not be read.
std::optional<QDateTime> instantFromWire(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    QDateTime instant;
    // Qt marks a text without a zone as LocalTime. Such a result is not used even when it is
    // valid, because the conversion to an instant is left to localWallClock.
    if (parsed.isValid() && parsed.timeSpec() != Qt::LocalTime) {
        instant = parsed;
    } else {
        // A local wall-clock time. Its fields are read as written (as UTC,
        // where no clock change intervenes) and placed by the one local rule;
        // Qt's own reading refuses a time in a gap and leaves a repeated one
        // to the C library, whose choice varies from call to call.
        QDateTime asWritten = QDateTime::fromString(text + QLatin1Char('Z'), Qt::ISODateWithMs);
        // A date alone does not parse with a Z behind it, so it is read as a QDate and given
        // midnight. If that fails too, Qt's first reading is the last resort, and just its date
        // and time fields are used.
        if (!asWritten.isValid()) {
            const QDate day = QDate::fromString(text, Qt::ISODate);
            asWritten = day.isValid() ? QDateTime(day, QTime(0, 0), Qt::UTC) : parsed;
        }
        if (!asWritten.isValid()) {
            return std::nullopt;
        }
        // asWritten is marked as UTC merely to carry its fields unchanged; here they get their
        // real meaning as local time.
        instant = localWallClock(asWritten.date(), asWritten.time());
        if (!instant.isValid()) {
            return std::nullopt;
        }
    }
    // Whole seconds, the stored precision. Held in UTC: every later
    // conversion of a local date-time asks the C library for the zone again,
    // and a pulled row's date-times are converted several times.
    return QDateTime::fromSecsSinceEpoch(instant.toSecsSinceEpoch(), Qt::UTC);
}

// An empty text is not the same as a missing value here: it cannot be read as a date and therefore
// throws. lenientTimestamp is the form that lets it pass.
std::optional<QDateTime> CloudRow::optionalTimestamp(const char *key) const
{
    const std::optional<QString> text = optionalText(key);
    if (!text) {
        return std::nullopt;
    }
    std::optional<QDateTime> parsed = instantFromWire(*text);
    if (!parsed) {
        throw CloudRowError(QLatin1String(key),
                            QStringLiteral("\"%1\" non è una data ISO-8601").arg(text->left(80)));
    }
    return parsed;
}

QDateTime CloudRow::timestamp(const char *key) const
{
    return required(key, optionalTimestamp(key), "una data");
}

// Gives none for a value of the wrong type, an empty text or an unreadable date, so a bad value in
// a minor column does not cost the whole row.
std::optional<QDateTime> CloudRow::lenientTimestamp(const char *key) const
{
    const QJsonValue v = value(key);
    if (!v.isString() || v.toString().isEmpty()) {
        return std::nullopt;
    }
    return instantFromWire(v.toString());
}

// ---- the tables

ClientsCompanion clientFromCloud(const CloudRow &row)
{
    // The pattern of all the functions below: text(), whole(), number() and timestamp() without a
    // fallback name the columns a row cannot do without, while the optional forms write null over
    // a local value when the cloud has none. presentOnly is the exception that leaves the field
    // unset when the key is missing.
    ClientsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.name = row.text("name");
    c.address = row.optionalText("address");
    c.city = row.optionalText("city");
    c.province = row.optionalText("province");
    c.latitude = row.optionalNumber("latitude");
    c.longitude = row.optionalNumber("longitude");
    c.phone = row.optionalText("phone");
    c.contactName = row.optionalText("contact_name");
    c.contactPhone = row.optionalText("contact_phone");
    c.qrCodeRequired = row.flag("qr_code_required", false);
    // A client without the column gets 24; a null counts as missing too.
    c.noticeHours = row.whole("notice_hours", 24);
    c.loginEmail = row.optionalText("login_email");
    // The answer leaves the hash out where the role may not read it; the
    // local one (the device's own user's offline sign-in) then stays.
    c.loginPassword = row.presentOnly("login_password", &CloudRow::optionalText);
    c.notes = row.optionalText("notes");
    // The push leaves this key out when the client has no language, so a missing key must not
    // clear the local value. A null that is really in the row does clear it.
    c.language = row.presentOnly("language", &CloudRow::optionalText);
    c.createdAt = row.timestamp("created_at");
    return c;
}

ClientContractStationsCompanion clientContractStationFromCloud(const CloudRow &row)
{
    ClientContractStationsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.clientId = row.whole("client_id");
    c.activityType = row.enumeration<TechnicianActivityType>("activity_type");
    c.stationCode = row.text("station_code");
    c.label = row.text("label");
    c.articleCode = row.optionalText("article_code");
    c.qrCodeValue = row.optionalText("qr_code_value");
    c.createdAt = row.timestamp("created_at");
    return c;
}

TechniciansCompanion technicianFromCloud(const CloudRow &row)
{
    TechniciansCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.fullName = row.text("full_name");
    c.technicianCode = row.text("technician_code");
    c.phoneNumber = row.optionalText("phone_number");
    c.loginEmail = row.optionalText("login_email");
    // The answer leaves the hash out where the role may not read it; the
    // local one (the device's own user's offline sign-in) then stays.
    c.loginPassword = row.presentOnly("login_password", &CloudRow::optionalText);
    c.hireDate = row.optionalTimestamp("hire_date");
    // Unlike the other flags so far, this one falls back to true: a technician row that says
    // nothing about it counts as active.
    c.isActive = row.flag("is_active", true);
    c.createdAt = row.timestamp("created_at");
    return c;
}

TechnicianAttendancesCompanion technicianAttendanceFromCloud(const CloudRow &row)
{
    TechnicianAttendancesCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.technicianId = row.whole("technician_id");
    c.technicianName = row.text("technician_name");
    c.clockInAt = row.timestamp("clock_in_at");
    c.clockInRounded = row.timestamp("clock_in_rounded");
    // The clock-out pair may be missing, as in a row that has just its clock-in; the clock-in pair
    // is required, in both the exact and the rounded form.
    c.clockOutAt = row.optionalTimestamp("clock_out_at");
    c.clockOutRounded = row.optionalTimestamp("clock_out_rounded");
    c.breakMinutes = row.whole("break_minutes", 0);
    c.createdAt = row.timestamp("created_at");
    return c;
}

TechnicianExpensesCompanion technicianExpenseFromCloud(const CloudRow &row)
{
    TechnicianExpensesCompanion c;
    c.id = row.id();
    c.attendanceId = row.whole("attendance_id");
    c.companyCode = row.text("company_code");
    c.technicianId = row.whole("technician_id");
    // Has no fallback on purpose of the check: an expense without an amount is refused rather than
    // stored as 0.
    c.amount = row.number("amount");
    c.description = row.optionalText("description");
    c.reimbursed = row.flag("reimbursed", false);
    c.reimbursedAt = row.optionalTimestamp("reimbursed_at");
    c.createdAt = row.timestamp("created_at");
    return c;
}

// The two signature fields of the companion are not assigned, so the paths of signature files on
// this device survive a pull. pdf_remote_path, which the push map sends, is not read here.
InterventionsCompanion interventionFromCloud(const CloudRow &row)
{
    InterventionsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    // An intervention may come without a client id, but its client name is required.
    c.clientId = row.optionalWhole("client_id");
    c.clientName = row.text("client_name");
    c.clientAddress = row.optionalText("client_address");
    c.clientContactName = row.optionalText("client_contact_name");
    c.clientContactPhone = row.optionalText("client_contact_phone");
    c.qrCodeRequired = row.flag("qr_code_required", false);
    c.assignedTechnician = row.optionalText("assigned_technician");
    c.scheduledAt = row.optionalTimestamp("scheduled_at");
    c.officeNotes = row.optionalText("office_notes");
    c.startLatitude = row.optionalNumber("start_latitude");
    c.startLongitude = row.optionalNumber("start_longitude");
    c.startedAt = row.optionalTimestamp("started_at");
    c.endLatitude = row.optionalNumber("end_latitude");
    c.endLongitude = row.optionalNumber("end_longitude");
    c.endedAt = row.optionalTimestamp("ended_at");
    c.technicianNotes = row.optionalText("technician_notes");
    // The cloud's signature paths are remote paths (they drive the signature
    // downloads); they must still be texts or null.
    row.optionalText("technician_signature_path");
    // Called for its type check; the result is dropped on purpose.
    row.optionalText("client_signature_path");
    c.status = row.enumeration<InterventionStatus>("status");
    c.approvalStatus = row.enumeration<ReportApprovalStatus>("approval_status");
    c.approvedAt = row.optionalTimestamp("approved_at");
    c.rejectionNote = row.optionalText("rejection_note");
    c.createdAt = row.timestamp("created_at");
    c.completedAt = row.optionalTimestamp("completed_at");
    return c;
}

InterventionActivitiesCompanion interventionActivityFromCloud(const CloudRow &row)
{
    InterventionActivitiesCompanion c;
    c.id = row.id();
    c.interventionId = row.whole("intervention_id");
    c.activityType = row.enumeration<TechnicianActivityType>("activity_type");
    c.completed = row.flag("completed", false);
    c.completedAt = row.optionalTimestamp("completed_at");
    c.note = row.optionalText("note");
    c.selectedArticleCode = row.optionalText("selected_article_code");
    return c;
}

CustomActivityTypesCompanion customActivityTypeFromCloud(const CloudRow &row)
{
    CustomActivityTypesCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.name = row.text("name");
    c.defaultArticleCode = row.optionalText("default_article_code");
    // Any number; the fraction is cut off toward zero. One that no whole
    // number can hold does not fit.
    const double sortOrder = row.number("sort_order", 0);
    // The check must come before the cast, because converting a double outside the range of qint64
    // is undefined in C++. The limit 9.2e18 lies a little below the largest qint64, about 9.22e18,
    // so whatever passes is sure to fit.
    if (!std::isfinite(sortOrder) || std::fabs(sortOrder) >= 9.2e18) {
        throw CloudRowError(QStringLiteral("sort_order"), QStringLiteral("fuori intervallo"));
    }
    // 2.9 becomes 2 and -2.9 becomes -2. whole() would refuse both, which is why the column is
    // read as a number.
    c.sortOrder = static_cast<qint64>(std::trunc(sortOrder));
    c.archived = row.flag("archived", false);
    c.createdAt = row.timestamp("created_at");
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

InterventionCustomActivitiesCompanion interventionCustomActivityFromCloud(const CloudRow &row)
{
    InterventionCustomActivitiesCompanion c;
    c.id = row.id();
    c.interventionId = row.whole("intervention_id");
    c.customActivityId = row.whole("custom_activity_id");
    c.name = row.text("name");
    c.completed = row.flag("completed", false);
    c.completedAt = row.optionalTimestamp("completed_at");
    c.note = row.optionalText("note");
    c.selectedArticleCode = row.optionalText("selected_article_code");
    return c;
}

// anomalyPhotoPath is not assigned, so the path of a photo kept on this device is not replaced by
// the remote one.
InterventionStationsCompanion interventionStationFromCloud(const CloudRow &row)
{
    InterventionStationsCompanion c;
    c.id = row.id();
    c.interventionId = row.whole("intervention_id");
    c.stationCode = row.text("station_code");
    // The cloud's anomaly_photo_path is a remote path (it drives the photo
    // download); it must still be a text or null.
    row.optionalText("anomaly_photo_path");
    c.activityType = row.enumeration<TechnicianActivityType>("activity_type");
    c.label = row.text("label");
    c.unlockedByQr = row.flag("unlocked_by_qr", false);
    c.verified = row.flag("verified", false);
    // Bait consumption may stay unknown and is then null, whereas a missing anomaly is stored as
    // the definite value none.
    c.baitConsumption = row.optionalEnumeration<BaitConsumption>("bait_consumption");
    c.anomaly = row.enumeration<StationAnomaly>("anomaly", StationAnomaly::none);
    c.confirmedAt = row.optionalTimestamp("confirmed_at");
    c.selectedArticleCode = row.optionalText("selected_article_code");
    return c;
}

WarehouseStockItemsCompanion warehouseStockItemFromCloud(const CloudRow &row)
{
    WarehouseStockItemsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.articleCode = row.text("article_code");
    c.articleName = row.text("article_name");
    c.unit = row.text("unit");
    // A stock row without a quantity counts as 0.
    c.quantityOnHand = row.number("quantity_on_hand", 0);
    return c;
}

WarehouseMovementsCompanion warehouseMovementFromCloud(const CloudRow &row)
{
    WarehouseMovementsCompanion c;
    c.id = row.id();
    // A movement need not belong to an intervention. Its quantity, in contrast to the stock's, has
    // no fallback, so a movement without one is refused.
    c.interventionId = row.optionalWhole("intervention_id");
    c.companyCode = row.text("company_code");
    c.articleCode = row.text("article_code");
    c.quantity = row.number("quantity");
    c.reason = row.text("reason");
    c.occurredAt = row.timestamp("occurred_at");
    return c;
}

TicketsCompanion ticketFromCloud(const CloudRow &row)
{
    TicketsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.clientId = row.whole("client_id");
    c.title = row.text("title");
    c.description = row.text("description");
    c.status = row.enumeration<TicketStatus>("status");
    c.createdAt = row.timestamp("created_at");
    return c;
}

// The company_code that the push map adds to a message is not read back; the message is tied to
// its ticket by ticket_id.
TicketMessagesCompanion ticketMessageFromCloud(const CloudRow &row)
{
    TicketMessagesCompanion c;
    c.id = row.id();
    c.ticketId = row.whole("ticket_id");
    c.sender = row.enumeration<TicketMessageSender>("sender");
    c.message = row.text("message");
    c.sentAt = row.timestamp("sent_at");
    return c;
}

// technicianPath is the recorded path as JSON text, worked out by the caller, because the row
// carries it in encoded forms that are not read here. Without it the field stays unset and the
// local path is kept.
AdulticideCampaignsCompanion adulticideCampaignFromCloud(const CloudRow &row,
                                                         const std::optional<QString> &technicianPath)
{
    AdulticideCampaignsCompanion c;
    c.id = row.id();
    c.createdAt = row.timestamp("created_at");
    c.companyCode = row.text("company_code");
    c.clientId = row.optionalWhole("client_id");
    c.clientName = row.optionalText("client_name");
    c.name = row.text("name");
    c.assignedTechnician = row.optionalText("assigned_technician");
    // Checked to be a text or null and otherwise ignored: the remote path is not stored in the
    // companion.
    row.optionalText("kml_remote_path");
    // The route is taken over just when the cloud really has one. A missing, null or empty value
    // leaves the local route in place instead of clearing it.
    if (const std::optional<QString> route = row.nonEmptyText("kml_track_base")) {
        c.kmlTrackBase = route;
    }
    if (technicianPath) {
        c.technicianPathJson = technicianPath;
    }
    c.lengthMeters = row.number("length_meters");
    c.trackingStatus = row.enumeration<CampaignTrackingStatus>("tracking_status");
    c.approvalStatus = row.enumeration<ReportApprovalStatus>("approval_status");
    c.rejectionNote = row.optionalText("rejection_note");
    c.startedAt = row.optionalTimestamp("started_at");
    c.completedAt = row.optionalTimestamp("completed_at");
    c.approvedAt = row.optionalTimestamp("approved_at");
    return c;
}

// The client's id and name may both be missing; the campaign's own name and its approval status
// may not.
LarvicideCampaignsCompanion larvicideCampaignFromCloud(const CloudRow &row)
{
    LarvicideCampaignsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.clientId = row.optionalWhole("client_id");
    c.clientName = row.optionalText("client_name");
    c.name = row.text("name");
    c.assignedTechnician = row.optionalText("assigned_technician");
    c.approvalStatus = row.enumeration<ReportApprovalStatus>("approval_status");
    c.rejectionNote = row.optionalText("rejection_note");
    c.createdAt = row.timestamp("created_at");
    c.completedAt = row.optionalTimestamp("completed_at");
    c.approvedAt = row.optionalTimestamp("approved_at");
    return c;
}

LarvicidePointsCompanion larvicidePointFromCloud(const CloudRow &row)
{
    LarvicidePointsCompanion c;
    c.id = row.id();
    c.campaignId = row.whole("campaign_id");
    c.latitude = row.number("latitude");
    c.longitude = row.number("longitude");
    // A point without the flag counts as treated.
    c.treated = row.flag("treated", true);
    c.recordedAt = row.timestamp("recorded_at");
    return c;
}

ArticleCategoriesCompanion articleCategoryFromCloud(const CloudRow &row)
{
    ArticleCategoriesCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.name = row.text("name");
    c.createdAt = row.timestamp("created_at");
    return c;
}

ArticleCatalogItemsCompanion articleFromCloud(const CloudRow &row)
{
    ArticleCatalogItemsCompanion c;
    c.id = row.id();
    c.code = row.text("code");
    // In the cloud the column holds the photo's remote path (it drives the
    // photo download); it must still be a text or null.
    row.optionalText("photo_placeholder");
    c.companyCode = row.text("company_code");
    c.name = row.text("name");
    // The texts given here replace a missing or null value and are then stored like any other. An
    // empty text from the cloud is kept as it is.
    c.category = row.text("category", QStringLiteral("Altro"));
    c.registrationNumber = row.text("registration_number", QStringLiteral("N/A"));
    c.activeIngredient = row.text("active_ingredient", QString());
    c.standardDose = row.number("standard_dose", 0);
    c.unit = row.text("unit", QStringLiteral("pz"));
    c.targetActivityType = row.optionalEnumeration<TechnicianActivityType>("target_activity_type");
    // Without a threshold of its own an article gets 500.
    c.criticalStockThreshold = row.number("critical_stock_threshold", 500);
    return c;
}

ClientDocumentsCompanion clientDocumentFromCloud(const CloudRow &row)
{
    ClientDocumentsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.clientId = row.whole("client_id");
    c.title = row.text("title");
    c.fileName = row.text("file_name");
    c.remoteStoragePath = row.text("remote_storage_path");
    c.fileType = row.text("file_type");
    // A document that does not say so is not shown to the technician, and likewise counts as
    // unread by the client.
    c.visibleToTechnician = row.flag("visible_to_technician", false);
    c.isReadByClient = row.flag("is_read_by_client", false);
    c.uploadedAt = row.timestamp("uploaded_at");
    return c;
}

CompanyMaterialSafetySheetsCompanion materialSafetySheetFromCloud(const CloudRow &row)
{
    CompanyMaterialSafetySheetsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.title = row.text("title");
    c.fileName = row.text("file_name");
    c.remoteStoragePath = row.text("remote_storage_path");
    c.fileType = row.text("file_type");
    c.uploadedAt = row.timestamp("uploaded_at");
    return c;
}

CompanyBrandingSettingsCompanion companyBrandingFromCloud(const CloudRow &row)
{
    CompanyBrandingSettingsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.displayName = row.optionalText("display_name");
    c.address = row.optionalText("address");
    c.vatNumber = row.optionalText("vat_number");
    c.phone = row.optionalText("phone");
    c.email = row.optionalText("email");
    c.website = row.optionalText("website");
    c.footerNote = row.optionalText("footer_note");
    // Just the type is checked. The companion's logo field stays unset, so a logo stored on the
    // device is kept.
    row.optionalText("logo_remote_path");
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

// local is the row the device holds, or null when it has none. It is needed to notice a change of
// holiday region; the cloud's own holidays_checked_at is not read.
CompanyAttendanceSettingsCompanion companyAttendanceSettingFromCloud(const CloudRow &row,
                                                                     const CompanyAttendanceSetting *local)
{
    CompanyAttendanceSettingsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.gpsCheckEnabled = row.flag("gps_check_enabled", false);
    c.latitude = row.optionalNumber("latitude");
    c.longitude = row.optionalNumber("longitude");
    c.radiusMeters = row.number("radius_meters", 100);
    // A missing country becomes an empty text, the form in which it is also compared with the
    // local row below.
    const QString country = row.text("holiday_country_code", QString());
    const std::optional<QString> subdivision = row.optionalText("holiday_subdivision_code");
    c.holidayCountryCode = country;
    c.holidaySubdivisionCode = subdivision;
    // A missing subdivision and an empty one both mean national holidays only.
    if (local && (local->holidayCountryCode != country ||
                  local->holidaySubdivisionCode.value_or(QString()) != subdivision.value_or(QString()))) {
        // An empty optional is assigned so that the column is written as null, since the last
        // check was made for another region. When the region is the same the field stays unset and
        // the local date remains. Going from no subdivision to an empty one is no change; going
        // from one country to another is.
        c.holidaysCheckedAt = std::optional<QDateTime>();
    }
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

// localImage is the picture the device already has for this certificate, passed in because the row
// holds a remote path instead.
CompanyCertificationsCompanion companyCertificationFromCloud(const CloudRow &row,
                                                             const std::optional<QString> &localImage)
{
    CompanyCertificationsCompanion c;
    c.id = row.id();
    row.optionalText("remote_storage_path");
    c.companyCode = row.text("company_code");
    c.title = row.text("title");
    // This field is assigned in every case, so a caller that leaves out an existing local image
    // empties the column. An absent image and an empty one end the same way.
    c.imagePlaceholder = localImage && !localImage->isEmpty() ? *localImage : QString();
    c.uploadedAt = row.timestamp("uploaded_at");
    return c;
}

CompanyVehiclesCompanion companyVehicleFromCloud(const CloudRow &row)
{
    CompanyVehiclesCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.plate = row.text("plate");
    // Make and model become empty texts when missing, while the plate is required. The four expiry
    // dates are independent, and each may be null.
    c.make = row.text("make", QString());
    c.model = row.text("model", QString());
    c.assignedTechnicianName = row.optionalText("assigned_technician_name");
    c.insuranceExpiresAt = row.optionalTimestamp("insurance_expires_at");
    c.inspectionExpiresAt = row.optionalTimestamp("inspection_expires_at");
    c.roadTaxExpiresAt = row.optionalTimestamp("road_tax_expires_at");
    c.maintenanceExpiresAt = row.optionalTimestamp("maintenance_expires_at");
    c.notes = row.optionalText("notes");
    c.createdAt = row.timestamp("created_at");
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

CompanyPayrollSettingsCompanion companyPayrollSettingFromCloud(const CloudRow &row)
{
    CompanyPayrollSettingsCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    // For all seven rates a missing value means 0.
    c.nightPercent = row.number("night_percent", 0);
    c.holidayPercent = row.number("holiday_percent", 0);
    c.nightHolidayPercent = row.number("night_holiday_percent", 0);
    c.overtimePercent = row.number("overtime_percent", 0);
    c.nightOvertimePercent = row.number("night_overtime_percent", 0);
    c.holidayOvertimePercent = row.number("holiday_overtime_percent", 0);
    c.nightHolidayOvertimePercent = row.number("night_holiday_overtime_percent", 0);
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

CompanyHolidaysCompanion companyHolidayFromCloud(const CloudRow &row)
{
    CompanyHolidaysCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    // A date alone becomes local midnight held in UTC: "2025-12-25" in a zone one hour ahead is
    // 2025-12-24 23:00 UTC. Code that wants the calendar day must convert to local time first.
    c.date = row.timestamp("date");
    c.name = row.text("name");
    // Status, source and the two review dates are read leniently, so an odd value there does not
    // lose the holiday. Date, name and updated_at are still strict.
    c.status = row.lenientEnumeration<HolidayStatus>("status", HolidayStatus::proposed);
    c.source = row.lenientEnumeration<HolidaySource>("source", HolidaySource::manual);
    c.countryCode = row.text("country_code", QString());
    c.subdivisionCode = row.optionalText("subdivision_code");
    c.fetchedAt = row.lenientTimestamp("fetched_at");
    c.reviewedAt = row.lenientTimestamp("reviewed_at");
    c.reviewedBy = row.optionalText("reviewed_by");
    c.updatedAt = row.timestamp("updated_at");
    return c;
}

CompanyLicensesCompanion companyLicenseFromCloud(const CloudRow &row)
{
    CompanyLicensesCompanion c;
    c.id = row.id();
    c.companyCode = row.text("company_code");
    c.companyName = row.text("company_name");
    c.activatedAt = row.timestamp("activated_at");
    c.adminEmail = row.optionalText("admin_email");
    // Kept as it is locally when the answer leaves the key out, as with the passwords of clients
    // and technicians.
    c.adminPassword = row.presentOnly("admin_password", &CloudRow::optionalText);
    // Three cases: a missing key leaves the local value alone, null clears it, and anything else
    // is stored.
    if (row.has("demo_rows")) {
        // Any JSON value but null is kept as its JSON text.
        const QJsonValue state = row.json().value(QLatin1String("demo_rows"));
        if (state.isNull()) {
            c.demoRows = std::optional<QString>();
        } else {
            // Wrapped in an array and unwrapped again as in wrongType, so an object, a number and
            // a text all work: [{"a":1}] becomes {"a":1}.
            QString text = QString::fromUtf8(QJsonDocument(QJsonArray{state}).toJson(QJsonDocument::Compact));
            c.demoRows = std::optional<QString>(text.mid(1, text.size() - 2));
        }
    }
    // A null in the row removes a scheduled deletion locally; a missing key leaves it standing.
    c.deletionScheduledFor = row.presentOnly("deletion_scheduled_for", &CloudRow::optionalTimestamp);
    return c;
}

AppReleasesCompanion appReleaseFromCloud(const CloudRow &row)
{
    AppReleasesCompanion c;
    c.id = row.id();
    c.platform = row.enumeration<AppReleasePlatform>("platform");
    c.versionLabel = row.text("version_label");
    c.note = row.optionalText("note");
    c.fileName = row.text("file_name");
    c.remoteStoragePath = row.text("remote_storage_path");
    c.uploadedAt = row.timestamp("uploaded_at");
    // May be null. The push map of a release does not send this column, so its value comes from
    // the cloud side.
    c.fileReadyAt = row.optionalTimestamp("file_ready_at");
    return c;
}
