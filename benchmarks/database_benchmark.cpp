// Speed and memory of the database layer against bare sqlite3 on the same
// rows of the 26-column "interventions" table, measured in the same run on
// the same disk with the same connection settings (none: default journal and
// synchronous mode). Every figure is the median of --runs runs; each layer
// figure is also printed as a ratio to its bare-sqlite3 floor: the median,
// over the runs, of the layer's figure over the floor measured just before it
// in the same run (the host's speed drifts from run to run, and a ratio of
// two medians measured at different moments drifts with it).
//
//   database_benchmark [--rows 100000] [--single 1000] [--watched 10000]
//                      [--runs 5] [--dir <folder for the files>]
//                      [--only bulk|transaction|single|select|watch|new]
//
// --only runs one group of measurements (for a profiler): transaction is the
// floor and the awaited inserts of the bulk group; select reads the rows the
// batch wrote, so it runs the batch too.
//
// Not a test: it asserts nothing and is not run by ctest.
#include "core/database/app_database.h"
#include "core/database/tables/registry.h"
#include "core/utils/local_time_zone.h"
#include "support/task_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// ---- waiting for tasks on the event loop

template <typename T> T wait(QCoro::Task<T> task)
{
    // QCoro::Task can be moved but not copied, so ownership of the running task passes on here and
    // the caller's variable must not be used afterwards.
    return task_driver::runToEnd(std::move(task));
}

