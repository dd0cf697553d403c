// What the billing profile and issuer settings dialogs share: the field
// texts by name, the error lines, the saving flag, and the save step that
// writes only data without problems and keeps the dialog open with its
// edits on a refusal; and the showing of such a dialog with its saved
// record as the result.
#pragma once

#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BillingFormModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    // The field texts by name, as the dialog opened with them.
    Q_PROPERTY(QVariantMap fields READ fields CONSTANT)
    Q_PROPERTY(QStringList errors READ errors NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    BillingFormModel(ProviderContainer &container, Localizer &localizer, QVariantMap fields,
                     QObject *parent = nullptr);

    QVariantMap fields() const { return m_fields; }
    QStringList errors() const { return m_errors; }
    bool saving() const { return m_saving; }

    Q_INVOKABLE void setField(const QString &name, const QString &text);
    Q_INVOKABLE void save();
    // The dialog has closed: a save that ends later changes nothing.
    Q_INVOKABLE void dialogClosed() { m_open = false; }

signals:
    void changed();
    // Saved: the dialog is to close.
    void closeRequested();

protected:
    // The trimmed text of a field; none when empty.
    std::optional<QString> fieldValue(const char *name) const;
    const AppLocalizations &texts() const { return m_localizer.catalogue(); }
    // The error texts that stop the save (none: the record is written).
    virtual QStringList problems() const = 0;
    // Writes the record through the backend; fails with SubscriptionError.
    virtual QCoro::Task<void> store() = 0;
    // The record is stored: keep it as the dialog's result.
    virtual void stored() = 0;

    ProviderContainer &m_container;
    Localizer &m_localizer;

private:
    static QCoro::Task<> _save(QPointer<BillingFormModel> self);

    QVariantMap m_fields;
    QStringList m_errors;
    bool m_saving = false;
    bool m_open = true;
};

// Shows the dialog of the QML type over `context`'s window with `model` and
// completes with `result()` read when the model asked to close, none when the
// dialog was closed otherwise.
template <typename Result>
QCoro::Task<std::optional<Result>> showBillingForm(QPointer<QQuickItem> context, QString type,
                                                   BillingFormModel *model, Localizer &localizer,
                                                   std::function<std::optional<Result>()> result);

QCoro::Task<> runBillingDialog(QPointer<QQuickItem> context, const QString &type, QObject *model,
                               Localizer &localizer);

template <typename Result>
QCoro::Task<std::optional<Result>> showBillingForm(QPointer<QQuickItem> context, QString type,
                                                   BillingFormModel *model, Localizer &localizer,
                                                   std::function<std::optional<Result>()> result)
{
    const auto saved = std::make_shared<std::optional<Result>>();
    QObject::connect(model, &BillingFormModel::closeRequested, model, [saved, result] { *saved = result(); });
    QCoro::Task<> showing = runBillingDialog(context, type, model, localizer);
    co_await std::move(showing);
    co_return *saved;
}
