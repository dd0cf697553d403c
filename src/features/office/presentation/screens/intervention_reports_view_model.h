// Backs the archive of approved reports (InterventionReportsScreen): the
// company's approved reports (allApprovedInterventionsProvider) grouped by
// client (clientsProvider), the clients by name in lower case, then the
// reports without a client on record; each group with its count, whether it
// is open, its own period and the rows of that period; the delete of a report
// (asked first by the screen); the company's name from its registry row; and
// the opening of a report's preview page.
//
// The groups' open state and periods live here, by group, for as long as
// the screen does.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class InterventionReportsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    // The approved reports; error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *approved READ approved CONSTANT)
    // The company's name; empty while it has no registry row here.
    Q_PROPERTY(QString companyName READ companyName NOTIFY companyNameChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // One row per group, keyed by key, in order: key, title, countText, expanded, fromText
    // and toText ("-" for an open side), fromDate and toDate (ISO, empty for
    // an open side), hasPeriod, rows ({id, dateText, technicianText}, newest
    // first), noneInPeriod.
    Q_PROPERTY(KeyedListModel *groups READ groups CONSTANT)
    // The days the period pickers offer: 1 January 2020 to today (ISO).
    Q_PROPERTY(QString firstPickDate READ firstPickDate CONSTANT)
    Q_PROPERTY(QString lastPickDate READ lastPickDate NOTIFY listChanged)

public:
    // The key of the group of reports without a client on record.
    static inline const QString kWithoutClientKey = QStringLiteral("withoutClient");

    // The container and the localizer must outlive the view model.
    InterventionReportsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    ProviderProperty *approved() const { return m_approved; }
    QString companyName() const;
    QString listState() const { return m_state; }
    KeyedListModel *groups() const { return m_groups; }
    QString firstPickDate() const { return QStringLiteral("2020-01-01"); }
    QString lastPickDate() const;

    Q_INVOKABLE void toggleExpanded(const QString &key);
    // Sets a group's period; an empty or invalid ISO day leaves that side
    // open. The two sides are not compared: a start after the end leaves no
    // report.
    Q_INVOKABLE void setPeriod(const QString &key, const QString &fromDate, const QString &toDate);
    Q_INVOKABLE void clearPeriod(const QString &key) { setPeriod(key, QString(), QString()); }
    // reportsDeleteBody with the report's client and date.
    Q_INVOKABLE QString deleteBody(qint64 reportId) const;
    // Reads the report's activities once and, if `row` is still shown then,
    // opens the report preview over `screen` with the report's client (its
    // copy on the report when the client is not on record) and the
    // company's name. A failed read shows in a snack bar.
    Q_INVOKABLE void viewReport(qint64 reportId, QQuickItem *row, QQuickItem *screen);
    // Deletes the report everywhere (the screen asked first); ignored while
    // the delete of that report runs.
    Q_INVOKABLE void deleteReport(qint64 reportId);

signals:
    void textsChanged();
    void companyNameChanged();
    void listChanged();

private:
    struct Period {
        std::optional<QDate> from;
        std::optional<QDate> to;
    };
    struct Group {
        QString key;
        QString title;
        QList<Intervention> reports;
    };

    QList<Group> currentGroups() const;
    // The report's client on record, or the copy of the client stored on
    // the report.
    Client clientOf(const Intervention &report) const;
    // The client's name the delete question gives.
    QString clientNameOf(const Intervention &report) const;
    QString rowDateText(const Intervention &report) const;
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_approved;
    ProviderProperty *m_clients;
    ProviderProperty *m_company;
    QHash<QString, Period> m_periods;
    QSet<QString> m_expanded;
    QSet<qint64> m_deleting;
    QString m_state;
    KeyedListModel *m_groups =
        new KeyedListModel({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("countText"),
                            QStringLiteral("expanded"), QStringLiteral("fromText"), QStringLiteral("toText"),
                            QStringLiteral("fromDate"), QStringLiteral("toDate"), QStringLiteral("hasPeriod"),
                            QStringLiteral("rows"), QStringLiteral("noneInPeriod")},
                           QStringLiteral("key"), this);
};