// Handles events until `done` holds, testing it before the first wait and after each round.
// WaitForMoreEvents sleeps instead of spinning, so the condition has to be made true by something
// that also wakes this thread's event loop. There is no time limit.
void spinUntil(const std::function<bool()> &done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// ---- the rows

// One row as bare sqlite3 stores and reads it: each column in its storage
// class, date-times as seconds, enumerations as their names.
struct PlainIntervention {
    // The fields stand in the column order of kInsertSql. Bare::insert() binds them and
    // Bare::selectAll() reads them by position, so a field that is added or moved has to change in
    // all of these places. An empty optional is stored as NULL.
    qint64 id = 0;
    QString companyCode;
    std::optional<qint64> clientId;
    QString clientName;
    std::optional<QString> clientAddress;
    std::optional<QString> clientContactName;
    std::optional<QString> clientContactPhone;
    // 0 or 1, as the column holds a truth value in an integer; companionOf() turns it back into a
    // bool.
    qint64 qrCodeRequired = 0;
    std::optional<QString> assignedTechnician;
    std::optional<qint64> scheduledAt;
    std::optional<QString> officeNotes;
    std::optional<double> startLatitude;
    std::optional<double> startLongitude;
    std::optional<qint64> startedAt;
    std::optional<double> endLatitude;
    std::optional<double> endLongitude;
    std::optional<qint64> endedAt;
    std::optional<QString> technicianNotes;
    std::optional<QString> technicianSignaturePath;
    std::optional<QString> clientSignaturePath;
    QString status;
    QString approvalStatus;
    std::optional<qint64> approvedAt;
    std::optional<QString> rejectionNote;
    qint64 createdAt = 0;
    std::optional<qint64> completedAt;
};

constexpr qint64 kBaseSeconds = 1735689600; // 2025-01-01

// Builds row `i` from `i` alone, so both sides and all the runs write the same data. Row 6, for
// example, gets id 1000006 and client 5006, has an office note (6 % 3 is 0) and is completed (6 is
// even). approvedAt and rejectionNote stay empty in every row.
PlainIntervention plainRow(int i)
{
    PlainIntervention r;
    r.id = 1000000 + i;
    r.companyCode = QStringLiteral("DEMO");
    r.clientId = 5000 + i % 700;
    r.clientName = QStringLiteral("Cliente %1 S.r.l.").arg(i % 700);
    r.clientAddress = QStringLiteral("Via Garibaldi %1, Milano").arg(i % 300);
    r.clientContactName = QStringLiteral("Referente %1").arg(i % 97);
    r.clientContactPhone = QStringLiteral("+39 02 %1").arg(1000000 + i);
    r.qrCodeRequired = i % 2;
    r.assignedTechnician = QStringLiteral("Tecnico %1").arg(i % 12);
    // Appointments lie half an hour apart, started ten minutes late and ended 25 minutes after the
    // appointed time. Row 2 is scheduled at base + 3600 s, started at base + 4200 s and ended at
    // base + 5100 s.
    r.scheduledAt = kBaseSeconds + i * 1800;
    if (i % 3 == 0) {
        r.officeNotes = QStringLiteral("Portare le chiavi del magazzino");
    }
    r.startLatitude = 45.4642 + (i % 1000) * 1e-4;
    r.startLongitude = 9.19 + (i % 1000) * 1e-4;
    r.startedAt = kBaseSeconds + i * 1800 + 600;
    // Even rows are finished visits. Odd rows leave these seven columns NULL, so the measured rows
    // mix long texts with nulls. The test has to agree with the one that sets `status` below.
    if (i % 2 == 0) {
        r.endLatitude = 45.4643;
        r.endLongitude = 9.1901;
        r.endedAt = kBaseSeconds + i * 1800 + 1500;
        r.completedAt = kBaseSeconds + i * 1800 + 1500;
        r.technicianNotes = QStringLiteral("Controllate tutte le postazioni, nessuna anomalia");
        r.technicianSignaturePath = QStringLiteral("signatures/t_%1.png").arg(i);
        r.clientSignaturePath = QStringLiteral("signatures/c_%1.png").arg(i);
    }
    r.status = i % 2 == 0 ? QStringLiteral("completed") : QStringLiteral("inProgress");
    r.approvalStatus = QStringLiteral("notSubmitted");
    r.createdAt = kBaseSeconds + i;
    return r;
}

// Gives the layer the same row in its typed form, with seconds as QDateTime and names as
// enumerators. A status other than "completed" becomes inProgress and the approval status is
// fixed, which matches what plainRow() produces; a further value there needs its case here, or the
// two sides would write different rows.
InterventionsCompanion companionOf(const PlainIntervention &r)
{
    const auto at = [](const std::optional<qint64> &s) {
        return s ? std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(*s)) : std::nullopt;
    };
    return InterventionsCompanion::insert(
        r.clientName,
        {
            .id = r.id,
            .companyCode = r.companyCode,
            .clientId = r.clientId,
            .clientAddress = r.clientAddress,
            .clientContactName = r.clientContactName,
            .clientContactPhone = r.clientContactPhone,
            .qrCodeRequired = r.qrCodeRequired != 0,
            .assignedTechnician = r.assignedTechnician,
            .scheduledAt = at(r.scheduledAt),
            .officeNotes = r.officeNotes,
            .startLatitude = r.startLatitude,
            .startLongitude = r.startLongitude,
            .startedAt = at(r.startedAt),
            .endLatitude = r.endLatitude,
            .endLongitude = r.endLongitude,
            .endedAt = at(r.endedAt),
            .technicianNotes = r.technicianNotes,
            .technicianSignaturePath = r.technicianSignaturePath,
            .clientSignaturePath = r.clientSignaturePath,
            .status = r.status == QLatin1String("completed") ? InterventionStatus::completed
                                                            : InterventionStatus::inProgress,
            .approvalStatus = ReportApprovalStatus::notSubmitted,
            .approvedAt = at(r.approvedAt),
            .rejectionNote = r.rejectionNote,
            .createdAt = QDateTime::fromSecsSinceEpoch(r.createdAt),
            .completedAt = at(r.completedAt),
        });
}

// ---- bare sqlite3

