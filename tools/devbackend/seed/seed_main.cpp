// vantoro-devbackend-seed: writes the sample company (sample_company.h) into
// a running backend stand-in for local tries, the way the program's data
// reaches it: signed in as the operator through the stand-in's own sign-in,
// each row upserted into its table as the program's push operations map it,
// every password as the program's PBKDF2 hash. Called by
// `devbackend-ctl.sh seed <state-dir>`, which passes the stand-in's address
// and the operator's account through the environment:
//
//   VANTORO_BACKEND_URL, VANTORO_BACKEND_PUBLISHABLE_KEY,
//   VANTORO_OPERATOR_EMAIL, VANTORO_DEVBACKEND_OPERATOR_PASSWORD
//
//   vantoro-devbackend-seed <accounts file>
//
// A stand-in that already holds the company keeps it: nothing is written and
// the accounts file, if there is one, is printed again. Otherwise the four
// sign-ins get fresh random passwords, which are printed and written to the
// accounts file (readable by its owner only) as lines "KEY=value".
//
// Exit status: 0 done (or already there), 1 missing settings, 2 the operator
// could not sign in, 3 a write failed.
#include "sample_company.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_row_maps.h"
#include "core/cloud/error_description.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/office/domain/entities/default_article_category_names.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "sync_device.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

namespace {

struct Settings {
    QUrl url;
    QString publishableKey;
    QString operatorEmail;
    QString operatorPassword;
    QString accountsFile;
};

void out(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

void err(const QString &line)
{
    QTextStream(stderr) << "vantoro-devbackend-seed: " << line << Qt::endl;
}

// 12 characters from a set without look-alikes (no 0/O, 1/l/I), from the
// system's secure generator.
QString randomPassword()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 12; ++i) {
        password.append(alphabet.at(QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))));
    }
    return password;
}

// The lines of the accounts file; the keys name what each value is.
QStringList accountLines(const sample_company::Accounts &accounts)
{
    QStringList lines{QStringLiteral("VANTORO_SEED_COMPANY_CODE=") + sample_company::kCompanyCode};
    const struct {
        const char *key;
        const sample_company::Account &account;
    } named[] = {{"OFFICE", accounts.office},
                 {"TECHNICIAN_1", accounts.firstTechnician},
                 {"TECHNICIAN_2", accounts.secondTechnician},
                 {"CLIENT", accounts.portalClient}};
    for (const auto &entry : named) {
        lines << QStringLiteral("VANTORO_SEED_%1_NAME=%2").arg(QLatin1String(entry.key), entry.account.name)
              << QStringLiteral("VANTORO_SEED_%1_EMAIL=%2").arg(QLatin1String(entry.key), entry.account.email)
              << QStringLiteral("VANTORO_SEED_%1_PASSWORD=%2")
                     .arg(QLatin1String(entry.key), entry.account.password);
    }
    return lines;
}

void printAccounts(const sample_company::Accounts &accounts, const Settings &settings)
{
    out(QStringLiteral("Sample company %1 (%2). Sign in with company code %1:")
            .arg(sample_company::kCompanyCode, sample_company::kCompanyName));
    for (const sample_company::Account &account : accounts.all()) {
        out(QStringLiteral("  %1 %2 %3  (%4)")
                .arg(account.role, -10)
                .arg(account.email, -36)
                .arg(account.password, account.name));
    }
    out(QStringLiteral("  %1 %2 %3  (no company code)")
            .arg(QStringLiteral("operator"), -10)
            .arg(settings.operatorEmail, -36)
            .arg(settings.operatorPassword));
}

template <typename Row, typename Map> QJsonArray mapped(const QList<Row> &rows, Map map)
{
    QJsonArray array;
    for (const Row &row : rows) {
        array.append(map(row));
    }
    return array;
}

QCoro::Task<void> upsert(BackendClient &backend, const QString &table, QJsonArray rows)
{
    if (!rows.isEmpty()) {
        co_await backend.from(table).upsert(std::move(rows));
    }
}

