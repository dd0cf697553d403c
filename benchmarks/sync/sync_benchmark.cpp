// Speed of the full sync against the backend stand-in, beside a raw floor
// measured in the same run: a company of --rows rows spread like a real one
// (clients and their contracted stations, technicians and their shifts,
// interventions with their activities, stations and custom activities,
// warehouse movements, tickets and their messages) is written to the
// stand-in, then pulled by a fresh device:
//   - first sync: the device's full sync into an empty company;
//   - second sync: the same again with nothing changed, while a watch stream
//     over every pulled table counts how often it is woken;
//   - floor: the same pages fetched by a bare HTTP loop, plus bare sqlite3
//     prepared inserts of the same rows in one transaction.
//
//   vantoro-sync-benchmark [--rows 100000] [--company BENCH]
//
// The stand-in is the one named by the file in VANTORO_DEVBACKEND_ENV_FILE
// (benchmarks/sync/run_sync_benchmark.sh starts one). Not a test: it asserts
// nothing and is not run by ctest.
#include "sync_device.h"

#include "core/database/tables/registry.h"
#include "core/utils/password_hash.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <httplib.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// ---- waiting for tasks on the event loop

template <typename T> T wait(QCoro::Task<T> task)
{
    // An optional rather than a plain T, so that T needs no default constructor; it stays empty
    // when the task throws.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    // Everything reaches the coroutine as a parameter, not a capture: the lambda object dies at
    // the end of this statement, while the coroutine's frame, which holds the parameters, lives on
    // across suspensions. The pointers stay valid because this function does not return before
    // done is set.
    auto driver = [](QCoro::Task<T> task, std::optional<T> *value, std::exception_ptr *error,
                     bool *done) -> QCoro::Task<> {
        try {
            value->emplace(co_await std::move(task));
        } catch (...) {
            *error = std::current_exception();
        }
        *done = true;
    }(std::move(task), &value, &error, &done);
    // A task that finishes without suspending has already set done, so the loop is skipped instead
    // of blocking for an event that may not come. A failing task sets done too, since the flag is
    // set after the catch.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (error) {
        // The exception is carried out of the coroutine and thrown again here, so a failed task
        // reaches the caller like an ordinary failed call and ends up in main's handler.
        std::rethrow_exception(error);
    }
    return std::move(*value);
}

// There is no optional of void, so the task is wrapped in one that answers a dummy bool and handed
// to the overload above; exceptions pass through the co_await unchanged.
void wait(QCoro::Task<> task)
{
    wait([](QCoro::Task<> task) -> QCoro::Task<bool> {
        co_await std::move(task);
        co_return true;
    }(std::move(task)));
}

// ---- the company

struct Spread {
    // The position of an entry in kSpread matters as well as its values: idBase derives the ids
    // from it, and run() writes the tables in this order, so parents such as clients and
    // interventions stand before the rows that refer to them.
    QString table;
    int rows;
};

// Rows per table of a company of 100,000 rows.
const QList<Spread> kSpread = {
    {"clients", 4000},           {"client_contract_stations", 6000}, {"technicians", 20},
    {"technician_attendances", 1000}, {"interventions", 5000},      {"intervention_activities", 50000},
    {"intervention_stations", 15000}, {"intervention_custom_activities", 2000},
    {"warehouse_movements", 15000}, {"tickets", 500},                {"ticket_messages", 1480},
};

const QStringList kActivities = {"derattizzazione", "adulticida", "striscianti", "antilarvale", "disinfezione",
                                 "monitoraggio", "monitoraggioStriscianti", "monitoraggioVolanti",
                                 "allontanamentoVolatili", "altro"};