class Bare {
public:
    // A failure to open ends the process through qFatal, so the other methods can count on an open
    // connection.
    explicit Bare(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            qFatal("cannot open %s", qPrintable(path));
        }
    }
    // The _v2 form also accepts a connection that still has an unfinalized statement, and frees it
    // once the last of them is finalized.
    ~Bare() { sqlite3_close_v2(m_db); }
    void exec(const QString &sql)
    {
        // On failure sqlite allocates the message; it is not freed because qFatal does not return.
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qFatal("%s: %s", qPrintable(sql), error);
        }
    }
    // The caller owns the statement and has to finalize it. The length -1 makes sqlite read the
    // text up to its terminating zero.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        }
        return stmt;
    }

    // Runs a statement prepared from kInsertSql once for one row. The binds follow the order of
    // that statement's columns, since only the running index links a value to its column. The
    // caller may reuse the statement for row after row, because it is reset at the end.
    void insert(sqlite3_stmt *stmt, const PlainIntervention &r)
    {
        // Parameters count from 1, hence the increment before each use. A null has to advance the
        // index too, or the values after it would land one column early.
        int i = 0;
        const auto text = [&](const QString &s) {
            const QByteArray utf8 = s.toUtf8();
            // SQLITE_TRANSIENT makes sqlite take its own copy. The UTF-8 buffer is gone when this
            // lambda returns, well before the statement is stepped.
            sqlite3_bind_text(stmt, ++i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        const auto optText = [&](const std::optional<QString> &s) {
            if (s) {
                text(*s);
            } else {
                sqlite3_bind_null(stmt, ++i);
            }
        };
        const auto optInt = [&](const std::optional<qint64> &v) {
            v ? sqlite3_bind_int64(stmt, ++i, *v) : sqlite3_bind_null(stmt, ++i);
        };
        const auto optReal = [&](const std::optional<double> &v) {
            v ? sqlite3_bind_double(stmt, ++i, *v) : sqlite3_bind_null(stmt, ++i);
        };
        sqlite3_bind_int64(stmt, ++i, r.id);
        text(r.companyCode);
        optInt(r.clientId);
        text(r.clientName);
        optText(r.clientAddress);
        optText(r.clientContactName);
        optText(r.clientContactPhone);
        sqlite3_bind_int64(stmt, ++i, r.qrCodeRequired);
        optText(r.assignedTechnician);
        optInt(r.scheduledAt);
        optText(r.officeNotes);
        optReal(r.startLatitude);
        optReal(r.startLongitude);
        optInt(r.startedAt);
        optReal(r.endLatitude);
        optReal(r.endLongitude);
        optInt(r.endedAt);
        optText(r.technicianNotes);
        optText(r.technicianSignaturePath);
        optText(r.clientSignaturePath);
        text(r.status);
        text(r.approvalStatus);
        optInt(r.approvedAt);
        optText(r.rejectionNote);
        sqlite3_bind_int64(stmt, ++i, r.createdAt);
        optInt(r.completedAt);
        // An INSERT yields no rows, so success is SQLITE_DONE. A repeated id would violate the
        // primary key and end the program here.
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            qFatal("insert: %s", sqlite3_errmsg(m_db));
        }
        // Without the reset the next binds would be refused. Resetting keeps the old bindings, but
        // no value can carry over from one row to the next, as every parameter is bound again.
        sqlite3_reset(stmt);
    }

    // Reads the whole table into memory, decoding each column into its plain field. `SELECT *`
    // returns the columns in the table's own order, so the reads below depend on that order being
    // the one of PlainIntervention.
    QList<PlainIntervention> selectAll()
    {
        sqlite3_stmt *stmt = prepare("SELECT * FROM interventions");
        QList<PlainIntervention> rows;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Columns count from 0 when reading, whereas parameters count from 1 when binding.
            int i = 0;
            // Looks at the current column without moving on, so each optional reader advances the
            // index itself when it finds a NULL.
            const auto null = [&] { return sqlite3_column_type(stmt, i) == SQLITE_NULL; };
            const auto text = [&] {
                // The text is fetched before its length: sqlite3_column_text settles the UTF-8
                // form, and sqlite3_column_bytes then gives the size of that form.
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                const QString s = QString::fromUtf8(t, sqlite3_column_bytes(stmt, i));
                ++i;
                return s;
            };
            const auto optText = [&]() -> std::optional<QString> {
                if (null()) {
                    ++i;
                    return std::nullopt;
                }
                return text();
            };
            const auto integer = [&] { return qint64(sqlite3_column_int64(stmt, i++)); };
            const auto optInt = [&]() -> std::optional<qint64> {
                if (null()) {
                    ++i;
                    return std::nullopt;
                }
                return integer();
            };
            const auto optReal = [&]() -> std::optional<double> {
                if (null()) {
                    ++i;
                    return std::nullopt;
                }
                return sqlite3_column_double(stmt, i++);
            };
            // Each call moves the shared index by one column, so these have to stay separate
            // statements in column order. Swapping two of them would exchange their values without
            // an error where the types agree.
            PlainIntervention r;
            r.id = integer();
            r.companyCode = text();
            r.clientId = optInt();
            r.clientName = text();
            r.clientAddress = optText();
            r.clientContactName = optText();
            r.clientContactPhone = optText();
            r.qrCodeRequired = integer();
            r.assignedTechnician = optText();
            r.scheduledAt = optInt();
            r.officeNotes = optText();
            r.startLatitude = optReal();
            r.startLongitude = optReal();
            r.startedAt = optInt();
            r.endLatitude = optReal();
            r.endLongitude = optReal();
            r.endedAt = optInt();
            r.technicianNotes = optText();
            r.technicianSignaturePath = optText();
            r.clientSignaturePath = optText();
            r.status = text();
            r.approvalStatus = text();
            r.approvedAt = optInt();
            r.rejectionNote = optText();
            r.createdAt = integer();
            r.completedAt = optInt();
            rows.append(std::move(r));
        }
        // The loop ends at the first result that is not a row, whether that is the end of the data
        // or an error. selects() compares the number of rows afterwards, which catches a read that
        // stopped early.
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

// One placeholder for each of the 26 columns, named explicitly so that the binding order does not
// depend on how the table was created.
const char *kInsertSql =
    "INSERT INTO interventions (id, company_code, client_id, client_name, client_address, client_contact_name, "
    "client_contact_phone, qr_code_required, assigned_technician, scheduled_at, office_notes, start_latitude, "
    "start_longitude, started_at, end_latitude, end_longitude, ended_at, technician_notes, "
    "technician_signature_path, client_signature_path, status, approval_status, approved_at, rejection_note, "
    "created_at, completed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Takes the statement from the layer's own table description, so that the floor writes into the
// same columns and constraints as the layer.
QString createInterventionsSql()
{
    return InterventionsTable::tableInfo().createTableSql();
}

// ---- measuring

double msSince(const QElapsedTimer &timer)
{
    // Keeps the fraction of a millisecond: 1,500,000 ns gives 1.5, where elapsed() would give a
    // whole number.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Bytes the allocator has handed out and not yet taken back, all threads.
qint64 heapInUse()
{
    // Gives freed pages back to the system first. selects() reads the resident size right after
    // this call, and pages kept by the allocator would otherwise raise that starting point and
    // hide part of the growth.
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that are mapped on their own are counted in hblkhd and not in uordblks, so both
    // are needed. A long list's storage is typically such a block.
    return qint64(info.uordblks + info.hblkhd);
}

// "VmRSS" or "VmHWM" of this process, in bytes.
qint64 statusBytes(const char *field)
{
    // The callers pass the name with its colon, as in "VmRSS:". The kernel's line reads like
    // "VmRSS:<tab>  2048 kB": the name and the tab are cut off, the padding trimmed and the first
    // word taken, so 2048 becomes 2,097,152 bytes. A file that cannot be opened or a field that is
    // not there gives 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').first().toLongLong() * 1024;
        }
    }
    return 0;
}

