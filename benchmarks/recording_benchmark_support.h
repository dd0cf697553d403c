// What the campaign recording benchmarks share: their options, --points
// (fixes in all, at least minimumPoints), --window (fixes per timed window)
// and --dir (where the database files go; a temporary folder by default), and
// the raw floor, one prepared UPDATE of a campaign row's path text and length
// through bare sqlite3.
#pragma once

#include "core/database/tables/adulticide_campaigns.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sqlite3.h>

#include <string>

struct RecordingOptions {
    int points = 10000;
    int window = 1000;
    QString dir;
};

inline RecordingOptions parseRecordingOptions(const QStringList &args, int minimumPoints)
{
    RecordingOptions options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--points")) {
            options.points = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--window")) {
            options.window = args[i + 1].toInt();
        } else if (args[i] == QLatin1String("--dir")) {
            options.dir = args[i + 1];
        }
    }
    options.points = qMax(minimumPoints, options.points);
    options.window = qBound(1, options.window, options.points);
    return options;
}

// The bare floor: the same table in a file of its own beside the program's,
// one prepared UPDATE of the row's path text and length.
class BareFloor {
public:
    BareFloor(const QString &path, qint64 campaignId)
        : m_campaignId(campaignId)
    {
        const QByteArray file = path.toUtf8();
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            qFatal("cannot open %s", file.constData());
        }
        exec(AdulticideCampaignsTable::tableInfo().createTableSql().toUtf8());
        exec(QStringLiteral("INSERT INTO adulticide_campaigns (id, name) VALUES (%1, 'Benchmark')")
                 .arg(m_campaignId)
                 .toUtf8());
        if (sqlite3_prepare_v2(m_db,
                               "UPDATE adulticide_campaigns SET technician_path_json = ?, length_meters = ? "
                               "WHERE id = ?",
                               -1, &m_update, nullptr) != SQLITE_OK) {
            qFatal("%s", sqlite3_errmsg(m_db));
        }
    }
    ~BareFloor()
    {
        sqlite3_finalize(m_update);
        sqlite3_close_v2(m_db);
    }

    void update(const std::string &text, double length)
    {
        sqlite3_bind_text(m_update, 1, text.data(), int(text.size()), SQLITE_STATIC);
        sqlite3_bind_double(m_update, 2, length);
        sqlite3_bind_int64(m_update, 3, m_campaignId);
        if (sqlite3_step(m_update) != SQLITE_DONE) {
            qFatal("update failed: %s", sqlite3_errmsg(m_db));
        }
        sqlite3_reset(m_update);
    }

private:
    void exec(const QByteArray &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qFatal("%s: %s", sql.constData(), error);
        }
    }

    qint64 m_campaignId = 0;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_update = nullptr;
};
