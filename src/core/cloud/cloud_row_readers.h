// Pulled rows into local rows: CloudRow reads one row as the backend's REST
// select answers it (a JSON object keyed by the snake_case column names,
// date-times as ISO-8601 text, enumerations by value name), and one function
// per synced table turns such a row into the companion the local table is
// written with. A companion carries exactly the columns a pull sets; the
// columns it leaves absent keep their local values on update.
//
// Not here: the requests, the skip rule, the writes and the file downloads
// (cloud_sync_service_pull.cpp).
//
// Every read that does not fit throws CloudRowError naming the column, so
// the pull can pass over that one row and go on with the next.
#pragma once

#include "core/database/sql/enum_traits.h"
#include "core/database/sql/value.h"
#include "core/database/tables/database_tables.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// A pulled row that does not fit its table: a required key missing or null,
// a value of another JSON type, an unknown enumeration name, a date-time
// that is no ISO-8601 text.
class CloudRowError : public std::runtime_error {
public:
    CloudRowError(const QString &column, const QString &problem);
    const QString &column() const { return m_column; }

private:
    QString m_column;
};

// The instant of a wire date-time: ISO-8601 text, with a zone designator or
// offset that instant; without one a local wall-clock time placed by
// localWallClock (a repeated time is the first of its instants, one in a
// gap the first minute after it), so every column and every device reads
// one text as one instant; a date alone is local midnight. Whole seconds,
// in UTC; none for a text that is no ISO-8601 date-time.
std::optional<QDateTime> instantFromWire(const QString &text);

// Read access to one pulled row by the conversion kinds of the pulls. A key
// that is missing and a key holding null read alike everywhere except in
// has() and presentOnly().
class CloudRow {
public:
    explicit CloudRow(QJsonObject row) : m_row(std::move(row)) {}

    const QJsonObject &json() const { return m_row; }
    bool has(const char *key) const;

    // The row id: a JSON integer.
    qint64 id() const { return whole("id"); }

    // Whole numbers: JSON integers.
    qint64 whole(const char *key) const;
    std::optional<qint64> optionalWhole(const char *key) const;
    qint64 whole(const char *key, qint64 fallback) const;

    QString text(const char *key) const;
    std::optional<QString> optionalText(const char *key) const;
    QString text(const char *key, const QString &fallback) const;
    // A text, none when missing, null or empty.
    std::optional<QString> nonEmptyText(const char *key) const;

    // Numbers: any JSON number, read as a floating value.
    double number(const char *key) const;
    std::optional<double> optionalNumber(const char *key) const;
    double number(const char *key, double fallback) const;

    bool flag(const char *key, bool fallback) const;

    // ISO-8601 text, read by instantFromWire.
    QDateTime timestamp(const char *key) const;
    std::optional<QDateTime> optionalTimestamp(const char *key) const;
    // A non-empty text that parses; anything else (another type, empty,
    // unparsable) reads as none.
    std::optional<QDateTime> lenientTimestamp(const char *key) const;

    // Enumerations by exact, case-sensitive value name.
    template <GeneratedEnum E> E enumeration(const char *key) const { return enumNamed<E>(key, text(key)); }
    template <GeneratedEnum E> std::optional<E> optionalEnumeration(const char *key) const
    {
        const std::optional<QString> name = optionalText(key);
        return name ? std::optional<E>(enumNamed<E>(key, *name)) : std::nullopt;
    }
    // Missing or null gives fallback; an unknown name still fails.
    template <GeneratedEnum E> E enumeration(const char *key, E fallback) const
    {
        return optionalEnumeration<E>(key).value_or(fallback);
    }
    // Anything that is not a value name (missing, null, another type, an
    // unknown name) gives fallback.
    template <GeneratedEnum E> E lenientEnumeration(const char *key, E fallback) const
    {
        const QJsonValue value = m_row.value(QLatin1String(key));
        if (!value.isString()) {
            return fallback;
        }
        try {
            return fromName<E>(value.toString());
        } catch (const DataReadException &) {
            return fallback;
        }
    }