// On Linux, writing 5 to clear_refs sets the peak resident size (VmHWM) back to the current one.
// It has to happen right before the measured work; where the file cannot be opened, the peak stays
// that of the whole process so far.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// Collects the figures by name, in the order of the runs. Each run adds at most one value under a
// name, and a layer figure and its floor are added in the same run, so equal positions in two
// lists belong to the same run. medianRatio() pairs them on that basis.
class Results {
public:
    void add(const QString &name, double value) { m_values[name].push_back(value); }
    bool has(const QString &name) const { return m_values.count(name) != 0; }
    double median(const QString &name) const { return medianOf(m_values.at(name)); }
    // The median of the ratios of each run's figures.
    double medianRatio(const QString &name, const QString &floor) const
    {
        // With layer figures 10, 30, 24 over floors 5, 10, 20 the ratios are 2, 3 and 1.2, and the
        // result is 2. Dividing the medians instead would give 24 / 10 = 2.4. at() throws for an
        // unknown name, so print() asks has() first.
        const std::vector<double> &values = m_values.at(name);
        const std::vector<double> &floors = m_values.at(floor);
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(values.size(), floors.size()); ++i) {
            ratios.push_back(values[i] / floors[i]);
        }
        return medianOf(std::move(ratios));
    }

private:
    // Takes its own copy because it sorts, which leaves the stored figures in run order for the
    // pairing. An even count gives the mean of the middle two: 1, 2, 4, 9 gives 3. The list must
    // not be empty; a name exists only once add() has given it a value.
    static double medianOf(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }

    std::map<QString, std::vector<double>> m_values;
};

