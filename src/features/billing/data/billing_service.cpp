// The billing tables and the issuing procedure of the company backend.
#include "features/billing/data/billing_service.h"

#include "core/billing/billing_row.h"
#include "core/billing/fatturapa.h"
#include "core/cloud/backend_client.h"
#include "core/cloud/backend_errors.h"
#include "core/cloud/table_query.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <type_traits>

namespace {

// Names held outside the coroutines (GCC 12 cannot take QStringLiteral
// inside a co_await expression).
const QString kSettingsTable = QStringLiteral("billing_settings");
const QString kProfilesTable = QStringLiteral("company_billing_profiles");
const QString kItemsTable = QStringLiteral("billing_items");
const QString kInvoicesTable = QStringLiteral("invoices");
const QString kIssueInvoice = QStringLiteral("billing_issue_invoice");
const QString kId = QStringLiteral("id");
const QString kCompanyCode = QStringLiteral("company_code");
const QString kStatus = QStringLiteral("status");
const QString kToInvoice = QStringLiteral("to_invoice");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kInvoiceDate = QStringLiteral("invoice_date");
// Leaves out the xml column, so listing invoices does not carry every document; invoiceXml()
// fetches that for one invoice.
const QString kInvoiceColumns = QStringLiteral("id, company_code, number, invoice_date, total, file_name");
const QString kXml = QStringLiteral("xml");

QString nowUtc()
{
    // UTC text with milliseconds and a closing Z, so the backend reads the same instant whatever
    // the time zone of the device.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Cents as the number with two decimals the procedure takes.
double amountOf(Cents cents)
{
    // The cast comes before the division to keep the cents: 12250 gives 122.5, while a
    // whole-number division would give 122.
    return static_cast<double>(cents) / 100.0;
}

} // namespace

BillingService::BillingService(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

// The body is taken by value, which keeps it in this coroutine's frame. A lambda coroutine reads
// its captures from the lambda object itself, so that object has to outlive every suspension of
// the task it returned; passing it by reference to a temporary would leave the captures dangling.
template <typename T> QCoro::Task<T> BillingService::_guard(std::function<QCoro::Task<T>()> body)
{
    // The two handlers for failures without a code only fill this text, and both then reach the
    // single log line and throw at the end.
    QString failure;
    try {
        // A void exchange has no value to store, so the branch with a result variable must not be
        // compiled for it.
        if constexpr (std::is_void_v<T>) {
            co_await body();
            co_return;
        } else {
            T result = co_await body();
            co_return result;
        }
    } catch (const ServerRefusalError &error) {
        // A refusal leaves here at once with its own code and writes no diagnostic line, because
        // the server did answer.
        throw SubscriptionError(errorCodeOf(error.code(), error.message()));
    } catch (const BackendError &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        // The bodies also convert the rows, so a standard exception thrown by a conversion ends up
        // as "offline" too, and the logged text is what tells it from a lost connection.
        failure = QString::fromUtf8(error.what());
    }
    qDebug().noquote() << QStringLiteral("[Fatturazione] server non raggiungibile: %1").arg(failure);
    throw SubscriptionError(QStringLiteral("offline"));
}

QCoro::Task<BillingSettings> BillingService::settings()
{
    // The body captures this copy of the pointer and not the service, so the client stays alive
    // for as long as the exchange runs. The methods below follow the same pattern and capture
    // their arguments by value for the same reason.
    const std::shared_ptr<BackendClient> client = m_client;
    std::function<QCoro::Task<BillingSettings>()> body = [client]() -> QCoro::Task<BillingSettings> {
        // The settings are a single row with id 1, the one saveSettings() writes.
        const QJsonArray rows = co_await client->from(kSettingsTable).eq(kId, 1).limit(1).get();
        // Without a row, fromJson gets an empty object and fills in the defaults, so the caller
        // does not have to handle missing settings.
        co_return BillingSettings::fromJson(rows.isEmpty() ? QJsonObject() : rows.first().toObject());
    };
    BillingSettings result = co_await _guard<BillingSettings>(std::move(body));
    co_return result;
}

QCoro::Task<void> BillingService::saveSettings(BillingSettings settings)
{
    const std::shared_ptr<BackendClient> client = m_client;
    // The fixed id makes the upsert replace the one settings row, or create it on the first save.
    // Insert overwrites an existing key, so the settings' own fields must not include an id, or
    // the save would go to another row.
    QJsonObject row{{kId, 1}};
    const QJsonObject fields = settings.toJson();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        row.insert(it.key(), it.value());
    }
    std::function<QCoro::Task<void>()> body = [client, row]() -> QCoro::Task<void> {
        co_await client->from(kSettingsTable).upsert(row);
    };
    co_await _guard<void>(std::move(body));
}

QCoro::Task<std::optional<CompanyBillingProfile>> BillingService::profile(QString companyCode)
{
    const std::shared_ptr<BackendClient> client = m_client;
    std::function<QCoro::Task<std::optional<CompanyBillingProfile>>()> body =
        [client, companyCode]() -> QCoro::Task<std::optional<CompanyBillingProfile>> {
        const QJsonArray rows =
            co_await client->from(kProfilesTable).eq(kCompanyCode, companyCode).limit(1).get();
        // A company without a profile is a normal answer and not a failure: the caller gets
        // nullopt and decides what to show, unlike settings(), which falls back to defaults.
        if (rows.isEmpty()) {
            co_return std::optional<CompanyBillingProfile>(std::nullopt);
        }
        co_return std::optional<CompanyBillingProfile>(
            CompanyBillingProfile::fromJson(rows.first().toObject()));
    };
    std::optional<CompanyBillingProfile> result =
        co_await _guard<std::optional<CompanyBillingProfile>>(std::move(body));
    co_return result;
}

QCoro::Task<void> BillingService::saveProfile(CompanyBillingProfile profile)
{
    const std::shared_ptr<BackendClient> client = m_client;
    // The row is built before the exchange starts, so the request sends the profile as it was when
    // the save was asked for.
    const QJsonObject row = profile.toJson();
    std::function<QCoro::Task<void>()> body = [client, row]() -> QCoro::Task<void> {
        co_await client->from(kProfilesTable).upsert(row);
    };
    co_await _guard<void>(std::move(body));
}

QCoro::Task<QList<BillingItem>> BillingService::pendingItems(std::optional<QString> companyCode)
{
    const std::shared_ptr<BackendClient> client = m_client;
    std::function<QCoro::Task<QList<BillingItem>>()> body =
        [client, companyCode]() -> QCoro::Task<QList<BillingItem>> {
        // The query is built in steps on a named object because the company filter is optional;
        // each call changes it in place, and get() sends it with whatever was added.
        TableQuery query = client->from(kItemsTable);
        query.eq(kStatus, kToInvoice);
        // No code means the items of all companies. An empty string still counts as a code and is
        // used as a filter.
        if (companyCode) {
            query.eq(kCompanyCode, *companyCode);
        }
        // Nulls go last so that items without a creation time do not head a newest-first list.
        query.order(kCreatedAt, SortOrder::Descending, NullsOrder::Last);
        const QJsonArray rows = co_await query.get();
        QList<BillingItem> items;
        items.reserve(rows.size());
        for (const QJsonValue &row : rows) {
            items.append(BillingItem::fromJson(row.toObject()));
        }
        co_return items;
    };
    QList<BillingItem> result = co_await _guard<QList<BillingItem>>(std::move(body));
    co_return result;
}

QCoro::Task<void> BillingService::dismissItem(QString itemId, QString note)
{
    const std::shared_ptr<BackendClient> client = m_client;
    const QString trimmed = note.trimmed();
    // Leaving the to_invoice status is what takes the item out of pendingItems(); the row itself
    // stays, with the time and the note. A note of three spaces is stored as null, and " paid " as
    // "paid".
    const QJsonObject values{{kStatus, QStringLiteral("dismissed")},
                             {QStringLiteral("handled_at"), nowUtc()},
                             {QStringLiteral("dismissed_note"),
                              trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed)}};
    std::function<QCoro::Task<void>()> body = [client, itemId, values]() -> QCoro::Task<void> {
        // The filter is the id alone, so the update applies whatever status the item had before.
        co_await client->from(kItemsTable).eq(kId, itemId).update(values);
    };
    co_await _guard<void>(std::move(body));
}

