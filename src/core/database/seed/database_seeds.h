// The seed steps of the local database: they write the built-in article
// catalogue with its stock, the sample company "DEMO" (registry row, client,
// technicians, today's sample intervention with its activities and
// stations) and the operator's settings row.
//
// Every step first looks for what it would write and writes only what is
// missing, so the same step serves a new file (the create callback runs them
// all) and the upgrade of an older file (each upgrade step runs the seed
// steps of its version). They run while the database opens, on the thread
// that owns the connection, and do not pass the tenant write guard. A
// database error ends the step and reaches the caller; a step that writes
// several rows writes all of them or none.
//
// Not for sample data that the office creates or removes later: those rows
// go through the repositories and the cloud sync.
#pragma once

#include "core/database/select_statement.h"

class SqliteConnection;

class DatabaseSeeds {
public:
    // The twenty built-in articles of "DEMO"; an article whose code exists
    // is skipped and keeps all its values.
    static void _seedArticleCatalog(SqliteConnection &db);
    // A stock row of 5000 for each built-in article; an existing stock row
    // keeps its quantity. Does not look at the catalogue.
    static void _seedWarehouseStock(SqliteConnection &db);
    // The ten articles that are no activity's default, each with its stock,
    // for catalogues older than them; an article that exists gets neither.
    static void _seedAdditionalArticleCatalog(SqliteConnection &db);
    // Sets the activity type each built-in article of "DEMO" is meant for.
    static void _seedArticleTargetActivityTypes(SqliteConnection &db);

    // The sample client, unless a client of that name exists.
    static void _seedDemoClient(SqliteConnection &db);
    // The registry row of "DEMO", unless one exists.
    static void _seedDemoLicense(SqliteConnection &db);
    // The query for the registry row of "DEMO" (built, not run).
    static SelectQuery _selectLicenseByCode();
    // Today's sample intervention at 09:00 local time with its ten activities
    // and five stations, unless an intervention for its client name exists.
    static void _seedTechnicianDemoIntervention(SqliteConnection &db);
    // The three sample technicians, each unless one of that name exists.
    static void _seedDemoTechnicians(SqliteConnection &db);
    // The operator's row with a placeholder that no password matches,
    // unless the operator's row exists.
    static void _seedSuperAdminSettings(SqliteConnection &db);
};