struct Options {
    int rows = 100000;
    int single = 1000;
    int watched = 10000;
    int runs = 5;
    // main() fills in the current directory before it reads the options. Each run makes its own
    // temporary folder inside it, so this also decides which disk is measured.
    QString dir;
    // Empty: every group.
    QString only;
};

// Holds the rows in both forms, runs the groups of measurements and prints their medians. The rows
// are built once and shared by all the runs; the files belong to one run, and the results gather
// across the runs until print().
class Benchmark {
public:
    explicit Benchmark(Options options) : m_options(std::move(options))
    {
        // Done before any clock starts, so building the rows is in no figure, and their memory is
        // already part of the starting point of the memory figures. Both lists are filled
        // together: index `i` is the same row in each.
        for (int i = 0; i < m_options.rows; ++i) {
            m_plain.append(plainRow(i));
            m_companions.append(companionOf(m_plain.last()));
        }
    }

    void run(int index)
    {
        std::fprintf(stderr, "run %d of %d\n", index + 1, m_options.runs);
        // Lives until the end of the run and then removes its folder with the files, so each run
        // starts from new files. m_dir is therefore valid only while run() is working.
        QTemporaryDir dir(QDir(m_options.dir).filePath(QStringLiteral("database-benchmark-XXXXXX")));
        m_dir = dir.path();
        const auto part = [this](const char *name) {
            return m_options.only.isEmpty() || m_options.only == QLatin1String(name);
        };
        // The select group reads the file that the batch writes, so choosing it alone still runs
        // the batch, though not the awaited inserts. Bulk runs both, and transaction only the
        // second half. This has to stay ahead of selects().
        if (part("bulk") || part("transaction") || part("select")) {
            bulkInserts(part("bulk") || part("select"), part("bulk") || part("transaction"));
        }
        if (part("single")) {
            singleInserts();
        }
        if (part("select")) {
            selects();
        }
        if (part("watch")) {
            watches();
        }
        if (part("new")) {
            newFile();
        }
    }

    void print() const
    {
        const auto line = [&](const char *what, const QString &layer, const QString &floor, const char *unit) {
            // A group that --only left out has no figures, and its lines are skipped.
            if (!m_results.has(layer)) {
                return;
            }
            const double l = m_results.median(layer);
            if (floor.isEmpty()) {
                std::printf("%-58s %10.2f %s\n", what, l, unit);
            } else {
                const double f = m_results.median(floor);
                // The printed ratio is the median of the runs' ratios, so it can differ from the
                // quotient of the two medians printed beside it.
                std::printf("%-58s %10.2f %s   floor %10.2f %s   ratio %5.2fx\n", what, l, unit, f, unit,
                            m_results.medianRatio(layer, floor));
            }
        };
        std::printf("database layer against bare sqlite3: %d rows, medians of %d runs\n", m_options.rows,
                    m_options.runs);
        line("batch() of the rows", "batch", "floor batch", "ms");
        line("  of which batch() blocks the calling thread", "batch call", {}, "ms");
        line("transaction of awaited inserts", "transaction", "floor transaction", "ms");
        // The text behind qPrintable lives in a temporary that lasts until the end of this
        // statement, which covers the printing inside the call.
        line(qPrintable(QStringLiteral("%1 single awaited inserts").arg(m_options.single)), "single",
             "floor single", "ms");
        line("typed select of the rows", "select", "floor select", "ms");
        line("heap held by the selected rows", "select heap", "floor select heap", "MB");
        line("peak resident growth while selecting", "select peak", "floor select peak", "MB");
        line(qPrintable(QStringLiteral("watch of %1 rows: re-emitted after a one-row update").arg(m_options.watched)),
             "watch update", {}, "ms");
        line(qPrintable(QStringLiteral("watch of %1 rows: re-emitted after a one-row insert").arg(m_options.watched)),
             "watch insert", {}, "ms");
        line("  the same update while a listener keeps the last list", "watch update kept", {}, "ms");
        line("new file (33 tables, seeds, version)", "new file", "floor new file", "ms");
    }

private:
    QString file(const QString &name) const { return QDir(m_dir).filePath(name); }

