// Backs the approvals screen (ApprovalsScreen): the reports waiting for the
// office's decision (pendingApprovalsProvider), each as a card with its
// completion line, the earlier change request, the technician's notes and
// the activities done (the intervention's standard and custom activity rows,
// followed while the card is listed), and the two decisions.
//
// A decision ignores a second press on the same card while the first runs,
// so one press writes, pushes and builds the report document once.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

#include <QCoro/QCoroTask>

#include <optional>

class ApprovalsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // The pending reports; error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *pending READ pending CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // One row per pending report, keyed by id, in the list's order: id, clientName,
    // completedText, changeRequestText (empty without a request),
    // hasChangeRequest, technicianNotesText (empty without notes),
    // activitiesText (empty while the activities load or when they failed),
    // busy (a decision on it is running).
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ApprovalsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    // Done and total over the standard and the custom activity rows; the
    // custom rows count as none while they have no value.
    struct ActivityCount {
        int done = 0;
        int total = 0;
        bool operator==(const ActivityCount &) const = default;
    };
    static ActivityCount countActivities(const QList<InterventionActivity> &activities,
                                         const std::optional<QList<InterventionCustomActivity>> &customActivities);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ProviderProperty *pending() const { return m_pending; }
    QString listState() const { return m_state; }
    KeyedListModel *cards() const { return m_cards; }

    // The change request: the note trimmed, approvalsDefaultNote (in the
    // current language) when that leaves nothing. Ignored while a decision
    // on that report runs.
    Q_INVOKABLE void requestChanges(qint64 id, const QString &note);
    // Approves the report; ignored while a decision on it runs.
    Q_INVOKABLE void approve(qint64 id);
    // Opens the report preview of a listed report over the window of
    // `context` (an item of the screen); a report no longer listed opens
    // nothing.
    Q_INVOKABLE void preview(qint64 id, QQuickItem *context);

signals:
    void textsChanged();
    void listChanged();

private:
    struct CardActivities {
        ProviderProperty *standard = nullptr;
        ProviderProperty *custom = nullptr;
    };

    QList<Intervention> rows() const;
    // Follows the activities of the listed reports (and no others).
    void followActivities(const QList<Intervention> &rows);
    QString activitiesText(qint64 id) const;
    void refresh();
    // Runs one decision, marking the card busy until it ends.
    void decide(qint64 id, QCoro::Task<void> write);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_pending;
    QHash<qint64, CardActivities> m_activities;
    QSet<qint64> m_busy;
    QString m_state;
    KeyedListModel *m_cards = new KeyedListModel(
        {QStringLiteral("id"), QStringLiteral("clientName"), QStringLiteral("completedText"),
         QStringLiteral("hasChangeRequest"), QStringLiteral("changeRequestText"),
         QStringLiteral("technicianNotesText"), QStringLiteral("activitiesText"), QStringLiteral("busy")},
        QStringLiteral("id"), this);
};