// Formats in local time and without an offset. The start time in rows() is local as well, so the
// first row of a table reads 2025-01-07T08:00:00.000 whatever the host's time zone.
QString iso(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Generates the company's rows by arithmetic on the row index alone. Nothing is random, so the
// same company and scale give the same ids and references on each run, and a child row can compute
// its parent's id without looking it up.
class CompanyRows {
public:
    CompanyRows(QString company, double scale) : m_company(std::move(company))
    {
        for (const Spread &spread : kSpread) {
            // The fraction is cut off, but at least one row remains, because rows() takes indexes
            // modulo these counts and a zero would divide by zero. With --rows 10 the scale is
            // 0.0001: clients come to 0.4 and are raised to 1, activities come to 5, and the total
            // is 15 rows rather than 10.
            m_counts.insert(spread.table, std::max(1, int(spread.rows * scale)));
        }
    }

    // Answers 0 for a table outside the spread, whereas idBase throws for one.
    int count(const QString &table) const { return m_counts.value(table); }
    int total() const
    {
        int sum = 0;
        for (int n : m_counts) {
            sum += n;
        }
        return sum;
    }

    // Ids of a table start at its own ten-million mark.
    static qint64 idBase(const QString &table)
    {
        for (qsizetype i = 0; i < kSpread.size(); ++i) {
            if (kSpread[i].table == table) {
                // clients, first in kSpread, starts at 10,000,000 and interventions, fifth, at
                // 50,000,000. The ranges stay apart as long as no table reaches ten million rows.
                // Moving an entry in kSpread changes the ids of the tables around it.
                return 10'000'000LL * (i + 1);
            }
        }
        throw std::logic_error("no such table in the spread");
    }

    // The rows of a table.
    QJsonArray rows(const QString &table) const
    {
        QJsonArray rows;
        const int n = count(table);
        const qint64 base = idBase(table);
        const qint64 t0 = QDateTime(QDate(2025, 1, 7), QTime(8, 0)).toSecsSinceEpoch();
        const int clients = count("clients");
        const int interventions = count("interventions");
        for (int i = 0; i < n; ++i) {
            QJsonObject row{{"id", base + i}};
            // Rows lie ten minutes apart, so row 6 falls at 09:00 on the first day. The LL suffix
            // keeps the product in 64 bits for large indexes.
            const qint64 when = t0 + i * 600LL;
            if (table == "clients") {
                row = withCompany(row, {{"name", QString("Cliente %1 S.r.l.").arg(i)},
                                        {"address", QString("Via Giuseppe Garibaldi %1").arg(i % 300)},
                                        {"city", "Milano"}, {"province", "MI"},
                                        {"latitude", 45.4 + i * 1e-5}, {"longitude", 9.1 + i * 1e-5},
                                        {"phone", QString("+39 02 %1").arg(1000000 + i)},
                                        {"contact_name", "Mario Rossi"}, {"contact_phone", "+39 333 1234567"},
                                        {"qr_code_required", i % 3 == 0}, {"notice_hours", 24},
                                        {"notes", "Accesso dal cortile interno, chiedere al portiere."},
                                        {"created_at", iso(when)}});
            } else if (table == "client_contract_stations") {
                // The modulo wraps around the clients. At full size 6,000 stations over 4,000
                // clients give the first 2,000 clients two stations each and the others one.
                row = withCompany(row, {{"client_id", idBase("clients") + i % clients},
                                        {"activity_type", "derattizzazione"},
                                        {"station_code", QString("S%1").arg(i)}, {"label", QString("Esca %1").arg(i)},
                                        {"article_code", "ESCA-01"}, {"created_at", iso(when)}});
            } else if (table == "technicians") {
                row = withCompany(row, {{"full_name", QString("Tecnico %1").arg(i)},
                                        {"technician_code", QString("T%1").arg(i)},
                                        {"phone_number", "+39 333 7654321"}, {"is_active", true},
                                        {"created_at", iso(when)}});
            } else if (table == "technician_attendances") {
                // At full size 1,000 attendances over 20 technicians make 50 each; a shift lasts
                // 28,800 s, which is eight hours.
                row = withCompany(row, {{"technician_id", idBase("technicians") + i % count("technicians")},
                                        {"technician_name", "Tecnico"}, {"clock_in_at", iso(when)},
                                        {"clock_in_rounded", iso(when)}, {"clock_out_at", iso(when + 28800)},
                                        {"clock_out_rounded", iso(when + 28800)}, {"break_minutes", 30},
                                        {"created_at", iso(when)}});
            } else if (table == "interventions") {
                row = withCompany(row, {{"client_id", idBase("clients") + i % clients},
                                        {"client_name", QString("Cliente %1 S.r.l.").arg(i % clients)},
                                        {"client_address", "Via Giuseppe Garibaldi 12, Milano"},
                                        {"assigned_technician", QString("Tecnico %1").arg(i % 20)},
                                        {"scheduled_at", iso(when)}, {"started_at", iso(when + 60)},
                                        {"ended_at", iso(when + 3600)}, {"start_latitude", 45.46},
                                        {"start_longitude", 9.19}, {"technician_notes", "Nessuna criticità rilevata."},
                                        {"status", "completed"}, {"approval_status", "approved"},
                                        {"approved_at", iso(when + 7200)}, {"created_at", iso(when)},
                                        {"completed_at", iso(when + 3600)}});
            } else if (table == "intervention_activities") {
                // This table, like the two other intervention child tables below, gets no
                // company_code, which is why the pull has to select it by intervention id.
                // Division and modulo run left to right: row 12345 goes to intervention 1234 with
                // activity 5, monitoraggio. At full size each of the 5,000 interventions gets all
                // ten activities once.
                row.insert("intervention_id", idBase("interventions") + i / kActivities.size() % interventions);
                row.insert("activity_type", kActivities.at(i % kActivities.size()));
                row.insert("completed", i % 2 == 0);
                // An open activity carries an explicit null instead of leaving the key out, so all
                // rows of a batch have the same keys.
                row.insert("completed_at", i % 2 == 0 ? QJsonValue(iso(when)) : QJsonValue());
            } else if (table == "intervention_stations") {
                // Three stations per intervention: row 7 belongs to intervention 2 and is its
                // station P2.
                row.insert("intervention_id", idBase("interventions") + i / 3 % interventions);
                row.insert("activity_type", "derattizzazione");
                row.insert("station_code", QString("P%1").arg(i % 3 + 1));
                row.insert("label", QString("Postazione %1").arg(i % 3 + 1));
                row.insert("verified", true);
                row.insert("bait_consumption", "p25");
                row.insert("anomaly", "none");
                row.insert("confirmed_at", iso(when));
            } else if (table == "intervention_custom_activities") {
                row.insert("intervention_id", idBase("interventions") + i % interventions);
                row.insert("custom_activity_id", 77);
                row.insert("name", "Controllo trappole a colla");
                row.insert("completed", true);
            } else if (table == "warehouse_movements") {
                // The quantity cycles through 0.25 to 2.00 in quarter steps, which a double holds
                // exactly.
                row = withCompany(row, {{"intervention_id", idBase("interventions") + i % interventions},
                                        {"article_code", "ESCA-01"}, {"quantity", 0.25 * (i % 8 + 1)},
                                        {"reason", "Derattizzazione: P1"}, {"occurred_at", iso(when)}});
            } else if (table == "tickets") {
                row = withCompany(row, {{"client_id", idBase("clients") + i % clients},
                                        {"title", "Richiesta di intervento"},
                                        {"description", "Segnalata presenza di roditori nel magazzino."},
                                        {"status", "open"}, {"created_at", iso(when)}});
            } else if (table == "ticket_messages") {
                // At full size 1,480 messages over 500 tickets give the first 480 tickets three
                // messages and the last 20 two.
                row = withCompany(row, {{"ticket_id", idBase("tickets") + i % count("tickets")},
                                        {"sender", i % 2 ? "office" : "client"},
                                        {"message", "Buongiorno, confermiamo il passaggio per domani."},
                                        {"sent_at", iso(when)}});
            }
            rows.append(row);
        }
        return rows;
    }

private:
    // Works on its own copy of the row, which already holds the id; a key in values would replace
    // one of the same name.
    QJsonObject withCompany(QJsonObject row, const QJsonObject &values) const
    {
        row.insert("company_code", m_company);
        for (auto it = values.begin(); it != values.end(); ++it) {
            row.insert(it.key(), it.value());
        }
        return row;
    }

    QString m_company;
    QHash<QString, int> m_counts;
};

// ---- the floor: the same pages over bare HTTP, the same rows into bare sqlite3

// Company tables in pull order with how each is selected.
enum class Selection { company, interventionIds, single, whole };
// The selection decides the request in fetchPages: company pages through the rows with the
// company's code, interventionIds pages through the children of the interventions fetched before,
// single asks for at most one row, and whole makes one request without a filter.
struct PulledTable {
    const char *table;
    Selection selection;
};
// interventions has to come before the tables selected by interventionIds. fetchPages collects the
// ids while it pages through interventions; with the order reversed the id list would still be
// empty and those tables would be left out without an error.
const QList<PulledTable> kPullOrder = {
    {"company_licenses", Selection::single},
    {"clients", Selection::company},
    {"client_contract_stations", Selection::company},
    {"technicians", Selection::company},
    {"technician_attendances", Selection::company},
    {"technician_expenses", Selection::company},
    {"interventions", Selection::company},
    {"intervention_activities", Selection::interventionIds},
    {"custom_activity_types", Selection::company},
    {"intervention_custom_activities", Selection::interventionIds},
    {"intervention_stations", Selection::interventionIds},
    {"warehouse_stock_items", Selection::company},
    {"warehouse_movements", Selection::company},
    {"tickets", Selection::company},
    {"ticket_messages", Selection::company},
    {"adulticide_campaigns", Selection::company},
    {"larvicide_campaigns", Selection::company},
    {"larvicide_points", Selection::company},
    {"article_categories", Selection::company},
    {"article_catalog_items", Selection::company},
    {"client_documents", Selection::company},
    {"company_material_safety_sheets", Selection::company},
    {"company_branding_settings", Selection::single},
    {"company_attendance_settings", Selection::single},
    {"company_certifications", Selection::company},
    {"company_vehicles", Selection::company},
    {"company_payroll_settings", Selection::single},
    {"company_holidays", Selection::company},
    {"app_releases", Selection::whole},
};

class BareHttp {
public:
    // Only the url's host and port are used, over plain HTTP. The port has to be written out in
    // the url, since QUrl::port() answers -1 when there is none.
    BareHttp(const QUrl &url, const QString &key, const QString &token)
        : m_client(url.host().toStdString(), url.port())
    {
        // Reuses one connection for the pages, so that the floor does not pay for a new connect
        // with each request.
        m_client.set_keep_alive(true);
        m_headers = {{"apikey", key.toStdString()}, {"Authorization", "Bearer " + token.toStdString()}};
    }
    // One page's body.
    QByteArray get(const QString &table, const QUrlQuery &query)
    {
        const std::string path =
            "/rest/v1/" + table.toStdString() + "?" + query.toString(QUrl::FullyEncoded).toStdString();
        const auto result = m_client.Get(path, m_headers);
        // The result is empty when the transport failed. Any status but 200 ends the benchmark
        // too, because a floor with pages missing would look faster than it is.
        if (!result || result->status != 200) {
            throw std::runtime_error("bare GET failed: " + path);
        }
        return QByteArray::fromStdString(result->body);
    }

private:
    httplib::Client m_client;
    httplib::Headers m_headers;
};

// The pages of every table, fetched as the pull asks for them.
std::map<QString, QList<QByteArray>> fetchPages(BareHttp &http, const QString &company)
{
    std::map<QString, QList<QByteArray>> pages;
    QList<qint64> interventionIds;
    // Reads pages of 1,000 until one comes back short. A table with an exact multiple costs one
    // more, empty request: 4,000 clients take five. The step, the limit in the query and the test
    // at the end have to stay the same number. An empty body is kept and later inserts nothing.
    const auto paged = [&](const QString &table, const QString &column, const QString &filter) {
        for (int offset = 0;; offset += 1000) {
            QUrlQuery query;
            query.addQueryItem(column, filter);
            query.addQueryItem("select", "*");
            query.addQueryItem("order", "id.desc.nullslast");
            query.addQueryItem("limit", "1000");
            query.addQueryItem("offset", QString::number(offset));
            const QByteArray body = http.get(table, query);
            pages[table].append(body);
            // The body is parsed to count its rows, so the fetch time includes this parsing;
            // insertPages parses the stored bytes again on its own clock.
            const QJsonArray rows = QJsonDocument::fromJson(body).array();
            if (table == "interventions") {
                for (const QJsonValue &row : rows) {
                    interventionIds.append(row.toObject().value("id").toInteger());
                }
            }
            if (rows.size() < 1000) {
                return;
            }
        }
    };
    for (const PulledTable &pulled : kPullOrder) {
        const QString table = QLatin1String(pulled.table);
        switch (pulled.selection) {
        case Selection::company:
            paged(table, "company_code", "eq." + company);
            break;
        case Selection::interventionIds:
            // Groups of 150 ids bound the length of the query string. At full size 5,000
            // interventions make 34 groups, the last of 50. A full group has 1,500 activities and
            // takes two pages, but only 450 stations, which fit in one.
            for (qsizetype start = 0; start < interventionIds.size(); start += 150) {
                QStringList ids;
                for (qint64 id : interventionIds.mid(start, 150)) {
                    ids.append(QString::number(id));
                }
                paged(table, "intervention_id", "in.(" + ids.join(',') + ")");
            }
            break;
        case Selection::single: {
            QUrlQuery query;
            query.addQueryItem("company_code", "eq." + company);
            query.addQueryItem("select", "*");
            query.addQueryItem("limit", "1");
            pages[table].append(http.get(table, query));
            break;
        }
        case Selection::whole: {
            QUrlQuery query;
            query.addQueryItem("select", "*");
            pages[table].append(http.get(table, query));
            break;
        }
        }
    }
    return pages;
}

// Accepts DONE and ROW besides OK, so one helper serves both sqlite3_step and the calls that
// answer OK. It has to run right after the call it checks, because sqlite3_errmsg describes the
// connection's latest call.
void check(int code, sqlite3 *db, const char *what)
{
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
    }
}

