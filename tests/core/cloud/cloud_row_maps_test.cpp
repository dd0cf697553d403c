// The map of an update and the test that tells it from a whole row: which
// keys an update's map keeps, and which payloads the push path upserts.
#include "core/cloud/cloud_row_maps.h"

#include <gtest/gtest.h>

namespace {

// Sets an approval status and a signature path, so those two keys carry real values when the map
// is compared with the whole row. The other columns keep whatever a fresh Intervention holds.
Intervention approvedIntervention()
{
    Intervention row;
    row.id = 42;
    row.companyCode = QStringLiteral("ACME");
    row.clientName = QStringLiteral("Cliente");
    row.approvalStatus = ReportApprovalStatus::approved;
    row.technicianSignaturePath = QStringLiteral("signatures/42_technician.png");
    return row;
}

TEST(CloudRowMapsTest, AnUpdatesMapKeepsTheKeysItsColumnsDrive)
{
    const QJsonObject whole = CloudRowMaps::intervention(approvedIntervention());
    struct Case {
        const char *what;
        ChangedColumns changed;
        QStringList keys;
    };
    // QJsonObject returns its keys sorted, so each expected list must be in alphabetical order or
    // the comparison fails. No list at all (nullopt) keeps every key, while an empty list keeps
    // only company_code and id. The approval case names two columns yet expects pdf_remote_path
    // too, which comes in through kInterventionDerivedKeys.
    const Case cases[] = {
        {"an insert", std::nullopt, whole.keys()},
        {"a new date", QStringList{"scheduled_at"}, {"company_code", "id", "scheduled_at"}},
        {"an approval, with the report's path",
         QStringList{"approval_status", "approved_at"},
         {"approval_status", "approved_at", "company_code", "id", "pdf_remote_path"}},
        {"a signature, as its remote path",
         QStringList{"technician_signature_path"},
         {"company_code", "id", "technician_signature_path"}},
        {"nothing changed", QStringList{}, {"company_code", "id"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QJsonObject map =
            CloudRowMaps::changedOnly(whole, c.changed, CloudRowMaps::kInterventionDerivedKeys);
        EXPECT_EQ(map.keys(), c.keys);
        // A kept key must carry the whole row's value unchanged; the key comparison above would
        // miss an altered one.
        for (const QString &key : map.keys()) {
            EXPECT_EQ(map.value(key), whole.value(key)) << key.toStdString();
        }
    }
}

TEST(CloudRowMapsTest, OnlyAPayloadWithEveryKeyOfTheWholeRowIsUpserted)
{
    Technician technician;
    technician.id = 7;
    const QJsonObject withoutPassword = CloudRowMaps::technician(technician, false);
    const QJsonObject renamed =
        CloudRowMaps::changedOnly(CloudRowMaps::technician(technician, true), QStringList{"full_name"});
    // Stands for a queued insert that gained the password from a later update: every key of the
    // whole row is there, plus the optional one.
    QJsonObject insertThenUpdated = withoutPassword;
    insertThenUpdated.insert(QStringLiteral("login_password"), QStringLiteral("pbkdf2$..."));
    struct Case {
        const char *what;
        QString table;
        QJsonObject payload;
        bool whole;
    };
    // The company_vehicles payload holds nothing but an id and still counts as whole, so for such
    // a table the keys do not decide. For technicians they do: the map of a changed full_name
    // lacks the rest of the row and must not be upserted.
    const Case cases[] = {
        {"a whole row without the optional password", "technicians", withoutPassword, true},
        {"an update's map", "technicians", renamed, false},
        {"a queued insert with an update merged in", "technicians", insertThenUpdated, true},
        {"a table pushed only whole", "company_vehicles", QJsonObject{{"id", 1}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CloudRowMaps::isWholeRow(c.table, c.payload), c.whole);
    }
}

} // namespace
