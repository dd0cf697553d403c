// vantoro-synccli: runs the program's sync from the command line, for anyone
// checking a backend or a database file by hand, and for the sync tests and
// benchmark.
//
//   vantoro-synccli DATABASE
//       opens the file (creating or upgrading it as the program does), prints
//       its schema version and exits.
//   vantoro-synccli DATABASE --company CODE --email EMAIL [--backend URL]
//                   [--key KEY] [--queue] [--documents DIR]
//   vantoro-synccli DATABASE --operator --email EMAIL [...]
//       signs in (the password comes from VANTORO_SYNC_PASSWORD, else from the
//       first line of standard input), runs one full sync of the company (the
//       operator: the companies sync) and, with --queue, one more pass of the
//       push queue; prints the sync's log lines and the local row count of
//       every synced table. With --documents DIR, DIR is the device's
//       documents folder: the pulls queue the downloads of the files the
//       device lacks, and --queue also runs the file queue until every
//       queued transfer has had its attempt.
//   vantoro-synccli DATABASE --company CODE --email EMAIL --write TABLE FILE [...]
//       after the sync, writes the rows of FILE (a JSON array of rows in the
//       wire format: snake_case keys, date-times as local ISO-8601 texts)
//       into TABLE as the program's repositories write them: a row whose id
//       is not stored is inserted through the table's companion, a stored
//       row is updated with only the keys given; each row is then handed to
//       the table's push operation, and the queues pass as with --queue.
//
// Exit status: 0 done, 1 bad arguments, 2 sign-in failed, 3 sync failed.
#include "build_settings.h"
#include "row_writes.h"
#include "sync_device.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Tables of the full sync in pull order, then the operator's tables.
const QStringList kSyncedTables = {
    QStringLiteral("company_licenses"), QStringLiteral("clients"), QStringLiteral("client_contract_stations"),
    QStringLiteral("technicians"), QStringLiteral("technician_attendances"), QStringLiteral("technician_expenses"),
    QStringLiteral("interventions"), QStringLiteral("intervention_activities"), QStringLiteral("custom_activity_types"),
    QStringLiteral("intervention_custom_activities"), QStringLiteral("intervention_stations"),
    QStringLiteral("warehouse_stock_items"), QStringLiteral("warehouse_movements"), QStringLiteral("tickets"),
    QStringLiteral("ticket_messages"), QStringLiteral("adulticide_campaigns"), QStringLiteral("larvicide_campaigns"),
    QStringLiteral("larvicide_points"), QStringLiteral("article_categories"), QStringLiteral("article_catalog_items"),
    QStringLiteral("client_documents"), QStringLiteral("company_material_safety_sheets"),
    QStringLiteral("company_branding_settings"), QStringLiteral("company_attendance_settings"),
    QStringLiteral("company_certifications"), QStringLiteral("company_vehicles"),
    QStringLiteral("company_payroll_settings"), QStringLiteral("company_holidays"), QStringLiteral("app_releases"),
    QStringLiteral("super_admin_settings"), QStringLiteral("pending_pushes"), QStringLiteral("pending_deletions"),
};

struct Options {
    QString databasePath;
    bool syncRequested = false;
    SyncDevice::Account account;
    QUrl backendUrl;
    QString publishableKey;
    bool queuePass = false;
    std::optional<QString> documentsDir;
    // --write: the table and its rows.
    std::optional<QString> writeTable;
    QJsonArray writeRows;
};