// Inserts every row of the pages with one prepared statement per table, all
// in one transaction; answers the number of rows.
int insertPages(const QString &file, const std::map<QString, QList<QByteArray>> &pages)
{
    // Creates no tables: the file must already hold the schema, which run() sees to by opening it
    // once through AppDatabase.
    sqlite3 *db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    // Without the surrounding transaction SQLite would commit each insert separately, and the
    // commits would dominate the time.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    int inserted = 0;
    for (const auto &[table, bodies] : pages) {
        // The column list comes from the registry, so each table in kPullOrder has to be
        // registered there.
        const TableInfo *info = registeredTable(table);
        QStringList names, marks;
        // Names and marks are built in the order of info->columns, the same order the binding loop
        // follows; that is what ties slot i + 1 to column i.
        for (const ColumnInfo &column : info->columns) {
            names.append(quoteIdentifier(column.name));
            marks.append(QStringLiteral("?"));
        }
        const QByteArray sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteIdentifier(table), names.join(','), marks.join(','))
                                   .toUtf8();
        sqlite3_stmt *statement = nullptr;
        check(sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), db, "prepare");
        for (const QByteArray &body : bodies) {
            for (const QJsonValue &value : QJsonDocument::fromJson(body).array()) {
                const QJsonObject row = value.toObject();
                for (int i = 0; i < info->columns.size(); ++i) {
                    const ColumnInfo &column = info->columns.at(i);
                    // The lookup is by column name, so keys in the JSON that the registry does not
                    // list are ignored.
                    const QJsonValue cell = row.value(column.name);
                    // SQLite numbers its parameters from 1.
                    const int slot = i + 1;
                    if (cell.isNull() || cell.isUndefined()) {
                        // A missing column takes the declared default in the
                        // real pull; here a plain value that satisfies NOT NULL.
                        if (column.nullable) {
                            sqlite3_bind_null(statement, slot);
                        } else {
                            sqlite3_bind_int64(statement, slot, 0);
                        }
                        continue;
                    }
                    switch (column.kind) {
                    case ColumnKind::Int:
                        sqlite3_bind_int64(statement, slot, cell.toInteger());
                        break;
                    case ColumnKind::Bool:
                        sqlite3_bind_int64(statement, slot, cell.toBool() ? 1 : 0);
                        break;
                    case ColumnKind::Double:
                        sqlite3_bind_double(statement, slot, cell.toDouble());
                        break;
                    case ColumnKind::DateTime:
                        // Stored as whole seconds since the epoch, so milliseconds are dropped. A
                        // text without an offset is read as local time, matching what iso()
                        // writes.
                        sqlite3_bind_int64(
                            statement, slot,
                            QDateTime::fromString(cell.toString(), Qt::ISODateWithMs).toSecsSinceEpoch());
                        break;
                    case ColumnKind::Text:
                    case ColumnKind::Enum: {
                        const QByteArray text = cell.toString().toUtf8();
                        // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because
                        // text is destroyed at the end of this case, before the statement is
                        // stepped. The length is in UTF-8 bytes, not characters.
                        sqlite3_bind_text(statement, slot, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    }
                }
                check(sqlite3_step(statement), db, "insert");
                // The statement has to be reset before it can be bound again. Old bindings survive
                // a reset, but each slot is bound anew for the next row, so no value carries over.
                sqlite3_reset(statement);
                ++inserted;
            }
        }
        // Needed before the close below, since sqlite3_close refuses to close a connection that
        // still has open statements.
        sqlite3_finalize(statement);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return inserted;
}

// ---- set-up

std::map<QString, QString> readEnvFile(const QString &path)
{
    QFile file(path);
    // When the variable is not set the path is empty and opening fails, which is why the message
    // names the variable.
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read the stand-in's env file " + path.toStdString() +
                                 " (set VANTORO_DEVBACKEND_ENV_FILE)");
    }
    std::map<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Splits at the first equals sign, so a value may contain more of them. Lines without one,
        // or with nothing before it, are skipped; of two lines with the same name the later wins.
        if (equals > 0) {
            values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1)).trimmed();
        }
    }
    return values;
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

