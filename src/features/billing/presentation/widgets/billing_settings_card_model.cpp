/*
 * Presents the issuer settings from one optional record and a loading flag. The constructor starts
 * _read(), which clears the flag whether or not the read succeeded, so an empty record afterwards
 * means failure. The text getters compute their answers from the record on each call. _edit()
 * opens the dialog with the record and puts the saved one in its place, without asking the backend
 * again.
 */
#include "features/billing/presentation/widgets/billing_settings_card_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_view_support.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"

BillingSettingsCardModel::BillingSettingsCardModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &BillingSettingsCardModel::changed);
    UncaughtErrors::runDetached(_read(this));
}

QCoro::Task<> BillingSettingsCardModel::_read(QPointer<BillingSettingsCardModel> self)
{
    // The local shared pointer keeps the service alive across the await, even if the card is
    // destroyed meanwhile.
    const std::shared_ptr<BillingService> service = self->m_container.read(billingServiceProvider);
    std::optional<BillingSettings> settings;
    // A refusal leaves the local record empty, which state() later reports as "failed".
    try {
        QCoro::Task<BillingSettings> reading = service->settings();
        settings = co_await std::move(reading);
    } catch (const SubscriptionError &) {
    }
    if (self) {
        self->m_loading = false;
        self->m_settings = std::move(settings);
        emit self->changed();
    }
}

QString BillingSettingsCardModel::state() const
{
    if (m_loading) {
        return QStringLiteral("loading");
    }
    return m_settings ? QStringLiteral("loaded") : QStringLiteral("failed");
}

QString BillingSettingsCardModel::summaryText() const
{
    if (!m_settings) {
        return QString();
    }
    // An absent or blank part is left out together with its separator: without a legal name, only
    // the VAT text remains.
    QStringList parts{m_settings->legalName.value_or(QString()).trimmed()};
    if (m_settings->vatNumber && !m_settings->vatNumber->trimmed().isEmpty()) {
        parts << m_localizer.catalogue().invoiceVat(*m_settings->vatNumber);
    }
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString BillingSettingsCardModel::nextNumberText() const
{
    if (!m_settings) {
        return QString();
    }
    // The number is formatted for the clock's year at the moment of the call; the year is not
    // stored in the card.
    return m_localizer.catalogue().billingSettingsNextNumber(
        m_settings->formattedNumberFor(Clock::instance().now().date().year()));
}

QStringList BillingSettingsCardModel::problems() const
{
    QStringList lines;
    // The list is also empty while loading or after a failure, so an empty list means no problems
    // only when state() is "loaded".
    if (m_settings) {
        for (const InvoiceProblem problem : issuerProblems(*m_settings)) {
            lines << invoiceProblemText(m_localizer.catalogue(), problem);
        }
    }
    return lines;
}

void BillingSettingsCardModel::edit(QQuickItem *view)
{
    // This check makes the dereference in _edit() valid: a QCoro task runs at once up to its first
    // suspension, so the record cannot vanish in between.
    if (m_settings) {
        UncaughtErrors::runDetached(_edit(this, view));
    }
}

QCoro::Task<> BillingSettingsCardModel::_edit(QPointer<BillingSettingsCardModel> self,
                                              QPointer<QQuickItem> view)
{
    QCoro::Task<std::optional<BillingSettings>> editing =
        showBillingSettingsDialog(view, self->m_container, self->m_localizer, *self->m_settings);
    const std::optional<BillingSettings> saved = co_await std::move(editing);
    // No result means the dialog ended without saving, and the current record stays.
    if (self && saved) {
        self->m_settings = saved;
        emit self->changed();
    }
}
