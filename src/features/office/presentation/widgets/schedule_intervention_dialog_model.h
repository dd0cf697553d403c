// Backs the scheduling dialog (ScheduleInterventionDialog.qml): the client,
// the date and time, the technician and the notes of a new intervention,
// and the plan action that schedules it through the office intervention
// repository. The client and technician lists are read once, when the
// calendar opens the dialog.
//
// Plan ignores presses while its write runs, so that one press (or a double
// click) schedules one intervention. A failing write leaves the dialog open
// and reaches the uncaught-error handling.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ScheduleInterventionDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the calendar")
    Q_PROPERTY(QStringList clientNames READ clientNames CONSTANT)
    Q_PROPERTY(int clientIndex READ clientIndex WRITE setClientIndex NOTIFY changed)
    // The chosen client asks for a QR code at each station.
    Q_PROPERTY(bool qrRequired READ qrRequired NOTIFY changed)
    Q_PROPERTY(QDateTime scheduledAt READ scheduledAt WRITE setScheduledAt NOTIFY changed)
    // commonUnassigned, then the active technicians' names.
    Q_PROPERTY(QStringList technicianOptions READ technicianOptions CONSTANT)
    Q_PROPERTY(int technicianIndex READ technicianIndex WRITE setTechnicianIndex NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // title, client, dateTime, technician, notes, qrRequired, cancel, plan.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // `clients` is not empty. The container and the localizer must outlive
    // the model.
    ScheduleInterventionDialogModel(ProviderContainer &container, Localizer &localizer, QList<Client> clients,
                                    QStringList activeTechnicians, QDateTime initialScheduledAt,
                                    QObject *parent = nullptr);

    QStringList clientNames() const;
    int clientIndex() const { return m_clientIndex; }
    void setClientIndex(int index);
    bool qrRequired() const;
    QDateTime scheduledAt() const { return m_scheduledAt; }
    void setScheduledAt(const QDateTime &value);
    QStringList technicianOptions() const;
    int technicianIndex() const { return m_technicianIndex; }
    void setTechnicianIndex(int index);
    bool busy() const { return m_busy; }
    QVariantMap texts() const { return m_texts; }
    // The chosen technician's name, none for unassigned.
    std::optional<QString> technician() const;

    // Schedules the intervention with the notes as typed (trimmed; none when
    // blank); finished() once it is written. Ignored while a plan runs.
    Q_INVOKABLE void plan(const QString &notes);

    // The dialog has closed.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void changed();
    // The intervention is written: the dialog closes.
    void finished();

private:
    ProviderContainer &m_container;
    QList<Client> m_clients;
    QStringList m_technicians;
    QString m_unassigned;
    int m_clientIndex = 0;
    QDateTime m_scheduledAt;
    int m_technicianIndex = 0;
    bool m_busy = false;
    QVariantMap m_texts;
};
