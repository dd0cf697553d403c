#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"

#include "core/billing/invoice_numbering.h"
#include "core/billing/invoice_problem.h"
#include "core/billing/subscription_error.h"
#include "core/diagnostics/uncaught_errors.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_view_support.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/module_dialogs.h"

#include <memory>

namespace {

const QString kToken = QStringLiteral("{n}");
constexpr int kMaxNumber = 999'999'999;

std::optional<QString> valueOf(const QVariantMap &fields, const char *name)
{
    const QString text = fields.value(QLatin1String(name)).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

BillingSettingsDialogModel::BillingSettingsDialogModel(ProviderContainer &container, Localizer &localizer,
                                                       BillingSettings settings, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_given(std::move(settings)),
      m_chargeStamp(m_given.chargeStampDuty)
{
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    // A numbering of an earlier year restarts at 1.
    const bool thisYear = !m_given.numberYear || *m_given.numberYear == currentYear();
    m_fields = {{QStringLiteral("name"), text(m_given.legalName)},
                {QStringLiteral("vat"), text(m_given.vatNumber)},
                {QStringLiteral("taxCode"), text(m_given.taxCode)},
                {QStringLiteral("address"), text(m_given.address)},
                {QStringLiteral("postalCode"), text(m_given.postalCode)},
                {QStringLiteral("city"), text(m_given.city)},
                {QStringLiteral("province"), text(m_given.province)},
                {QStringLiteral("iban"), text(m_given.iban)},
                {QStringLiteral("days"), QString::number(m_given.paymentDays)},
                {QStringLiteral("nextNumber"), QString::number(thisYear ? m_given.nextNumber : 1)},
                {QStringLiteral("numberFormat"), m_given.numberFormat}};
}

int BillingSettingsDialogModel::currentYear() const
{
    return Clock::instance().now().date().year();
}

int BillingSettingsDialogModel::nextNumberValue() const
{
    return readWholeNumber(m_fields.value(QStringLiteral("nextNumber")).toString(), 1, 1, kMaxNumber);
}

void BillingSettingsDialogModel::setField(const QString &name, const QString &text)
{
    if (m_fields.contains(name) && m_fields.value(name).toString() != text) {
        m_fields.insert(name, text);
        emit changed();
    }
}

void BillingSettingsDialogModel::setChargeStamp(bool charge)
{
    if (charge != m_chargeStamp) {
        m_chargeStamp = charge;
        emit changed();
    }
}

QString BillingSettingsDialogModel::_preview() const
{
    const QString pattern = m_fields.value(QStringLiteral("numberFormat")).toString().trimmed();
    const AppLocalizations &texts = m_localizer.catalogue();
    if (!InvoiceNumbering::isValidPattern(pattern)) {
        return texts.billingProblemNumberFormat(kToken);
    }
    return texts.billingNumberPreview(InvoiceNumbering::format(pattern, nextNumberValue(), currentYear()));
}

BillingSettings BillingSettingsDialogModel::record() const
{
    BillingSettings record;
    record.legalName = valueOf(m_fields, "name");
    record.vatNumber = valueOf(m_fields, "vat");
    record.taxCode = valueOf(m_fields, "taxCode");
    record.address = valueOf(m_fields, "address");
    record.postalCode = valueOf(m_fields, "postalCode");
    record.city = valueOf(m_fields, "city");
    record.province = valueOf(m_fields, "province");
    record.country = QStringLiteral("IT");
    record.iban = valueOf(m_fields, "iban");
    record.paymentDays = readWholeNumber(m_fields.value(QStringLiteral("days")).toString(), 30, 0, 365);
    record.chargeStampDuty = m_chargeStamp;
    record.nextNumber = nextNumberValue();
    record.numberYear = currentYear();
    record.numberFormat = m_fields.value(QStringLiteral("numberFormat")).toString().trimmed();
    record.nextProgressive = m_given.nextProgressive;
    return record;
}

void BillingSettingsDialogModel::save()
{
    UncaughtErrors::runDetached(_save(this));
}

QCoro::Task<> BillingSettingsDialogModel::_save(QPointer<BillingSettingsDialogModel> self)
{
    if (!self || self->m_saving) {
        co_return;
    }
    const BillingSettings record = self->record();
    const AppLocalizations &texts = self->m_localizer.catalogue();
    QStringList problems;
    for (const InvoiceProblem problem : issuerProblems(record)) {
        problems << invoiceProblemText(texts, problem);
    }
    if (!InvoiceNumbering::isValidPattern(record.numberFormat)) {
        problems << texts.billingProblemNumberFormat(kToken);
    }
    if (!problems.isEmpty()) {
        self->m_errors = problems;
        emit self->changed();
        co_return;
    }
    self->m_saving = true;
    self->m_errors.clear();
    emit self->changed();
    const std::shared_ptr<BillingService> service = self->m_container.read(billingServiceProvider);
    try {
        QCoro::Task<void> saving = service->saveSettings(record);
        co_await std::move(saving);
        if (self && self->m_open) {
            self->m_saved = record;
            self->m_saving = false;
            emit self->changed();
            emit self->closeRequested();
        }
    } catch (const SubscriptionError &error) {
        if (self && self->m_open) {
            self->m_saving = false;
            self->m_errors = {billingErrorText(self->m_localizer.catalogue(), error.error())};
            emit self->changed();
        }
    }
}

QCoro::Task<std::optional<BillingSettings>> showBillingSettingsDialog(QPointer<QQuickItem> context,
                                                                      ProviderContainer &container,
                                                                      Localizer &localizer,
                                                                      BillingSettings settings)
{
    auto *model = new BillingSettingsDialogModel(container, localizer, std::move(settings));
    const auto saved = std::make_shared<std::optional<BillingSettings>>();
    QObject::connect(model, &BillingSettingsDialogModel::closeRequested, model,
                     [saved, model] { *saved = model->saved(); });
    QCoro::Task<> showing =
        runModuleDialog(context, QStringLiteral("Vantoro.Billing"), QStringLiteral("BillingSettingsDialog"),
                        model, localizer, QStringLiteral("Fatturazione"));
    co_await std::move(showing);
    co_return *saved;
}
