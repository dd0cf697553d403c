// Backs ClientProfileScreen, the client's own data as the office recorded
// it: the name, then the address, on-site contact and phone each only when
// set, and the company that serves the client. Read-only; the lines follow
// the language.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class ClientProfileViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the client portal")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    Q_PROPERTY(QString name READ name CONSTANT)
    // The address, clientProfileContact and clientProfilePhone, those set.
    Q_PROPERTY(QStringList detailLines READ detailLines NOTIFY changed)
    Q_PROPERTY(QString providerLine READ providerLine NOTIFY changed)

public:
    // The localizer must outlive the view model; the container is not read.
    ClientProfileViewModel(ProviderContainer &container, Localizer &localizer, Client client,
                           QString companyName, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString name() const { return m_client.name; }
    QStringList detailLines() const;
    QString providerLine() const;

signals:
    void changed();

private:
    Localizer &m_localizer;
    Client m_client;
    QString m_companyName;
};