    // Writes all the rows inside one transaction, once through batch() and once through awaited
    // inserts, each with a floor of its own. The flags choose the halves. The batch half leaves
    // batch.sqlite behind for selects().
    void bulkInserts(bool batch, bool transaction)
    {
        // Measured just before each layer figure it is the floor of.
        const auto floor = [this](const QString &name) {
            // "floor batch" becomes floor-batch.sqlite. The two floors do the same work in
            // separate files, so neither finds rows of the other, whose equal ids would clash.
            Bare bare(
                file(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + QStringLiteral(".sqlite")));
            bare.exec(createInterventionsSql());
            QElapsedTimer timer;
            timer.start();
            sqlite3_stmt *stmt = bare.prepare(kInsertSql);
            // A single transaction around all the rows makes sqlite commit to the disk once and
            // not once per row. Preparing the statement and the commit are both within the
            // measured time.
            bare.exec(QStringLiteral("BEGIN"));
            for (const auto &row : m_plain) {
                bare.insert(stmt, row);
            }
            bare.exec(QStringLiteral("COMMIT"));
            sqlite3_finalize(stmt);
            m_results.add(name, msSince(timer));
        };
        if (batch) {
            floor(QStringLiteral("floor batch"));
            AppDatabase db(file(QStringLiteral("batch.sqlite")));
            // A first query, awaited before the clock starts, keeps the setting up of the new file
            // out of the figure; newFile() measures that by itself.
            wait(db.customSelect(QStringLiteral("SELECT 1")));
            QElapsedTimer timer;
            timer.start();
            const QList<InterventionsCompanion> &rows = m_companions;
            auto task = db.batch([&rows](Batch &b) { b.insertAll(rows); });
            // Read as soon as batch() returns and before anything is awaited, so it shows only how
            // long the caller was held up. The same clock runs on, and the "batch" figure below
            // includes this part.
            m_results.add(QStringLiteral("batch call"), msSince(timer));
            wait(std::move(task));
            m_results.add(QStringLiteral("batch"), msSince(timer));
        }
        if (transaction) {
            floor(QStringLiteral("floor transaction"));
            AppDatabase db(file(QStringLiteral("transaction.sqlite")));
            wait(db.customSelect(QStringLiteral("SELECT 1")));
            QElapsedTimer timer;
            timer.start();
            wait(db.transaction([this](DatabaseOps &tx) -> QCoro::Task<void> {
                for (const auto &row : m_companions) {
                    // Each insert is awaited before the next one starts, so the figure holds one
                    // full round trip through the layer per row, with the commit at the end.
                    co_await tx.insert(row);
                }
            }));
            m_results.add(QStringLiteral("transaction"), msSince(timer));
        }
    }