QCoro::Task<void> BillingService::issueInvoice(QString companyCode, InvoiceDraft invoice, QStringList itemIds,
                                               std::optional<int> sequence, QString xml)
{
    const std::shared_ptr<BackendClient> client = m_client;
    // The amounts are worked out here from the draft, while the xml arrives ready made. The caller
    // must have built it from this same draft, or the recorded figures and the document would
    // disagree.
    const InvoiceTotals totals = FatturaPa::totals(invoice);
    QJsonObject arguments;
    arguments.insert(QStringLiteral("p_company_code"), companyCode);
    arguments.insert(QStringLiteral("p_number"), invoice.number.trimmed());
    // A fixed pattern, independent of the device's language. An invalid date becomes an empty
    // string, so the draft needs a valid one.
    arguments.insert(QStringLiteral("p_invoice_date"), invoice.date.toString(QStringLiteral("yyyy-MM-dd")));
    arguments.insert(QStringLiteral("p_progressive"), invoice.progressive);
    arguments.insert(QStringLiteral("p_taxable"), amountOf(totals.taxable));
    arguments.insert(QStringLiteral("p_stamp_duty"), amountOf(totals.stampDuty));
    arguments.insert(QStringLiteral("p_total"), amountOf(totals.total()));
    // The name comes from the same progressive sent as p_progressive, so the two stay in step.
    arguments.insert(QStringLiteral("p_file_name"), FatturaPa::fileName(invoice.issuer, invoice.progressive));
    arguments.insert(QStringLiteral("p_xml"), xml);
    arguments.insert(QStringLiteral("p_item_ids"), QJsonArray::fromStringList(itemIds));
    // A missing sequence is sent as an explicit null, so the procedure receives the same set of
    // arguments on every call.
    arguments.insert(QStringLiteral("p_sequence"),
                     sequence ? QJsonValue(*sequence) : QJsonValue(QJsonValue::Null));
    std::function<QCoro::Task<void>()> body = [client, arguments]() -> QCoro::Task<void> {
        // The invoice and the ids of its items travel in one call, so no second request is needed
        // that could fail after the invoice was recorded.
        co_await client->rpc(kIssueInvoice, arguments);
    };
    co_await _guard<void>(std::move(body));
}