// Beside the synced rows: the company has accepted the legal documents in
// their current versions (so that its office is not held at the legal
// update), has a billing profile and an item waiting to be invoiced, and the
// operator's issuer data are filled in. The rows are built outside the
// coroutine (GCC 12 cannot take brace-initialised JSON inside one).
QJsonArray acceptancesOf(const QJsonArray &documents)
{
    QJsonArray acceptances;
    for (const QJsonValue &document : documents) {
        acceptances.append(QJsonObject{{"company_code", sample_company::kCompanyCode},
                                       {"document_code", document[QLatin1String("code")]},
                                       {"version", document[QLatin1String("version")]},
                                       {"clauses_approved", true}});
    }
    return acceptances;
}

QJsonArray billingProfile()
{
    return QJsonArray{QJsonObject{{"company_code", sample_company::kCompanyCode},
                                  {"legal_name", sample_company::kCompanyName},
                                  {"vat_number", "IT01234567897"},
                                  {"address", "Via Roma 1"},
                                  {"postal_code", "20121"},
                                  {"city", "Milano"},
                                  {"province", "MI"},
                                  {"country", "IT"},
                                  {"sdi_code", "0000000"}}};
}

QJsonArray billingItems()
{
    return QJsonArray{QJsonObject{{"id", "prova-activation"},
                                  {"company_code", sample_company::kCompanyCode},
                                  {"kind", "activation"},
                                  {"plan_code", "base"},
                                  {"quantity", 1},
                                  {"unit_price", 300},
                                  {"amount", 300}}};
}

QJsonObject issuer()
{
    return QJsonObject{{"legal_name", "Vantoro Servizi Srl"},
                       {"vat_number", "IT12345678903"},
                       {"address", "Via Milano 10"},
                       {"postal_code", "00100"},
                       {"city", "Roma"},
                       {"province", "RM"},
                       {"country", "IT"}};
}

const QString kLegalDocuments = QStringLiteral("legal_documents");
const QString kLegalAcceptances = QStringLiteral("legal_acceptances");
const QString kBillingProfiles = QStringLiteral("company_billing_profiles");
const QString kBillingItems = QStringLiteral("billing_items");
const QString kBillingSettings = QStringLiteral("billing_settings");
const QString kId = QStringLiteral("id");

QCoro::Task<void> writeCompanyLife(BackendClient &backend)
{
    const QJsonArray acceptances = acceptancesOf(co_await backend.from(kLegalDocuments).get());
    if (!acceptances.isEmpty()) {
        // A second seed finds them recorded and leaves them.
        co_await backend.from(kLegalAcceptances).insert(acceptances);
    }
    co_await backend.from(kBillingProfiles).upsert(billingProfile());
    co_await backend.from(kBillingItems).upsert(billingItems());
    co_await backend.from(kBillingSettings).eq(kId, 1).update(issuer());
}

// Every table in an order in which each row's parents come first.
QCoro::Task<void> writeRows(BackendClient &backend, const sample_company::Rows &rows)
{
    using namespace CloudRowMaps;
    const QString code = sample_company::kCompanyCode;
    QJsonArray company;
    company.append(license(rows.company, true));
    co_await upsert(backend, QStringLiteral("company_licenses"), std::move(company));
    co_await upsert(backend, QStringLiteral("technicians"),
                    mapped(rows.technicians, [](const Technician &row) { return technician(row, true); }));
    co_await upsert(backend, QStringLiteral("clients"),
                    mapped(rows.clients, [](const Client &row) { return client(row, true); }));
    co_await upsert(backend, QStringLiteral("interventions"), mapped(rows.interventions, &intervention));
    co_await upsert(backend, QStringLiteral("intervention_activities"),
                    mapped(rows.activities, &interventionActivity));
    co_await upsert(backend, QStringLiteral("article_categories"), mapped(rows.categories, &articleCategory));
    co_await upsert(backend, QStringLiteral("article_catalog_items"), mapped(rows.articles, &article));
    co_await upsert(backend, QStringLiteral("warehouse_stock_items"),
                    mapped(rows.stock, &warehouseStockItem));
    co_await upsert(backend, QStringLiteral("larvicide_campaigns"),
                    mapped(rows.larvicideCampaigns, &larvicideCampaign));
    co_await upsert(backend, QStringLiteral("larvicide_points"),
                    mapped(rows.larvicidePoints,
                           [&code](const LarvicidePoint &row) { return larvicidePoint(row, code); }));
    co_await upsert(backend, QStringLiteral("adulticide_campaigns"),
                    mapped(rows.adulticideCampaigns, &adulticideCampaign));
    co_await writeCompanyLife(backend);
}

