// The clients screen: list, search, cards, the QR switch and the card menu.
#include "features/office/presentation/screens/clients_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "features/office/presentation/widgets/whatsapp_composer.h"
#include "l10n/generated/app_localizations.h"
#include "shared/document_views/client_documents_dialog_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>

// The documents dialog's module: registered wherever the clients screen is
// linked.
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentViewsPlugin)

namespace {

// A text column that holds something.
bool present(const std::optional<QString> &value)
{
    // Null and empty count alike as absent. The text is not trimmed, so blanks alone count as
    // present.
    return value && !value->isEmpty();
}

const QString kSeparator = QStringLiteral(" · ");

} // namespace

ClientsViewModel::ClientsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    m_clients = new ProviderProperty(
        container, clientsProvider, this, [](const QList<Client> &rows) { return QVariant::fromValue(rows); },
        localizedErrorText(localizer));
    // Both the client list and the language feed refresh, because the cards carry finished,
    // translated lines and not just raw columns.
    connect(m_clients, &ProviderProperty::changed, this, &ClientsViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    // Sets the first state without waiting for a change signal; m_clients must exist by then,
    // since refresh reads it.
    refresh();
}

QList<Client> ClientsViewModel::filter(const QList<Client> &clients, const QString &query)
{
    // Blanks around the query are ignored, and a query of blanks alone returns the whole list in
    // its order.
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty()) {
        return clients;
    }
    QList<Client> matching;
    for (const Client &client : clients) {
        // Each field is tested alone against the whole query: "rossi" finds a client Rossi in
        // Torino, but "rossi torino" does not, unless one field contains that very text. Address,
        // phone and contact are not searched.
        if (client.name.toLower().contains(needle) ||
            client.city.value_or(QString()).toLower().contains(needle) ||
            client.province.value_or(QString()).toLower().contains(needle)) {
            matching.append(client);
        }
    }
    return matching;
}

QString ClientsViewModel::addressLine(const Client &client)
{
    QStringList parts;
    if (present(client.address)) {
        parts.append(*client.address);
    }
    // City and province are joined by a space first, so that they form one part of the line: "Via
    // Roma 1", "Torino" and "TO" give "Via Roma 1 · Torino TO". Absent parts leave no stray
    // separator, and a client with none gets an empty line.
    QStringList place;
    for (const std::optional<QString> &part : {client.city, client.province}) {
        if (present(part)) {
            place.append(*part);
        }
    }
    if (!place.isEmpty()) {
        parts.append(place.join(QLatin1Char(' ')));
    }
    return parts.join(kSeparator);
}

QString ClientsViewModel::contactLine(const AppLocalizations &texts, const Client &client)
{
    if (!present(client.contactName) && !present(client.contactPhone)) {
        return {};
    }
    // A phone without a name still gets a line, with "-" in the place of the name.
    QString line =
        texts.interventionContact(present(client.contactName) ? *client.contactName : QStringLiteral("-"));
    if (present(client.contactPhone)) {
        line += kSeparator + *client.contactPhone;
    }
    return line;
}

QString ClientsViewModel::gpsLine(const AppLocalizations &texts, const Client &client)
{
    // Tests whether the coordinates are there, not their value, so 0 is a valid latitude or
    // longitude. One coordinate alone gives no line.
    if (!client.latitude || !client.longitude) {
        return {};
    }
    // QString::number writes a decimal point in every language, so the comma can only be the one
    // between the two numbers. Five decimals are kept: 45.0703123 becomes 45.07031.
    return texts.clientsGps(QString::number(*client.latitude, 'f', 5) + QStringLiteral(", ") +
                            QString::number(*client.longitude, 'f', 5));
}

QString ClientsViewModel::footerLine(const AppLocalizations &texts, const Client &client)
{
    // This is the client's own phone; the contact's phone does not stand in for it when it is
    // absent.
    return texts.clientsWhatsappNotice(static_cast<int>(client.noticeHours)) + kSeparator +
           (present(client.phone) ? *client.phone : texts.clientsNoNumber());
}

void ClientsViewModel::setQuery(const QString &query)
{
    if (query != m_query) {
        // Stored before the signal, so a handler that reads the query gets the new text. It is
        // kept as typed, and only filter trims it.
        m_query = query;
        emit queryChanged();
        refresh();
    }
}

QList<Client> ClientsViewModel::rows() const
{
    return m_clients->value().value<QList<Client>>();
}

std::optional<Client> ClientsViewModel::find(qint64 id) const
{
    // Searches every loaded client, not just those the query shows, and returns a copy. An id that
    // has left the list gives none, which the callers must handle.
    for (const Client &client : rows()) {
        if (client.id == id) {
            return client;
        }
    }
    return std::nullopt;
}

QString ClientsViewModel::noMatchText() const
{
    return m_localizer.catalogue().clientsNoMatch(m_query);
}