    void singleInserts()
    {
        // The rows come from the prepared lists, so --single cannot ask for more than --rows
        // built.
        const int n = std::min<int>(m_options.single, m_plain.size());
        {
            Bare bare(file(QStringLiteral("floor-single.sqlite")));
            bare.exec(createInterventionsSql());
            sqlite3_stmt *stmt = bare.prepare(kInsertSql);
            QElapsedTimer timer;
            timer.start();
            // There is no BEGIN here, so each insert is a transaction of its own and pays for its
            // own commit, like the layer's single inserts below. That commit, not the binding, is
            // the cost to compare with.
            for (int i = 0; i < n; ++i) {
                bare.insert(stmt, m_plain[i]);
            }
            m_results.add(QStringLiteral("floor single"), msSince(timer));
            sqlite3_finalize(stmt);
        }
        {
            AppDatabase db(file(QStringLiteral("single.sqlite")));
            wait(db.customSelect(QStringLiteral("SELECT 1")));
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < n; ++i) {
                wait(db.insert(m_companions[i]));
            }
            m_results.add(QStringLiteral("single"), msSince(timer));
        }
    }

    // Reads the same file first with bare sqlite3 and then through the layer, taking time, peak
    // and held memory of each. The blocks close one connection and free its rows before the other
    // side takes its starting values.
    void selects()
    {
        const QString path = file(QStringLiteral("batch.sqlite")); // holds the rows (and the seeds)
        {
            Bare bare(path);
            // The order matters: heapInUse() trims the allocator, then the resident size is read,
            // then the peak is set back to it, and only then does the work start.
            const qint64 heapBefore = heapInUse();
            const qint64 rssBefore = statusBytes("VmRSS:");
            resetPeak();
            QElapsedTimer timer;
            timer.start();
            QList<PlainIntervention> rows = bare.selectAll();
            m_results.add(QStringLiteral("floor select"), msSince(timer));
            m_results.add(QStringLiteral("floor select peak"), double(statusBytes("VmHWM:") - rssBefore) / 1e6);
            // Taken while `rows` is still alive, so the difference is what the result itself
            // holds. The time and the peak are read before it, so that this call's own work is in
            // neither.
            m_results.add(QStringLiteral("floor select heap"), double(heapInUse() - heapBefore) / 1e6);
            // More rows than asked for are fine, as the file also holds the seeds. Fewer mean that
            // the read was cut short and its figures would be worthless.
            if (rows.size() < m_options.rows) {
                qFatal("the floor read %lld rows", qint64(rows.size()));
            }
        }
        {
            AppDatabase db(path);
            wait(db.customSelect(QStringLiteral("SELECT 1")));
            const qint64 heapBefore = heapInUse();
            const qint64 rssBefore = statusBytes("VmRSS:");
            resetPeak();
            QElapsedTimer timer;
            timer.start();
            QList<Intervention> rows = wait(db.select(db.interventions()).get());
            m_results.add(QStringLiteral("select"), msSince(timer));
            m_results.add(QStringLiteral("select peak"), double(statusBytes("VmHWM:") - rssBefore) / 1e6);
            m_results.add(QStringLiteral("select heap"), double(heapInUse() - heapBefore) / 1e6);
            if (rows.size() < m_options.rows) {
                qFatal("the layer read %lld rows", qint64(rows.size()));
            }
        }
    }

    // Measures how long a watch takes to deliver its new list once a write is committed, for
    // updates, for inserts, and for updates while somebody holds the previous list. There is no
    // bare floor, as sqlite3 alone has no such watch.
    void watches()
    {
        AppDatabase db(file(QStringLiteral("watch.sqlite")));
        // Removes the rows a new file comes with, so the watched list starts with exactly `n`
        // rows.
        wait(db.customStatement(QStringLiteral("DELETE FROM interventions")));
        const int n = std::min<int>(m_options.watched, m_companions.size());
        const QList<InterventionsCompanion> rows = m_companions.mid(0, n);
        wait(db.batch([&rows](Batch &b) { b.insertAll(rows); }));

        const InterventionsTable t = db.interventions();
        QElapsedTimer clock;
        clock.start();
        int emissions = 0;
        qint64 emittedAt = 0;
        qint64 committedAt = 0;
        // A second listener keeps the last list, as a screen's provider does:
        // the next result cannot then be patched into that same list.
        QList<Intervention> kept;
        bool keep = false;
        // The listener works on the locals above by reference. They are declared before the
        // subscription and so are destroyed after it.
        auto subscription = db.select(t).watch().listen([&](const QList<Intervention> &rows) {
            ++emissions;
            emittedAt = clock.nsecsElapsed();
            if (keep) {
                kept = rows;
            }
        });
        // Waits for the first delivery, the list as it stands. Left pending, it would be taken for
        // the answer to the first write.
        spinUntil([&] { return emissions == 1; });

        // From the moment the write's task resumes (its commit is done) to
        // the moment the watch delivers the list that holds it.
        const auto timed = [&](auto task) -> QCoro::Task<void> {
            co_await std::move(task);
            committedAt = clock.nsecsElapsed();
        };
        const auto latency = [&](QCoro::Task<void> write) {
            // The count is taken before the event loop turns again, so a delivery that arrives
            // while the write is still being awaited is noticed too, and the loop below then ends
            // at once.
            const int before = emissions;
            wait(std::move(write));
            spinUntil([&] { return emissions > before; });
            return double(emittedAt - committedAt) / 1e6;
        };
        // An odd number, so that the median below is a measured value: index 10 of the 21 sorted
        // ones.
        constexpr int kWrites = 21;
        std::vector<double> updates;
        std::vector<double> inserts;
        std::vector<double> keptUpdates;
        for (int i = 0; i < kWrites; ++i) {
            InterventionsCompanion change;
            change.officeNotes = QStringLiteral("nota %1").arg(i);
            // Steps through the list seven rows at a time, wrapping at `n`, so the changed row is
            // not always at the start: write 3 changes row 21, or row 1 if only 10 are watched.
            // Each note has a new text, so each update really changes its row.
            updates.push_back(latency(timed(db.update(change, t.id.equals(m_plain[i * 7 % n].id)))));
            InterventionsCompanion extra = m_companions[0];
            // The copied row needs an id of its own. The built rows count up from 1000000 and
            // reach 9000000 only with eight million of them. Each insert leaves the watched list
            // one row longer.
            extra.id = qint64(9000000 + i);
            inserts.push_back(latency(timed(db.insert(extra))));
        }
        // Takes effect with the next delivery, so the first of the following updates still finds
        // no list being held; the median of 21 is not moved by one such value.
        keep = true;
        for (int i = 0; i < kWrites; ++i) {
            InterventionsCompanion change;
            change.officeNotes = QStringLiteral("altra nota %1").arg(i);
            keptUpdates.push_back(latency(timed(db.update(change, t.id.equals(m_plain[i * 11 % n].id)))));
        }
        const auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        m_results.add(QStringLiteral("watch update"), median(updates));
        m_results.add(QStringLiteral("watch insert"), median(inserts));
        m_results.add(QStringLiteral("watch update kept"), median(keptUpdates));
    }

    void newFile()
    {
        {
            Bare bare(file(QStringLiteral("floor-new.sqlite")));
            QElapsedTimer timer;
            timer.start();
            // All the tables are created in one transaction, so the floor pays for a single
            // commit.
            bare.exec(QStringLiteral("BEGIN"));
            // The tables come from the layer's registry, so the floor follows when a table is
            // added. It writes no seed rows, so the layer's work for those shows in the ratio.
            for (const TableInfo *table : registeredTables()) {
                bare.exec(table->createTableSql());
            }
            bare.exec(QStringLiteral("PRAGMA user_version = 38"));
            bare.exec(QStringLiteral("COMMIT"));
            m_results.add(QStringLiteral("floor new file"), msSince(timer));
        }
        {
            QElapsedTimer timer;
            timer.start();
            // Here the construction and the first awaited query are inside the clock, unlike in
            // the other groups, because bringing a new file into use is what is being measured.
            AppDatabase db(file(QStringLiteral("new.sqlite")));
            wait(db.customSelect(QStringLiteral("SELECT 1")));
            m_results.add(QStringLiteral("new file"), msSince(timer));
        }
    }

    Options m_options;
    QList<PlainIntervention> m_plain;
    QList<InterventionsCompanion> m_companions;
    QString m_dir;
    Results m_results;
};

} // namespace

