// Backs the issuer settings card of the operator settings
// (BillingSettingsCard): the stored issuer data read once for the card's
// life, the next invoice number, the problems that would stop an invoice,
// and the editing in the settings dialog.
#pragma once

#include "core/billing/billing_settings.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class BillingSettingsCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")

    // "loading", "failed" or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The legal name and the VAT number.
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString nextNumberText READ nextNumberText NOTIFY changed)
    Q_PROPERTY(QStringList problems READ problems NOTIFY changed)

public:
    BillingSettingsCardModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    QString state() const;
    QString summaryText() const;
    QString nextNumberText() const;
    QStringList problems() const;
    const std::optional<BillingSettings> &settings() const { return m_settings; }

    Q_INVOKABLE void edit(QQuickItem *view);

signals:
    void changed();

private:
    static QCoro::Task<> _read(QPointer<BillingSettingsCardModel> self);
    static QCoro::Task<> _edit(QPointer<BillingSettingsCardModel> self, QPointer<QQuickItem> view);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    bool m_loading = true;
    std::optional<BillingSettings> m_settings;
};
