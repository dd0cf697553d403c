// Backs the technicians screen (TechniciansScreen): the company's technicians
// from techniciansProvider, the search query and its filter, the state of the
// list (loading, error, empty, no match, cards), the cards' texts, the card's
// active switch and the form dialog's view model.
//
// The switch writes through setActive at once and never shows a value of
// its own: the card shows the stored flag, and changes when the provider
// delivers the changed row.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/widgets/technician_form_view_model.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TechniciansViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    // The company's technicians (opaque rows); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *technicians READ technicians CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // "loading", "error", "empty", "noMatch" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // techniciansNoMatch with the query as typed.
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY listChanged)
    // One row per technician shown, keyed by id: id, fullName, codeText, phone, email,
    // hiredText ("" for a value that is not there), active, statusText.
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    TechniciansViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    // The technicians whose full name or technician code contains the query
    // (trimmed, any letter case), in their order; all for an empty query.
    static QList<Technician> filter(const QList<Technician> &technicians, const QString &query);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    ProviderProperty *technicians() const { return m_technicians; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString listState() const { return m_state; }
    QString noMatchText() const;
    KeyedListModel *cards() const { return m_cards; }

    // The card's switch: writes the flag at once, without confirmation.
    Q_INVOKABLE void setActive(qint64 id, bool active);
    // The form for the technician with that id, or for a new one (id 0 or a
    // technician no longer listed); owned by this view model until the
    // dialog disposes it.
    Q_INVOKABLE TechnicianFormViewModel *openForm(qint64 id);

signals:
    void textsChanged();
    void queryChanged();
    void listChanged();

private:
    QList<Technician> rows() const;
    // Works the state and the cards out again; announces the list only when
    // either changed (the cards are not made anew for an equal list).
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_technicians;
    QString m_query;
    QString m_state;
    KeyedListModel *m_cards =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("fullName"), QStringLiteral("codeText"),
                            QStringLiteral("phone"), QStringLiteral("email"), QStringLiteral("hiredText"),
                            QStringLiteral("active"), QStringLiteral("statusText")},
                           QStringLiteral("id"), this);
};
