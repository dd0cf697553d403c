// Backs the office dashboard (OfficeDashboardScreen), the shell's first
// section: today's date, the four figure cards (open tickets, reports waiting
// for approval, reports approved today, articles below their critical stock)
// that lead to their sections, and the list of the critical articles.
//
// A figure whose list failed shows "—" rather than 0, and a failed critical
// list never reports the stock as fine: nothing is known, so nothing is
// claimed. The failure goes to the log. The date heading moves on at local
// midnight, as the approved-today list does.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/label_enums.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ClockTimer;

class OfficeDashboardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // Whether any of the four lists has neither a value nor an error yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Today's date as AppDates.fullDate writes it.
    Q_PROPERTY(QString todayText READ todayText NOTIFY todayTextChanged)
    // The four cards in order: key ("openTickets", "pending",
    // "approvedToday", "criticalStock"), icon, accent, value, label,
    // caption, target (the OfficeScreenId a tap shows, as an int).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // The critical articles, the emptiest first: name, code, quantityText.
    Q_PROPERTY(QVariantList criticalItems READ criticalItems NOTIFY criticalItemsChanged)
    // The guided tour's anchor of the card grid.
    Q_PROPERTY(QString cardsAnchor READ cardsAnchor CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    OfficeDashboardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);
    ~OfficeDashboardViewModel() override;

    // The number of tickets with status open (not in progress, not closed).
    static int countOpenTickets(const QList<Ticket> &tickets);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool loading() const { return m_loading; }
    QString todayText() const { return m_today; }
    QVariantList cards() const { return m_cards; }
    QVariantList criticalItems() const { return m_critical; }
    QString cardsAnchor() const;

    // Shows a section in the shell (an OfficeScreenId as an int); a section
    // the shell does not show changes nothing.
    Q_INVOKABLE void goToTab(int sectionId);

signals:
    void textsChanged();
    // Each only when its value changed, so the views' lists are not made
    // anew for nothing.
    void loadingChanged();
    void todayTextChanged();
    void cardsChanged();
    void criticalItemsChanged();

private:
    void refresh();
    // Arms the timer for the next local midnight.
    void scheduleMidnight();
    void logFailure(const ProviderProperty *list, const char *name);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_tickets;
    ProviderProperty *m_pending;
    ProviderProperty *m_approvedToday;
    ProviderProperty *m_criticalStock;
    std::unique_ptr<ClockTimer> m_midnight;
    bool m_loading = true;
    QString m_today;
    QVariantList m_cards;
    QVariantList m_critical;
};
