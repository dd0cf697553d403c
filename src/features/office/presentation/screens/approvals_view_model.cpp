// The approvals screen: the pending list, its cards and the two decisions.
#include "features/office/presentation/screens/approvals_view_model.h"

#include "core/interventions/intervention_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/master_data_dates.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/dialog_write.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QPointer>

// refresh() reads m_pending, so that property is created before anything can call it; m_cards
// already exists by then through its member initializer.
ApprovalsViewModel::ApprovalsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // The rows are packed into a QVariant here, and rows() unpacks them as the same list type; the
    // two types must be changed together.
    m_pending = new ProviderProperty(
        container, pendingApprovalsProvider, this,
        [](const QList<Intervention> &rows) { return QVariant::fromValue(rows); },
        schedule_texts::errorText(localizer));
    connect(m_pending, &ProviderProperty::changed, this, &ApprovalsViewModel::refresh);
    // Bindings on tr follow textsChanged, but the cards hold finished strings, so they are rebuilt
    // in the new language as well.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // Gives listState its first value, since m_state is an empty string until now and none of the
    // states QML expects.
    refresh();
}

ApprovalsViewModel::ActivityCount
ApprovalsViewModel::countActivities(const QList<InterventionActivity> &activities,
                                    const std::optional<QList<InterventionCustomActivity>> &customActivities)
{
    // Three standard rows with two completed and one open custom row give done 2 and total 4. A
    // missing custom list is read as an empty one and adds nothing to either number.
    ActivityCount count;
    for (const InterventionActivity &activity : activities) {
        ++count.total;
        count.done += activity.completed ? 1 : 0;
    }
    for (const InterventionCustomActivity &activity : customActivities.value_or(QList<InterventionCustomActivity>())) {
        ++count.total;
        count.done += activity.completed ? 1 : 0;
    }
    return count;
}

QList<Intervention> ApprovalsViewModel::rows() const
{
    // Without a value there is no list to unpack, so callers get an empty one and need no test of
    // their own.
    return m_pending->hasValue() ? m_pending->value().value<QList<Intervention>>() : QList<Intervention>();
}

// Works in two passes: the first starts following newly listed reports, the second drops those
// that have left. refresh() hands in an empty list while loading or after an error, which drops
// them all.
void ApprovalsViewModel::followActivities(const QList<Intervention> &rows)
{
    QSet<qint64> listed;
    for (const Intervention &row : rows) {
        listed.insert(row.id);
        // An id already followed keeps its properties. Since their changed signal leads back here
        // through refresh(), making new ones each time would lose the values that have just
        // arrived.
        if (m_activities.contains(row.id)) {
            continue;
        }
        CardActivities followed;
        followed.standard = new ProviderProperty(
            m_container, interventionActivitiesProvider(row.id), this,
            [](const QList<InterventionActivity> &list) { return QVariant::fromValue(list); });
        followed.custom = new ProviderProperty(
            m_container, interventionCustomActivitiesProvider(row.id), this,
            [](const QList<InterventionCustomActivity> &list) { return QVariant::fromValue(list); });
        connect(followed.standard, &ProviderProperty::changed, this, &ApprovalsViewModel::refresh);
        connect(followed.custom, &ProviderProperty::changed, this, &ApprovalsViewModel::refresh);
        m_activities.insert(row.id, followed);
    }
    // There is no step in the loop header, because erase() already returns the next iterator and a
    // second step would skip an entry.
    for (auto it = m_activities.begin(); it != m_activities.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        // This may run inside one of their own signals: they go once it
        // has returned.
        for (ProviderProperty *property : {it->standard, it->custom}) {
            // Disconnecting at once keeps a dropped property from calling refresh() in the time
            // before its deferred deletion.
            property->disconnect(this);
            property->deleteLater();
        }
        it = m_activities.erase(it);
    }
}

QString ApprovalsViewModel::activitiesText(qint64 id) const
{
    // An unknown id gives a default entry with null pointers. Both pointers are set together, so
    // testing standard also covers custom.
    const CardActivities followed = m_activities.value(id);
    if (!followed.standard || !followed.standard->hasValue() || followed.standard->hasError()) {
        return QString();
    }
    std::optional<QList<InterventionCustomActivity>> custom;
    // The custom rows do not hold the text back. Until they have a value only the standard rows
    // are counted, and their changed signal runs refresh() again when they arrive.
    if (followed.custom->hasValue()) {
        custom = followed.custom->value().value<QList<InterventionCustomActivity>>();
    }
    const ActivityCount count =
        countActivities(followed.standard->value().value<QList<InterventionActivity>>(), custom);
    return m_localizer.catalogue().approvalsActivitiesDone(count.done, count.total);
}

