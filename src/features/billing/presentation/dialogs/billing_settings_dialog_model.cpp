/*
 * Turns the saved issuer settings into editable text fields and back into a settings record. The
 * fields start from the given settings, and record() rebuilds a whole BillingSettings from them
 * each time the checks, the save or the saved result need one. The preview reads the same number,
 * pattern and year as record(), so it shows what a save would store. What has no field, such as
 * the country and the progressive, is filled in by record().
 */
#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"

#include "core/billing/invoice_numbering.h"
#include "core/billing/invoice_problem.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_view_support.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"

#include <memory>

namespace {

const QString kToken = QStringLiteral("{n}");
constexpr int kMaxNumber = 999'999'999;

int currentYear()
{
    return Clock::instance().now().date().year();
}

// A missing text becomes an empty field. A numbering without a year keeps its number; one stored
// as 58 for 2024 and opened in 2025 shows 1.
QVariantMap fieldsOf(const BillingSettings &settings)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    // A numbering of an earlier year restarts at 1.
    const bool thisYear = !settings.numberYear || *settings.numberYear == currentYear();
    return {{QStringLiteral("name"), text(settings.legalName)},
            {QStringLiteral("vat"), text(settings.vatNumber)},
            {QStringLiteral("taxCode"), text(settings.taxCode)},
            {QStringLiteral("address"), text(settings.address)},
            {QStringLiteral("postalCode"), text(settings.postalCode)},
            {QStringLiteral("city"), text(settings.city)},
            {QStringLiteral("province"), text(settings.province)},
            {QStringLiteral("iban"), text(settings.iban)},
            {QStringLiteral("days"), QString::number(settings.paymentDays)},
            {QStringLiteral("nextNumber"), QString::number(thisYear ? settings.nextNumber : 1)},
            {QStringLiteral("numberFormat"), settings.numberFormat}};
}

} // namespace

// The base class is initialised first, so fieldsOf() reads the settings before they are moved into
// m_given. The stamp choice must then come from m_given, which is declared before it.
BillingSettingsDialogModel::BillingSettingsDialogModel(ProviderContainer &container, Localizer &localizer,
                                                       BillingSettings settings, QObject *parent)
    : BillingFormModel(container, localizer, fieldsOf(settings), parent), m_given(std::move(settings)),
      m_chargeStamp(m_given.chargeStampDuty)
{
}

int BillingSettingsDialogModel::nextNumberValue() const
{
    return readWholeNumber(fields().value(QStringLiteral("nextNumber")).toString(), 1, 1, kMaxNumber);
}

void BillingSettingsDialogModel::setChargeStamp(bool charge)
{
    // Setting the same value again emits nothing, so a control bound to the property cannot echo
    // its own change.
    if (charge != m_chargeStamp) {
        m_chargeStamp = charge;
        emit changed();
    }
}

QString BillingSettingsDialogModel::_preview() const
{
    const QString pattern = fieldValue("numberFormat").value_or(QString());
    // A missing pattern becomes an empty one and goes through the same check, so format() only
    // gets patterns that passed it.
    if (!InvoiceNumbering::isValidPattern(pattern)) {
        return texts().billingProblemNumberFormat(kToken);
    }
    return texts().billingNumberPreview(InvoiceNumbering::format(pattern, nextNumberValue(), currentYear()));
}

BillingSettings BillingSettingsDialogModel::record() const
{
    BillingSettings record;
    record.legalName = fieldValue("name");
    record.vatNumber = fieldValue("vat");
    record.taxCode = fieldValue("taxCode");
    record.address = fieldValue("address");
    record.postalCode = fieldValue("postalCode");
    record.city = fieldValue("city");
    record.province = fieldValue("province");
    record.country = QStringLiteral("IT");
    record.iban = fieldValue("iban");
    record.paymentDays = readWholeNumber(fields().value(QStringLiteral("days")).toString(), 30, 0, 365);
    record.chargeStampDuty = m_chargeStamp;
    record.nextNumber = nextNumberValue();
    // The year is stored with the number because fieldsOf() compares it at the next opening: 12
    // saved in 2025 shows as 12 that year and as 1 in 2026.
    record.numberYear = currentYear();
    record.numberFormat = fieldValue("numberFormat").value_or(QString());
    // Carried over from the given settings; this record is built from nothing and would otherwise
    // lose it.
    record.nextProgressive = m_given.nextProgressive;
    return record;
}

QStringList BillingSettingsDialogModel::problems() const
{
    const BillingSettings settings = record();
    QStringList lines;
    for (const InvoiceProblem problem : issuerProblems(settings)) {
        lines << invoiceProblemText(texts(), problem);
    }
    // Added after the issuer's problems rather than instead of them, so the operator sees
    // everything at once.
    if (!InvoiceNumbering::isValidPattern(settings.numberFormat)) {
        lines << texts().billingProblemNumberFormat(kToken);
    }
    return lines;
}

QCoro::Task<void> BillingSettingsDialogModel::store()
{
    const std::shared_ptr<BillingService> service = m_container.read(billingServiceProvider);
    // A local of the coroutine, so it lives until the save has ended. A failure is not caught here
    // and reaches whoever awaits store().
    const BillingSettings settings = record();
    QCoro::Task<void> saving = service->saveSettings(settings);
    co_await std::move(saving);
}

QCoro::Task<std::optional<BillingSettings>> showBillingSettingsDialog(QPointer<QQuickItem> context,
                                                                      ProviderContainer &container,
                                                                      Localizer &localizer,
                                                                      BillingSettings settings)
{
    auto *model = new BillingSettingsDialogModel(container, localizer, std::move(settings));
    return showBillingForm<BillingSettings>(std::move(context), QStringLiteral("BillingSettingsDialog"),
                                            model, localizer, [model] { return model->saved(); });
}
