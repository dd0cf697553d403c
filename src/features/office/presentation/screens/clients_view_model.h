// Backs the clients screen (ClientsScreen): the company's clients from
// clientsProvider, the search text and its filter (name, city or province),
// the state of the list (loading, error, empty, no match, cards), the cards'
// lines, the QR switch, the card's actions menu and the dialogs it reaches
// (contract stations, WhatsApp composer, client form, deletion after the
// screen's confirmation), the import wizard and the form for a new client.
//
// The switch writes through ClientRepository::update at once with every
// current field of the client and no login, so the stored portal e-mail and
// password hash stay; the card shows the stored flag until the list delivers
// the changed row.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QList>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;

class ClientsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // The company's clients (opaque rows); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *clients READ clients CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // "loading", "error", "empty", "noMatch" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    // clientsNoMatch with the search text as typed.
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY listChanged)
    // One row per client shown, keyed by id: id, name, addressLine,
    // contactLine, gpsLine ("" for a line that is not shown), qrRequired,
    // footerLine.
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)
    // The entries of a card's menu, in order: action, label, icon, color,
    // separatorBefore.
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the view model.
    ClientsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    // The clients whose name, city or province (lower case) contains the
    // search text (trimmed, lower case), in their order; all for an empty one.
    static QList<Client> filter(const QList<Client> &clients, const QString &query);
    // The card's lines; empty where the card shows none.
    static QString addressLine(const Client &client);
    static QString contactLine(const AppLocalizations &texts, const Client &client);
    static QString gpsLine(const AppLocalizations &texts, const Client &client);
    static QString footerLine(const AppLocalizations &texts, const Client &client);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ProviderProperty *clients() const { return m_clients; }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString listState() const { return m_state; }
    QString noMatchText() const;
    KeyedListModel *cards() const { return m_cards; }
    QVariantList menuEntries() const;

    // The card's QR switch: writes the new flag at once.
    Q_INVOKABLE void setQrRequired(qint64 id, bool required);
    // A menu entry of the card of the client with that id ("contractStations",
    // "personalDocuments", "whatsapp" or "edit"): opens its dialog over `context`'s window.
    Q_INVOKABLE void runAction(QQuickItem *context, qint64 id, const QString &action);
    // clientsDeleteBody with the client's name.
    Q_INVOKABLE QString deleteBody(qint64 id) const;
    // Deletes the client (the screen asked first).
    Q_INVOKABLE void deleteClient(qint64 id);
    // The floating button: the form for a new client.
    Q_INVOKABLE void openNewClient(QQuickItem *context);
    // The app bar's action: the import wizard.
    Q_INVOKABLE void openImport(QQuickItem *context);

signals:
    void textsChanged();
    void queryChanged();
    void listChanged();

private:
    QList<Client> rows() const;
    std::optional<Client> find(qint64 id) const;
    // Works the state and the cards out again; announces the list only when
    // either changed.
    void refresh();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_clients;
    QString m_query;
    QString m_state;
    KeyedListModel *m_cards =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("addressLine"),
                            QStringLiteral("contactLine"), QStringLiteral("gpsLine"),
                            QStringLiteral("qrRequired"), QStringLiteral("footerLine")},
                           QStringLiteral("id"), this);
};