QVariantList ClientsViewModel::menuEntries() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const QString navy = QStringLiteral("#102347");
    const auto entry = [](const QString &action, const QString &label, const QString &icon,
                          const QString &color, bool separatorBefore) {
        return QVariantMap{{QStringLiteral("action"), action},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("color"), color},
                           {QStringLiteral("separatorBefore"), separatorBefore}};
    };
    // The action names are a contract with runAction, which compares the same strings, so rename
    // them in both places. "delete" has no branch there: deleteBody and deleteClient serve it.
    return {
        entry(QStringLiteral("contractStations"), texts.clientsContractStations(), QStringLiteral("pin_drop"),
              navy, false),
        entry(QStringLiteral("personalDocuments"), texts.clientsPersonalDocuments(),
              QStringLiteral("folder_shared"), navy, false),
        entry(QStringLiteral("whatsapp"), texts.clientsWhatsapp(), QStringLiteral("chat"), navy, false),
        entry(QStringLiteral("edit"), texts.commonEdit(), QStringLiteral("edit"), navy, false),
        entry(QStringLiteral("delete"), texts.commonDelete(), QStringLiteral("delete"),
              QStringLiteral("#FF6B35"), true),
    };
}

void ClientsViewModel::refresh()
{
    // An error is tested first and so hides the list even if an earlier value is still held. The
    // state stays empty only when there are rows to judge, and is settled further down.
    QString state;
    if (m_clients->hasError()) {
        state = QStringLiteral("error");
    } else if (!m_clients->hasValue()) {
        state = QStringLiteral("loading");
    }
    const QList<Client> all = state.isEmpty() ? rows() : QList<Client>();
    const QList<Client> shown = filter(all, m_query);
    if (state.isEmpty()) {
        // "empty" means there are no clients at all, "noMatch" that there are some but the query
        // hides them all.
        state = all.isEmpty()     ? QStringLiteral("empty")
                : shown.isEmpty() ? QStringLiteral("noMatch")
                                  : QStringLiteral("list");
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    QList<QVariantMap> cards;
    cards.reserve(shown.size());
    for (const Client &client : shown) {
        cards.append(QVariantMap{
            {QStringLiteral("id"), client.id},
            {QStringLiteral("name"), client.name},
            {QStringLiteral("addressLine"), addressLine(client)},
            {QStringLiteral("contactLine"), contactLine(texts, client)},
            {QStringLiteral("gpsLine"), gpsLine(texts, client)},
            {QStringLiteral("qrRequired"), client.qrCodeRequired},
            {QStringLiteral("footerLine"), footerLine(texts, client)},
        });
    }
    // Called on its own line because inside the condition below the || would skip it whenever the
    // state differs, leaving the old cards in place.
    const bool cardsChanged = m_cards->setRows(cards);
    if (state != m_state || cardsChanged) {
        m_state = state;
        emit listChanged();
    }
}

void ClientsViewModel::setQrRequired(qint64 id, bool required)
{
    const std::optional<Client> client = find(id);
    if (!client) {
        return;
    }
    // The request is filled from the client as last loaded, and only the QR switch takes a new
    // value. The card is not touched here: it follows when the watched list changes.
    ClientRepository::UpdateRequest request;
    request.id = client->id;
    request.name = client->name;
    request.address = client->address;
    request.city = client->city;
    request.province = client->province;
    request.latitude = client->latitude;
    request.longitude = client->longitude;
    request.phone = client->phone;
    request.contactName = client->contactName;
    request.contactPhone = client->contactPhone;
    request.notes = client->notes;
    request.noticeHours = client->noticeHours;
    request.qrCodeRequired = required;
    UncaughtErrors::runDetached(m_container.read(clientRepositoryProvider)->update(std::move(request)));
}

void ClientsViewModel::runAction(QQuickItem *context, qint64 id, const QString &action)
{
    // find returns a copy, so moving it into a dialog leaves the loaded list intact. An unknown id
    // or action does nothing.
    std::optional<Client> client = find(id);
    if (!client) {
        return;
    }
    if (action == QLatin1String("contractStations")) {
        UncaughtErrors::runDetached(
            showContractStationsDialog(context, m_container, m_localizer, std::move(*client)));
    } else if (action == QLatin1String("personalDocuments")) {
        UncaughtErrors::runDetached(
            showClientDocumentsDialog(context, m_container, m_localizer, std::move(*client)));
    } else if (action == QLatin1String("whatsapp")) {
        UncaughtErrors::runDetached(
            showWhatsAppComposer(context, m_container, m_localizer, std::move(*client)));
    } else if (action == QLatin1String("edit")) {
        UncaughtErrors::runDetached(
            showClientFormDialog(context, m_container, m_localizer, std::move(*client)));
    }
}

QString ClientsViewModel::deleteBody(qint64 id) const
{
    const std::optional<Client> client = find(id);
    // A client no longer in the list gives a text with an empty name instead of failing.
    return m_localizer.catalogue().clientsDeleteBody(client ? client->name : QString());
}

void ClientsViewModel::deleteClient(qint64 id)
{
    // Unlike the other actions, this passes the id on without looking it up in the list. The card
    // goes when refresh runs on a list without the client.
    UncaughtErrors::runDetached(m_container.read(clientRepositoryProvider)->remove(id));
}

void ClientsViewModel::openNewClient(QQuickItem *context)
{
    // The same form serves editing in runAction; leaving out the client opens it for a new one.
    UncaughtErrors::runDetached(showClientFormDialog(context, m_container, m_localizer));
}

void ClientsViewModel::openImport(QQuickItem *context)
{
    // Nothing is read back from the wizard, so imported clients reach the cards only through the
    // watched list.
    UncaughtErrors::runDetached(showClientImportWizard(context, m_container, m_localizer));
}
