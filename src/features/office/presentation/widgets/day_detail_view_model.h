// Backs the day dialog (DayDetailDialog.qml): the day's interventions from
// its local midnight to the next one, watched, as tiles in time order; the
// tiles' actions (the event dialog, delete after the dialog asked) and "new on
// this day", which opens the scheduling dialog at 09:00 of the day.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QDate>
#include <QObject>
#include <QQuickItem>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CalendarViewModel;


class DayDetailViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the calendar")
    // The day written out (weekday, day, month name, year).
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    // [{id, title, technician, notes, color}], by time; technician and notes
    // empty where the row has none.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // nothingPlanned, newOnThisDay, close, edit, delete, deleteTitle, whatsapp.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    DayDetailViewModel(ProviderContainer &container, Localizer &localizer, CalendarViewModel *calendar, QDate day,
                       QObject *parent = nullptr);

    QDate day() const { return m_day; }
    QString titleText() const { return m_title; }
    QVariantList tiles() const;
    bool loading() const { return m_range->loading() && !m_range->hasValue(); }
    QString errorText() const { return m_range->hasError() ? m_range->error() : QString(); }
    QVariantMap texts() const { return m_texts; }

    // scheduleDeleteBody with the intervention's client name.
    Q_INVOKABLE QString deleteBody(qint64 interventionId) const;
    // Deletes the intervention without waiting (the dialog asked first).
    Q_INVOKABLE void deleteIntervention(qint64 interventionId);
    // The WhatsApp reminder of one of the day's interventions, its composer
    // over `context`'s window.
    Q_INVOKABLE void sendWhatsAppReminder(QQuickItem *context, qint64 interventionId);
    // Opens the event dialog of one of the day's interventions.
    Q_INVOKABLE void openEvent(qint64 interventionId);
    // Opens the scheduling dialog at 09:00 of the day.
    Q_INVOKABLE void newOnThisDay();
    // The dialog has closed.
    Q_INVOKABLE void dispose() { deleteLater(); }

    // The opening of the dialog at the point t (0 to 1, clamped) of its
    // animation: the background's blur (Gaussian sigma), its dimming
    // (opacity of near-black), the panel's opacity, scale and tilt about the
    // horizontal axis (degrees).
    Q_INVOKABLE static qreal blurSigma(qreal t) { return 9 * easeOut(t); }
    Q_INVOKABLE static qreal dimOpacity(qreal t) { return 0.38 * easeOut(t); }
    Q_INVOKABLE static qreal panelOpacity(qreal t) { return easeOut(t); }
    Q_INVOKABLE static qreal panelScale(qreal t) { return 0.7 + 0.3 * easeOutBack(t); }
    Q_INVOKABLE static qreal panelTiltDegrees(qreal t);
    // The curves: a cubic ease-out (0, 0, 0.58, 1) and one that overshoots
    // before it settles (0.175, 0.885, 0.32, 1.275).
    static qreal easeOut(qreal t);
    static qreal easeOutBack(qreal t);

signals:
    void changed();

private:
    QList<Intervention> sorted() const;
    std::optional<Intervention> find(qint64 interventionId) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    QPointer<CalendarViewModel> m_calendar;
    QDate m_day;
    QString m_title;
    QVariantMap m_texts;
    ProviderProperty *m_range;
};