int main(int argc, char **argv)
{
    // As the program does: no system call per local-time conversion, from
    // the rows built here on.
    pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    Options options;
    // Set before the options are read, so --dir can replace it.
    options.dir = QDir::currentPath();
    const QStringList args = app.arguments();
    // Options come in pairs of name and value, hence the step of two; a last name without a value
    // is not read. toInt() gives 0 for text that is no number, which the check below refuses for
    // --rows and --runs.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i];
        const QString &value = args[i + 1];
        if (name == QLatin1String("--rows")) {
            options.rows = value.toInt();
        } else if (name == QLatin1String("--single")) {
            options.single = value.toInt();
        } else if (name == QLatin1String("--watched")) {
            options.watched = value.toInt();
        } else if (name == QLatin1String("--runs")) {
            options.runs = value.toInt();
        } else if (name == QLatin1String("--dir")) {
            options.dir = value;
        } else if (name == QLatin1String("--only")) {
            options.only = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(name));
            return 2;
        }
    }
    // The watch group takes its rows from the built ones, so there must be at least as many.
    // Lowering only --rows, say to 5000, is refused because --watched stays at 10000; both have to
    // be given. At least one run is needed for there to be a median.
    if (options.rows < options.watched || options.rows < 1 || options.runs < 1) {
        std::fprintf(stderr, "--rows must be at least --watched and positive, --runs positive\n");
        return 2;
    }
    Benchmark benchmark(options);
    // Every run goes through all the chosen groups before the next begins, so a slow spell of the
    // machine touches one value of several figures and not all the values of one.
    for (int run = 0; run < options.runs; ++run) {
        benchmark.run(run);
    }
    benchmark.print();
    return 0;
}
