// Readings of a company's registry row that several parts of the program
// share, so each rule lives once.
#pragma once

#include "core/database/tables/database_tables.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

// Where a company's sample data stands, as the backend records it in the
// row's "demo_rows": asked for at sign-up and claimed by nobody yet, being
// created by a device, or created (its rows listed).
enum class DemoDataState { requested, seeding, seeded };

// A recorded sample row whose id is no whole number: the record cannot say
// which row it meant, so nothing is removed on its word.
class InvalidDemoRowIdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CompanyLicenseState {
    // A deletion of the company is scheduled: its office and technician
    // devices only read until the date.
    static bool isReadOnly(const CompanyLicense &row) { return row.deletionScheduledFor.has_value(); }

    // The JSON object of "demo_rows"; none when the text is absent, empty,
    // no JSON or not an object.
    static std::optional<QJsonObject> demo(const CompanyLicense &row);
    // The state its "state" names; none for any other value or none.
    static std::optional<DemoDataState> demoState(const CompanyLicense &row);
    // Its "rows": each member (a cloud table) with its ids, read as
    // integers (a whole number or a text of digits); members that are no
    // list are skipped; empty when "rows" is no object. Any other element
    // throws InvalidDemoRowIdError.
    static QMap<QString, QList<qint64>> demoRowIds(const CompanyLicense &row);
};