QCoro::Task<QList<IssuedInvoice>> BillingService::invoices(QString companyCode)
{
    const std::shared_ptr<BackendClient> client = m_client;
    std::function<QCoro::Task<QList<IssuedInvoice>>()> body =
        [client, companyCode]() -> QCoro::Task<QList<IssuedInvoice>> {
        // The limit applies after the descending sort, so the 50 rows kept are the latest by
        // invoice date, and undated ones come last.
        const QJsonArray rows = co_await client->from(kInvoicesTable)
                                    .select(kInvoiceColumns)
                                    .eq(kCompanyCode, companyCode)
                                    .order(kInvoiceDate, SortOrder::Descending, NullsOrder::Last)
                                    .limit(50)
                                    .get();
        QList<IssuedInvoice> issued;
        issued.reserve(rows.size());
        for (const QJsonValue &row : rows) {
            issued.append(IssuedInvoice::fromJson(row.toObject()));
        }
        co_return issued;
    };
    QList<IssuedInvoice> result = co_await _guard<QList<IssuedInvoice>>(std::move(body));
    co_return result;
}

QCoro::Task<QString> BillingService::invoiceXml(QString id)
{
    const std::shared_ptr<BackendClient> client = m_client;
    std::function<QCoro::Task<QString>()> body = [client, id]() -> QCoro::Task<QString> {
        // single() asks for exactly one row, so the result is an object and not an array like the
        // other reads.
        const QJsonObject row = co_await client->from(kInvoicesTable).select(kXml).eq(kId, id).single();
        const QJsonValue xml = row.value(kXml);
        // toString() on a null or missing value would quietly give an empty string, and the caller
        // would take it for an empty document; the check turns that case into an error.
        if (!xml.isString()) {
            throw BillingRowError(kXml, QStringLiteral("is not text"));
        }
        co_return xml.toString();
    };
    QString result = co_await _guard<QString>(std::move(body));
    co_return result;
}