bool writeAccountsFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        err(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

QCoro::Task<int> run(Settings settings)
{
    MemoryCredentialStore store;
    BackendClient backend(settings.url, settings.publishableKey, store);
    try {
        QJsonObject body;
        body.insert(QStringLiteral("email"), settings.operatorEmail);
        body.insert(QStringLiteral("password"), settings.operatorPassword);
        const FunctionResponse provisioned =
            co_await backend.invokeFunction(QStringLiteral("provision-user"), std::move(body));
        co_await backend.signInWithPassword(
            provisioned.data.toObject().value(QStringLiteral("authEmail")).toString(),
            settings.operatorPassword);
    } catch (...) {
        err(QStringLiteral("the operator could not sign in: %1").arg(errorText(std::current_exception())));
        co_return 2;
    }
    try {
        const QJsonArray existing = co_await backend.from(QStringLiteral("company_licenses"))
                                        .select(QStringLiteral("id"))
                                        .eq(QStringLiteral("company_code"), sample_company::kCompanyCode)
                                        .get();
        if (!existing.isEmpty()) {
            out(QStringLiteral("The stand-in already holds the sample company %1; nothing written.")
                    .arg(sample_company::kCompanyCode));
            QFile file(settings.accountsFile);
            if (file.open(QIODevice::ReadOnly)) {
                out(QString::fromUtf8(file.readAll()).trimmed());
            }
            co_return 0;
        }
        QStringList passwords;
        for (int i = 0; i < 4; ++i) {
            passwords << randomPassword();
        }
        const sample_company::Accounts accounts = sample_company::accounts(passwords);
        const std::unique_ptr<AppLocalizations> italian = lookupAppLocalizations(QStringLiteral("it"));
        const sample_company::Rows rows =
            sample_company::rows(accounts, QDate::currentDate(), defaultArticleCategoryNames(*italian));
        co_await writeRows(backend, rows);
        if (!writeAccountsFile(settings.accountsFile, accountLines(accounts))) {
            co_return 3;
        }
        printAccounts(accounts, settings);
        out(QStringLiteral("The accounts are also in %1.").arg(settings.accountsFile));
    } catch (...) {
        err(QStringLiteral("writing the sample company failed: %1").arg(errorText(std::current_exception())));
        co_return 3;
    }
    co_return 0;
}

QCoro::Task<> runAndExit(Settings settings)
{
    const int status = co_await run(std::move(settings));
    QCoreApplication::exit(status);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantoro-devbackend-seed"));
    const QStringList arguments = QCoreApplication::arguments();
    Settings settings{.url = QUrl(qEnvironmentVariable("VANTORO_BACKEND_URL")),
                      .publishableKey = qEnvironmentVariable("VANTORO_BACKEND_PUBLISHABLE_KEY"),
                      .operatorEmail = qEnvironmentVariable("VANTORO_OPERATOR_EMAIL"),
                      .operatorPassword = qEnvironmentVariable("VANTORO_DEVBACKEND_OPERATOR_PASSWORD"),
                      .accountsFile = arguments.value(1)};
    if (arguments.size() != 2 || !settings.url.isValid() || settings.url.isEmpty() ||
        settings.publishableKey.isEmpty() || settings.operatorEmail.isEmpty() ||
        settings.operatorPassword.isEmpty()) {
        err(QStringLiteral("usage: vantoro-devbackend-seed <accounts file>, with VANTORO_BACKEND_URL, "
                           "VANTORO_BACKEND_PUBLISHABLE_KEY, VANTORO_OPERATOR_EMAIL and "
                           "VANTORO_DEVBACKEND_OPERATOR_PASSWORD set (devbackend-ctl.sh seed sets them)"));
        return 1;
    }
    QTimer::singleShot(0, [settings] { UncaughtErrors::runDetached(runAndExit(settings)); });
    return QCoreApplication::exec();
}
