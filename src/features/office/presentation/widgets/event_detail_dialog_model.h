// Backs the event dialog of one scheduled intervention
// (EventDetailDialog.qml): its working date-time, technician and notes from
// opening to closing, save (reschedule with the technician and the notes)
// and delete (asked first by the dialog).
//
// The technician choices: commonUnassigned, the active technicians, and the
// stored technician marked scheduleInactiveTechnician when it is not among
// them, so that a deactivated technician stays selected and selectable.
// Saving with commonUnassigned clears the stored technician. Save and delete
// ignore presses while a write runs; a failing write leaves the dialog open
// and reaches the uncaught-error handling.
#pragma once

#include "core/database/tables/database_tables.h"
#include "features/office/domain/repositories/office_intervention_repository.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QDateTime>
#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>



class EventDetailDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the calendar")
    Q_PROPERTY(qint64 interventionId READ interventionId CONSTANT)
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    // The client's address, empty without one.
    Q_PROPERTY(QString addressText READ addressText CONSTANT)
    Q_PROPERTY(QDateTime scheduledAt READ scheduledAt WRITE setScheduledAt NOTIFY changed)
    Q_PROPERTY(QStringList technicianOptions READ technicianOptions CONSTANT)
    Q_PROPERTY(int technicianIndex READ technicianIndex WRITE setTechnicianIndex NOTIFY changed)
    // The stored notes, empty without any.
    Q_PROPERTY(QString initialNotes READ initialNotes CONSTANT)
    Q_PROPERTY(QString approvalText READ approvalText CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // dateTime, technician, notes, delete, cancel, save, deleteTitle,
    // deleteBody, whatsappReminder.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // The container and the localizer must outlive the model.
    EventDetailDialogModel(ProviderContainer &container, Localizer &localizer, Intervention intervention,
                           QStringList activeTechnicians, QDateTime now, QObject *parent = nullptr);

    qint64 interventionId() const { return m_intervention.id; }
    QString titleText() const { return m_intervention.clientName; }
    QString addressText() const { return m_intervention.clientAddress.value_or(QString()); }
    QDateTime scheduledAt() const { return m_scheduledAt; }
    void setScheduledAt(const QDateTime &value);
    QStringList technicianOptions() const { return m_labels; }
    int technicianIndex() const { return m_technicianIndex; }
    void setTechnicianIndex(int index);
    QString initialNotes() const { return m_intervention.officeNotes.value_or(QString()); }
    QString approvalText() const { return m_approvalText; }
    bool busy() const { return m_busy; }
    QVariantMap texts() const { return m_texts; }

    // What save writes besides the time, for the notes as typed.
    InterventionRescheduleOptions saveOptions(const QString &notes) const;

    // Writes the working date-time, technician and notes; finished() once
    // written. Ignored while a write runs.
    Q_INVOKABLE void save(const QString &notes);
    // Deletes the intervention (the dialog has asked); finished() once done.
    Q_INVOKABLE void deleteIntervention();

    // The intervention as the reminder names it: at the working date-time,
    // saved or not (the stored row is not touched).
    Intervention reminderIntervention() const;
    // The WhatsApp reminder of the intervention at the working date-time,
    // its composer over `context`'s window.
    Q_INVOKABLE void sendWhatsAppReminder(QQuickItem *context);

    // The dialog has closed.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void changed();
    void finished();

private:
    void setBusy(bool busy);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    Intervention m_intervention;
    QDateTime m_scheduledAt;
    // The technician of each choice (none for unassigned), and its label.
    QList<std::optional<QString>> m_values;
    QStringList m_labels;
    int m_technicianIndex = 0;
    QString m_approvalText;
    bool m_busy = false;
    QVariantMap m_texts;
};