void out(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

void err(const QString &line)
{
    QTextStream(stderr) << line << Qt::endl;
}

// Parses the arguments; an error text when they do not make sense.
std::variant<Options, QString> parse(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs one sync of a local database against a backend."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("The local database file."));
    const QCommandLineOption backend(QStringLiteral("backend"), QStringLiteral("Backend address."),
                                     QStringLiteral("url"), BuildSettings::backendUrl());
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Publishable client key of the backend."),
                                 QStringLiteral("key"), BuildSettings::backendPublishableKey());
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Company code of the user."),
                                     QStringLiteral("code"));
    const QCommandLineOption operatorAccount(QStringLiteral("operator"), QStringLiteral("Sign in as the operator."));
    const QCommandLineOption email(QStringLiteral("email"), QStringLiteral("Sign-in e-mail."), QStringLiteral("email"));
    const QCommandLineOption queue(QStringLiteral("queue"),
                                   QStringLiteral("After the sync, run one more pass of the push queue."));
    const QCommandLineOption documents(
        QStringLiteral("documents"),
        QStringLiteral(
            "The device's documents folder: pulls queue their downloads, --queue runs the file queue."),
        QStringLiteral("dir"));
    const QCommandLineOption write(
        QStringLiteral("write"),
        QStringLiteral(
            "After the sync, write the rows of the JSON file given after the database into the table, "
            "push them and pass the queues."),
        QStringLiteral("table"));
    parser.addOptions({backend, key, company, operatorAccount, email, queue, documents, write});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != (parser.isSet(write) ? 2 : 1)) {
        return parser.isSet(write) ? QStringLiteral("give the database file, then the file of rows to write")
                                   : QStringLiteral("give exactly one database file");
    }
    Options options;
    options.databasePath = positional.first();
    options.backendUrl = QUrl(parser.value(backend));
    options.publishableKey = parser.value(key);
    options.queuePass = parser.isSet(queue) || parser.isSet(write);
    if (parser.isSet(write)) {
        options.writeTable = parser.value(write);
        if (!RowWrites::tables().contains(*options.writeTable)) {
            return QStringLiteral("--write: no table %1 (one of %2)")
                .arg(*options.writeTable, RowWrites::tables().join(QLatin1String(", ")));
        }
        QFile rows(positional.at(1));
        if (!rows.open(QIODevice::ReadOnly)) {
            return QStringLiteral("--write: cannot read %1").arg(positional.at(1));
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(rows.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) {
            return QStringLiteral("--write: %1 holds no JSON array of rows").arg(positional.at(1));
        }
        options.writeRows = document.array();
    }
    if (parser.isSet(documents)) {
        options.documentsDir = parser.value(documents);
    }
    options.syncRequested =
        parser.isSet(email) || parser.isSet(company) || parser.isSet(operatorAccount) || parser.isSet(write);
    if (!options.syncRequested) {
        return options;
    }
    if (!parser.isSet(email) || parser.isSet(company) == parser.isSet(operatorAccount)) {
        return QStringLiteral("a sync needs --email and one of --company or --operator");
    }
    if (parser.isSet(write) && !parser.isSet(company)) {
        return QStringLiteral("--write needs --company");
    }
    if (!options.backendUrl.isValid() || options.backendUrl.isRelative()) {
        return QStringLiteral("--backend must be an absolute address");
    }
    if (parser.isSet(company)) {
        options.account.companyCode = parser.value(company).trimmed().toUpper();
    }
    options.account.email = parser.value(email).trimmed().toLower();
    options.account.password = qEnvironmentVariable("VANTORO_SYNC_PASSWORD");
    if (options.account.password.isEmpty()) {
        std::string line;
        std::getline(std::cin, line);
        options.account.password = QString::fromStdString(line);
    }
    if (options.account.password.isEmpty()) {
        return QStringLiteral("no password: set VANTORO_SYNC_PASSWORD or give it on standard input");
    }
    return options;
}

QCoro::Task<int> run(Options options)
{
    SyncDevice device(options.databasePath, options.backendUrl, options.publishableKey, options.documentsDir);
    try {
        const int version = co_await device.open();
        out(QStringLiteral("schema %1").arg(version));
    } catch (const std::exception &error) {
        err(QStringLiteral("cannot open %1: %2").arg(options.databasePath, QString::fromUtf8(error.what())));
        co_return 3;
    }
    if (!options.syncRequested) {
        co_return 0;
    }
    try {
        co_await device.signIn(options.account);
    } catch (const std::exception &error) {
        err(QStringLiteral("sign-in failed: %1").arg(QString::fromUtf8(error.what())));
        co_return 2;
    }
    QElapsedTimer timer;
    timer.start();
    try {
        co_await device.runSync();
        if (options.writeTable) {
            const int sent = co_await RowWrites::writeRows(device, *options.writeTable, options.writeRows);
            out(QStringLiteral("written %1 %2, sent at once %3")
                    .arg(*options.writeTable)
                    .arg(options.writeRows.size())
                    .arg(sent));
        }
        if (options.queuePass) {
            co_await device.runPushQueue();
            co_await device.runFileQueue();
        }
    } catch (const std::exception &error) {
        err(QStringLiteral("sync failed: %1").arg(QString::fromUtf8(error.what())));
        co_return 3;
    }
    out(QStringLiteral("sync done in %1 ms").arg(timer.elapsed()));
    for (const QString &table : kSyncedTables) {
        const QList<SqlRow> rows =
            co_await device.database()->customSelect(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table));
        out(QStringLiteral("%1 %2").arg(table, -32).arg(std::get<qint64>(rows.first().value(QStringLiteral("n")))));
    }
    co_return 0;
}

QCoro::Task<> runAndExit(Options options)
{
    const int status = co_await run(std::move(options));
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantoro-synccli"));
    const auto parsed = parse(app);
    if (const QString *problem = std::get_if<QString>(&parsed)) {
        err(QStringLiteral("vantoro-synccli: %1 (see --help)").arg(*problem));
        return 1;
    }
    QTimer::singleShot(0, [options = std::get<Options>(parsed)] { UncaughtErrors::runDetached(runAndExit(options)); });
    return QCoreApplication::exec();
}
