// Reading and writing of the billing records' rows (billing_row.h holds the
// rules per kind of value).
#include "core/billing/billing_item.h"
#include "core/billing/billing_row.h"
#include "core/billing/billing_settings.h"
#include "core/billing/company_billing_profile.h"
#include "core/billing/invoice_numbering.h"
#include "core/billing/invoice_text.h"
#include "core/billing/issued_invoice.h"
#include "core/tenant/enabled_modules.h"
#include "platform/clock.h"

#include <QDateTime>
#include <QJsonValue>

namespace {

// An empty optional becomes an explicit JSON null, so the stored row still names the column
// instead of leaving it out. An optional that holds the empty text is written as that text, not as
// null.
QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue upperOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(text->toUpper()) : QJsonValue(QJsonValue::Null);
}

// Blanks removed and upper-cased ("it 0123 4567 890" is IT01234567890).
QJsonValue compactOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(InvoiceText::compact(text)) : QJsonValue(QJsonValue::Null);
}

// Fills the part that the issuer settings and a company's profile share, so both read these
// columns by the same rules. A missing or blank country becomes IT, and a column that is not text
// throws out of the calling fromJson.
void readIdentity(const BillingRow &row, BillingIdentity &identity)
{
    identity.legalName = row.text("legal_name");
    identity.vatNumber = row.text("vat_number");
    identity.taxCode = row.text("tax_code");
    identity.address = row.text("address");
    identity.postalCode = row.text("postal_code");
    identity.city = row.text("city");
    identity.province = row.text("province");
    identity.country = row.text("country").value_or(QStringLiteral("IT")).toUpper();
}

// The time is taken anew from Clock at each call, so two toJson() results of an unchanged record
// can differ in this column.
QString updatedAt()
{
    return Clock::instance().now().toUTC().toString(Qt::ISODateWithMs);
}

// The comma list of module codes; none is the empty list.
QList<CompanyModule> moduleList(const std::optional<QString> &text)
{
    return text ? parseEnabledModules(*text) : QList<CompanyModule>();
}

// The comparison is exact, including case. An absent or unmatched name falls through to renewal,
// while a kind that is not text has already thrown in BillingRow::text.
BillingItemKind kindOf(const std::optional<QString> &name)
{
    for (const BillingItemKind kind : enumValues<BillingItemKind>()) {
        if (name && *name == storedName(kind)) {
            return kind;
        }
    }
    return BillingItemKind::renewal;
}

} // namespace

// Columns that are absent or null take the defaults given here, which match the member
// initialisers of the struct. Keep the two in step, since a default-made BillingSettings and one
// read from an empty row are expected to be equal.
BillingSettings BillingSettings::fromJson(const QJsonObject &json)
{
    const BillingRow row(json);
    BillingSettings settings;
    readIdentity(row, settings);
    settings.iban = row.text("iban");
    settings.paymentDays = row.whole("payment_days", 30);
    settings.chargeStampDuty = row.boolean("charge_stamp_duty", true);
    settings.nextNumber = row.whole("next_number", 1);
    // Stays empty when the column is absent, which formattedNumberFor takes as "the counter holds
    // for any year".
    settings.numberYear = row.optionalWhole("number_year");
    settings.numberFormat = row.text("number_format").value_or(QStringLiteral("{n}"));
    settings.nextProgressive = row.whole("next_progressive", 1);
    return settings;
}

// The IBAN loses its blanks here, while the tax ids go out as they are held. A new column has to
// be added both here and in fromJson to survive a round trip.
QJsonObject BillingSettings::toJson() const
{
    return {
        {QStringLiteral("legal_name"), orNull(legalName)},
        {QStringLiteral("vat_number"), orNull(vatNumber)},
        {QStringLiteral("tax_code"), orNull(taxCode)},
        {QStringLiteral("address"), orNull(address)},
        {QStringLiteral("postal_code"), orNull(postalCode)},
        {QStringLiteral("city"), orNull(city)},
        {QStringLiteral("province"), upperOrNull(province)},
        {QStringLiteral("country"), country.toUpper()},
        {QStringLiteral("iban"), compactOrNull(iban)},
        {QStringLiteral("payment_days"), paymentDays},
        {QStringLiteral("charge_stamp_duty"), chargeStampDuty},
        {QStringLiteral("next_number"), nextNumber},
        {QStringLiteral("number_year"), numberYear ? QJsonValue(*numberYear) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("number_format"), numberFormat},
        {QStringLiteral("updated_at"), updatedAt()},
    };
}