// Rebuilds the state and all cards from the current values, so every signal can lead here without
// saying what changed. The order matters: state, followed activities, cards, then the
// notification.
void ApprovalsViewModel::refresh()
{
    QString state;
    // The error is tested first, so a failed provider shows no cards even if it still holds an
    // earlier value.
    if (m_pending->hasError()) {
        state = QStringLiteral("error");
    } else if (!m_pending->hasValue()) {
        state = QStringLiteral("loading");
    }
    const QList<Intervention> pending = state.isEmpty() ? rows() : QList<Intervention>();
    if (state.isEmpty()) {
        state = pending.isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    }
    // Must come before the cards are built, because activitiesText() reads the entries this call
    // adds.
    followActivities(pending);
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    QList<QVariantMap> cards;
    for (const Intervention &row : pending) {
        QString completed = texts.approvalsCompletedOn(
            row.completedAt ? dates.dateTime(row.completedAt->toLocalTime()) : QStringLiteral("-"));
        if (row.assignedTechnician) {
            completed += QStringLiteral(" · ") + *row.assignedTechnician;
        }
        const QString notes = row.technicianNotes.value_or(QString());
        cards.append(QVariantMap{
            {QStringLiteral("id"), row.id},
            {QStringLiteral("clientName"), row.clientName},
            {QStringLiteral("completedText"), completed},
            // A request is shown whenever one was stored, also an empty one.
            {QStringLiteral("hasChangeRequest"), row.rejectionNote.has_value()},
            {QStringLiteral("changeRequestText"),
             row.rejectionNote ? texts.approvalsPreviousChanges(*row.rejectionNote) : QString()},
            {QStringLiteral("technicianNotesText"), notes.isEmpty() ? QString() : texts.approvalsTechnicianNotes(notes)},
            {QStringLiteral("activitiesText"), activitiesText(row.id)},
            {QStringLiteral("busy"), m_busy.contains(row.id)},
        });
    }
    // Stored before the test below: inside the || it would be skipped whenever the state had
    // changed, and the model would keep its old rows.
    const bool cardsChanged = m_cards->setRows(cards);
    if (state != m_state || cardsChanged) {
        m_state = state;
        emit listChanged();
    }
}

void ApprovalsViewModel::decide(qint64 id, QCoro::Task<void> write)
{
    // The callback keeps m_busy in step with the write, and the refresh() after each change
    // carries the flag to the card's busy field.
    runDialogWrite(this, std::move(write), [this, id](bool busy) {
        if (busy) {
            m_busy.insert(id);
        } else {
            m_busy.remove(id);
        }
        refresh();
    });
}

void ApprovalsViewModel::requestChanges(qint64 id, const QString &note)
{
    // Tested before the repository is called, because a QCoro::Task starts running when its
    // function is called, not when it is awaited. Both decisions share m_busy, so a running
    // approval also blocks a change request, and the reverse.
    if (m_busy.contains(id)) {
        return;
    }
    const QString trimmed = note.trimmed();
    // A note of three spaces trims to nothing and becomes the default text. That text is passed on
    // as a plain string, so a later language change does not translate it.
    const QString stored = trimmed.isEmpty() ? m_localizer.catalogue().approvalsDefaultNote() : trimmed;
    decide(id, m_container.read(officeInterventionRepositoryProvider)->requestChanges(id, stored));
}

void ApprovalsViewModel::approve(qint64 id)
{
    // The same guard as in requestChanges(), again ahead of the call that starts the write.
    if (m_busy.contains(id)) {
        return;
    }
    decide(id, m_container.read(officeInterventionRepositoryProvider)->approve(id));
}

void ApprovalsViewModel::preview(qint64 id, QQuickItem *context)
{
    // Looks the report up again by id, because the dialog takes the whole Intervention and a card
    // holds only its display fields.
    for (const Intervention &row : rows()) {
        if (row.id == id) {
            UncaughtErrors::runDetached(showReportPreviewDialog(context, m_container, m_localizer, row));
            return;
        }
    }
}