    // A column written only when the row has the key at all: an absent key
    // leaves the column untouched, a key with null writes null.
    template <typename T> Value<T> presentOnly(const char *key, T (CloudRow::*read)(const char *) const) const
    {
        if (!has(key)) {
            return Value<T>();
        }
        return Value<T>((this->*read)(key));
    }

private:
    template <GeneratedEnum E> static E enumNamed(const char *key, const QString &name)
    {
        try {
            return fromName<E>(name);
        } catch (const DataReadException &error) {
            throw CloudRowError(QLatin1String(key), error.message());
        }
    }
    // A value of one JSON type: none for a missing key or null, the row
    // fails for another type.
    template <typename Read>
    auto optionalOf(const char *key, bool (QJsonValue::*is)() const, Read read, const char *expected) const
        -> std::optional<decltype(read(QJsonValue()))>
    {
        const QJsonValue v = value(key);
        if (v.isNull()) {
            return std::nullopt;
        }
        if (!(v.*is)()) {
            wrongType(key, expected);
        }
        return read(v);
    }
    // The value read by an optional kind, which a required kind must have.
    template <typename T> T required(const char *key, std::optional<T> value, const char *expected) const
    {
        if (!value) {
            wrongType(key, expected);
        }
        return std::move(*value);
    }
    // The value of a key, null when missing.
    QJsonValue value(const char *key) const;
    [[noreturn]] void wrongType(const char *key, const char *expected) const;

    QJsonObject m_row;
};

// ---- the row of each table, in the order of the full sync

ClientsCompanion clientFromCloud(const CloudRow &row);
ClientContractStationsCompanion clientContractStationFromCloud(const CloudRow &row);
TechniciansCompanion technicianFromCloud(const CloudRow &row);
TechnicianAttendancesCompanion technicianAttendanceFromCloud(const CloudRow &row);
TechnicianExpensesCompanion technicianExpenseFromCloud(const CloudRow &row);
// Leaves the two signature paths alone (they hold local file paths).
InterventionsCompanion interventionFromCloud(const CloudRow &row);
InterventionActivitiesCompanion interventionActivityFromCloud(const CloudRow &row);
CustomActivityTypesCompanion customActivityTypeFromCloud(const CloudRow &row);
InterventionCustomActivitiesCompanion interventionCustomActivityFromCloud(const CloudRow &row);
// Leaves the local anomaly photo path alone.
InterventionStationsCompanion interventionStationFromCloud(const CloudRow &row);
WarehouseStockItemsCompanion warehouseStockItemFromCloud(const CloudRow &row);
WarehouseMovementsCompanion warehouseMovementFromCloud(const CloudRow &row);
TicketsCompanion ticketFromCloud(const CloudRow &row);
TicketMessagesCompanion ticketMessageFromCloud(const CloudRow &row);
// technicianPath: the path derived from the cloud forms; none leaves
// the local path alone. The route text is written only when the row carries
// a non-empty one.
AdulticideCampaignsCompanion adulticideCampaignFromCloud(const CloudRow &row,
                                                         const std::optional<QString> &technicianPath);
LarvicideCampaignsCompanion larvicideCampaignFromCloud(const CloudRow &row);
LarvicidePointsCompanion larvicidePointFromCloud(const CloudRow &row);
ArticleCategoriesCompanion articleCategoryFromCloud(const CloudRow &row);
// Leaves the local photo path alone.
ArticleCatalogItemsCompanion articleFromCloud(const CloudRow &row);
ClientDocumentsCompanion clientDocumentFromCloud(const CloudRow &row);
CompanyMaterialSafetySheetsCompanion materialSafetySheetFromCloud(const CloudRow &row);
// Leaves the local logo alone.
CompanyBrandingSettingsCompanion companyBrandingFromCloud(const CloudRow &row);
// Takes the holiday country and subdivision, so every device of the company
// knows its country; the time of the last holiday check stays this device's
// own, cleared when the pulled region differs from the local row's (local:
// the stored row of that id, if any), so the next check downloads the new
// region's holidays.
CompanyAttendanceSettingsCompanion
companyAttendanceSettingFromCloud(const CloudRow &row, const CompanyAttendanceSetting *local = nullptr);
// localImage: the image the local row of that id shows, if any; it is kept.
CompanyCertificationsCompanion companyCertificationFromCloud(const CloudRow &row,
                                                             const std::optional<QString> &localImage);
CompanyVehiclesCompanion companyVehicleFromCloud(const CloudRow &row);
CompanyPayrollSettingsCompanion companyPayrollSettingFromCloud(const CloudRow &row);
CompanyHolidaysCompanion companyHolidayFromCloud(const CloudRow &row);

// The company registry row: the password, the sample-data state and the
// scheduled deletion are written only when the row has their keys.
CompanyLicensesCompanion companyLicenseFromCloud(const CloudRow &row);
AppReleasesCompanion appReleaseFromCloud(const CloudRow &row);