int run(int rowsWanted, const QString &company)
{
    // A name missing from the file makes at() throw, which main reports like any other failure.
    const auto env = readEnvFile(qEnvironmentVariable("VANTORO_DEVBACKEND_ENV_FILE"));
    const QUrl url(env.at("VANTORO_BACKEND_URL"));
    const QString key = env.at("VANTORO_BACKEND_PUBLISHABLE_KEY");
    // Declared before the devices, so it is destroyed after them and the directory goes only once
    // their databases are gone.
    QTemporaryDir work;

    // The company, written by the operator.
    const CompanyRows company100k(company, rowsWanted / 100000.0);
    // Prints the generated total, which can differ from --rows because of the rounding in
    // CompanyRows.
    std::printf("company %s: %d rows\n", qPrintable(company), company100k.total());
    SyncDevice operatorDevice(work.filePath("operator.sqlite"), url, key);
    wait(operatorDevice.open());
    wait(operatorDevice.signIn({std::nullopt, env.at("VANTORO_OPERATOR_EMAIL"),
                                env.at("VANTORO_DEVBACKEND_OPERATOR_PASSWORD")}));
    const QString officeEmail = QStringLiteral("office@%1.example").arg(company.toLower());
    const QString officePassword = QStringLiteral("bench-pass-") + company;
    // The licence holds only the hash of the office password; the device signs in below with the
    // plain text, so both have to come from the same officePassword.
    const QJsonObject license{{"id", 1}, {"company_code", company}, {"company_name", "Benchmark S.p.A."},
                              {"activated_at", iso(QDateTime::currentSecsSinceEpoch())},
                              {"admin_email", officeEmail}, {"admin_password", PasswordHash::hash(officePassword)}};
    wait(operatorDevice.backend().from("company_licenses").upsert(QJsonArray{license}, "company_code"));
    for (const Spread &spread : kSpread) {
        const QJsonArray rows = company100k.rows(spread.table);
        // Sends at most 1,000 rows per request: 50,000 activities go out in 50 batches, 20
        // technicians in one.
        for (qsizetype start = 0; start < rows.size(); start += 1000) {
            QJsonArray batch;
            for (qsizetype i = start; i < std::min(rows.size(), start + 1000); ++i) {
                batch.append(rows.at(i));
            }
            wait(operatorDevice.backend().from(spread.table).upsert(batch));
        }
    }

    // The device: first and second sync.
    SyncDevice device(work.filePath("device.sqlite"), url, key);
    wait(device.open());
    wait(device.signIn({company, officeEmail, officePassword}));
    // The sync's log lines would print thousands of lines; they are not part of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // Started after opening and signing in, so neither counts towards the first sync.
    QElapsedTimer timer;
    timer.start();
    wait(device.runSync());
    const double firstMs = msSince(timer);

    int emissions = 0;
    // Set up only after the first sync, so the streams neither slow that measurement nor count its
    // writes.
    const auto watching = device.watchSyncedTables([&emissions] { ++emissions; });
    // Each stream emits once when it starts.
    while (emissions < int(watching.size())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    timer.restart();
    wait(device.runSync());
    const double secondMs = msSince(timer);
    // Notifications may still be queued when the sync ends. They get 300 ms on the event loop to
    // arrive and be counted, outside the measured time, which was taken just before.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    qInstallMessageHandler(nullptr);
    // Takes off the one starting emission per stream: 12 emissions from 10 streams would be 2
    // wakes.
    const int wakes = emissions - int(watching.size());

    // The floor, on a fresh file made like the device's.
    const QString floorFile = work.filePath("floor.sqlite");
    {
        AppDatabase fresh(floorFile);
        wait(fresh.customSelect("SELECT 1"));
        fresh.close();
    }
    // Uses the access token of the device's session, so the floor reads with the same rights as
    // the sync. This needs the device to be signed in already.
    BareHttp http(url, key, device.backend().currentSession()->accessToken);
    timer.restart();
    const auto pages = fetchPages(http, company);
    const double fetchMs = msSince(timer);
    timer.restart();
    // Runs only after the fetch is complete and all pages are in memory, so the two times do not
    // overlap and can be added up.
    const int floorRows = insertPages(floorFile, pages);
    const double insertMs = msSince(timer);
    const double floorMs = fetchMs + insertMs;

    // Also counts rows from tables outside kSpread, such as the licence, so it may exceed the
    // company total printed at the start.
    std::printf("rows pulled by the floor: %d\n", floorRows);
    std::printf("%-34s %10s %8s\n", "", "ms", "x floor");
    std::printf("%-34s %10.0f %8.2f\n", "first full sync", firstMs, firstMs / floorMs);
    std::printf("%-34s %10.0f %8.2f\n", "second full sync (nothing changed)", secondMs, secondMs / floorMs);
    std::printf("%-34s %10.0f %8.2f\n", "floor: bare HTTP + bare sqlite3", floorMs, 1.0);
    std::printf("%-34s %10.0f\n", "  of which bare HTTP pages", fetchMs);
    std::printf("%-34s %10.0f\n", "  of which bare sqlite3 inserts", insertMs);
    std::printf("watch stream wakes during the second sync: %d\n", wakes);
    // With a floor of 5,000 ms the first goal is met up to 10,000 ms. A missed goal is only
    // printed; the exit code stays 0.
    std::printf("goal: first sync <= 2x floor: %s; second sync wakes no watch stream: %s\n",
                firstMs <= 2 * floorMs ? "met" : "NOT MET", wakes == 0 ? "met" : "NOT MET");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to exist before run(), because wait() and the settling loop process events.
    QCoreApplication app(argc, argv);
    int rows = 100000;
    QString company = QStringLiteral("BENCH");
    const QStringList args = app.arguments();
    // Reads the arguments as pairs of name and value; an unknown pair is skipped, and so is a last
    // name without a value.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--rows") {
            // Text that is not a number gives 0, which CompanyRows turns into one row per table.
            rows = args[i + 1].toInt();
        } else if (args[i] == "--company") {
            company = args[i + 1].toUpper();
        }
    }
    try {
        return run(rows, company);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vantoro-sync-benchmark: %s\n", error.what());
        return 1;
    }
}
