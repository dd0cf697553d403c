/*
 * Runs the save of a form dialog as a detached coroutine. problems() is asked first, then store()
 * is awaited, and stored() runs before closeRequested because showBillingForm reads its result on
 * that signal. A refusal of the backend ends as an error line instead. The field texts live in one
 * map that setField() changes and subclasses read through fieldValue().
 */
#include "features/billing/presentation/widgets/billing_form_model.h"

#include "core/billing/invoice_problem.h"
#include "core/billing/subscription_error.h"
#include "core/diagnostics/uncaught_errors.h"
#include "shared/widgets/module_dialogs.h"

BillingFormModel::BillingFormModel(ProviderContainer &container, Localizer &localizer, QVariantMap fields,
                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_fields(std::move(fields))
{
}

void BillingFormModel::setField(const QString &name, const QString &text)
{
    // A name missing from the map given at construction is ignored, so the set of fields never
    // grows. Equal text emits nothing.
    if (m_fields.contains(name) && m_fields.value(name).toString() != text) {
        m_fields.insert(name, text);
        emit changed();
    }
}

std::optional<QString> BillingFormModel::fieldValue(const char *name) const
{
    const QString text = m_fields.value(QLatin1String(name)).toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

void BillingFormModel::save()
{
    UncaughtErrors::runDetached(_save(this));
}

QCoro::Task<> BillingFormModel::_save(QPointer<BillingFormModel> self)
{
    // A second save() while one is awaiting the backend ends here, so the record is not written
    // twice.
    if (!self || self->m_saving) {
        co_return;
    }
    const QStringList problems = self->problems();
    if (!problems.isEmpty()) {
        self->m_errors = problems;
        emit self->changed();
        co_return;
    }
    self->m_saving = true;
    self->m_errors.clear();
    emit self->changed();
    try {
        QCoro::Task<void> storing = self->store();
        co_await std::move(storing);
        // The model may be destroyed or its dialog closed during the await, so both are checked
        // before any member is touched.
        if (self && self->m_open) {
            self->m_saving = false;
            self->stored();
            emit self->changed();
            emit self->closeRequested();
        }
    } catch (const SubscriptionError &error) {
        if (self && self->m_open) {
            self->m_saving = false;
            self->m_errors = {billingErrorText(self->texts(), error.error())};
            emit self->changed();
        }
    }
}

QCoro::Task<> runBillingDialog(QPointer<QQuickItem> context, const QString &type, QObject *model,
                               Localizer &localizer)
{
    return runModuleDialog(std::move(context), QStringLiteral("Vantoro.Billing"), type, model, localizer,
                           QStringLiteral("Fatturazione"));
}