QString BillingSettings::formattedNumberFor(int year) const
{
    // With numberYear 2024 and nextNumber 17, an invoice dated 2024 gets 17 and one dated 2025
    // gets 1. Without a numberYear it is 17 for either. Nothing is advanced here, so asking again
    // gives the same number.
    const int number = !numberYear || *numberYear == year ? nextNumber : 1;
    return InvoiceNumbering::format(numberFormat, number, year);
}

// Reads the number with the present numberFormat, the pattern that formattedNumberFor writes with.
std::optional<int> BillingSettings::sequenceOf(const QString &invoiceNumber, int year) const
{
    return InvoiceNumbering::sequenceOf(numberFormat, invoiceNumber, year);
}

CompanyBillingProfile CompanyBillingProfile::fromJson(const QJsonObject &json)
{
    const BillingRow row(json);
    CompanyBillingProfile profile;
    profile.companyCode = row.requiredText("company_code");
    readIdentity(row, profile);
    profile.sdiCode = row.text("sdi_code");
    profile.pec = row.text("pec");
    return profile;
}

// Codes are normalised on writing, not on reading: a profile keeps its tax ids and sdiCode as read
// or typed until it is stored, so compare them with stored rows only after the same treatment.
QJsonObject CompanyBillingProfile::toJson() const
{
    return {
        {QStringLiteral("company_code"), companyCode},
        {QStringLiteral("legal_name"), orNull(legalName)},
        {QStringLiteral("vat_number"), compactOrNull(vatNumber)},
        {QStringLiteral("tax_code"), compactOrNull(taxCode)},
        {QStringLiteral("address"), orNull(address)},
        {QStringLiteral("postal_code"), orNull(postalCode)},
        {QStringLiteral("city"), orNull(city)},
        {QStringLiteral("province"), upperOrNull(province)},
        {QStringLiteral("country"), country.toUpper()},
        {QStringLiteral("sdi_code"), upperOrNull(sdiCode)},
        {QStringLiteral("pec"), orNull(pec)},
        {QStringLiteral("updated_at"), updatedAt()},
    };
}

// The amount is taken from its own column and not computed from quantity and unit price, so the
// three need not agree. An absent quantity is 100 hundredths, one unit. A period date that is text
// but unreadable is left empty rather than failing the row.
BillingItem BillingItem::fromJson(const QJsonObject &json)
{
    const BillingRow row(json);
    BillingItem item;
    item.id = row.requiredText("id");
    item.companyCode = row.requiredText("company_code");
    // Checked only: the item does not keep the creation time, but a row without a readable one is
    // refused.
    row.requireDateTime("created_at");
    item.kind = kindOf(row.text("kind"));
    item.planCode = row.text("plan_code");
    item.addonModules = moduleList(row.text("addon_modules"));
    item.previousPlanCode = row.text("previous_plan_code");
    item.periodFrom = row.date("period_from");
    item.periodTo = row.date("period_to");
    item.quantity = row.hundredths("quantity", 100);
    item.unitPrice = row.hundredths("unit_price", 0);
    item.amount = row.hundredths("amount", 0);
    // The result is dropped on purpose of the type check: a reference that is neither text nor
    // null fails the row.
    row.text("reference");
    return item;
}

// The total alone may be absent, and then reads as 0; the other columns read here must be present
// or the row throws.
IssuedInvoice IssuedInvoice::fromJson(const QJsonObject &json)
{
    const BillingRow row(json);
    IssuedInvoice invoice;
    invoice.id = row.requiredText("id");
    // Required of the row although the invoice does not hold it.
    row.requiredText("company_code");
    invoice.number = row.requiredText("number");
    invoice.invoiceDate = row.requiredDate("invoice_date");
    invoice.total = row.hundredths("total", 0);
    invoice.fileName = row.requiredText("file_name");
    return invoice;
}
