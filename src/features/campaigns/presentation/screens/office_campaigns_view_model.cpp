/*
 * Turns the streams of campaign rows into translated cards for two tabs and starts the create,
 * delete and review steps. A change of the rows or of the language runs a tab's refresh, which
 * rebuilds the cards through the builder given for its kind and then emits listChanged, so the
 * list state is read from current cards. Creating and deleting run as detached coroutines: the
 * invokable returns at once, and an exception ends in UncaughtErrors.
 */
#include "features/campaigns/presentation/screens/office_campaigns_view_model.h"

#include "core/company_lists/company_list_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/providers/settled_value.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/screens/office_campaign_detail_view_models.h"
#include "features/campaigns/presentation/widgets/campaign_view_support.h"
#include "shared/widgets/month_grid.h"

#include <QVariantMap>

namespace {

// Works for both kinds because it touches just the id, name and approvalStatus they share. The
// keys must match the roles given to the tab's KeyedListModel, which tells rows apart by "id".
template <typename Campaign>
QVariantMap cardOf(const Campaign &campaign, const AppLocalizations &texts, const QString &subtitle)
{
    return {
        {QStringLiteral("id"), campaign.id},
        {QStringLiteral("title"), campaign.name},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("statusLabel"), approvalStatusLabel(texts, campaign.approvalStatus)},
        {QStringLiteral("statusColor"), month_grid::approvalStatusColor(campaign.approvalStatus)},
    };
}

// The variant must hold exactly the list type that opaque wrapped; for an unrelated type
// QVariant::value gives an empty list, and the tab would read as empty without an error.
QVariantList adulticideCards(const QVariant &rows, const AppLocalizations &texts)
{
    QVariantList cards;
    for (const AdulticideCampaign &campaign : rows.value<QList<AdulticideCampaign>>()) {
        // Only this kind has a length, so its subtitle ends with the kilometres after the client
        // and technician.
        const QString subtitle =
            campaign_view::clientAndTechnician(texts, campaign.clientName, campaign.assignedTechnician) +
            QStringLiteral(" · ") + campaign_view::kilometres(campaign.lengthMeters) + QStringLiteral(" km");
        cards.append(cardOf(campaign, texts, subtitle));
    }
    return cards;
}

QVariantList larvicideCards(const QVariant &rows, const AppLocalizations &texts)
{
    QVariantList cards;
    for (const LarvicideCampaign &campaign : rows.value<QList<LarvicideCampaign>>()) {
        cards.append(cardOf(campaign, texts,
                            campaign_view::clientAndTechnician(texts, campaign.clientName, campaign.assignedTechnician)));
    }
    return cards;
}

// Packs the whole typed list into one variant, which the card builders unpack with the same type.
// T must therefore stay the list type named in them.
template <typename T> QVariant opaque(const T &rows)
{
    return QVariant::fromValue(rows);
}

// Exactly one repository is set, and a null adulticide selects the other. The shared pointers are
// taken by value so that the coroutine's frame keeps the repository alive until the removal ends.
QCoro::Task<> removeCampaign(std::shared_ptr<AdulticideRepository> adulticide,
                             std::shared_ptr<LarvicideRepository> larvicide, qint64 id)
{
    if (adulticide) {
        co_await adulticide->remove(id);
    } else {
        co_await larvicide->remove(id);
    }
}

} // namespace

CampaignTabViewModel::CampaignTabViewModel(ProviderProperty *rows, Localizer &localizer, bool adulticide,
                                           Cards cards, QObject *parent)
    : QObject(parent), m_rows(rows), m_localizer(localizer), m_adulticide(adulticide), m_makeCards(std::move(cards))
{
    connect(m_rows, &ProviderProperty::changed, this, &CampaignTabViewModel::refresh);
    connect(&m_localizer, &Localizer::languageChanged, this, &CampaignTabViewModel::refresh);
    // Rows that arrived before the connections were made send no further signal, so the first fill
    // is done by hand.
    refresh();
}

QString CampaignTabViewModel::listState() const
{
    // The error is tested first and wins even if the property also holds a value.
    if (m_rows->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_rows->hasValue()) {
        return QStringLiteral("loading");
    }
    return m_cards->count() == 0 ? QStringLiteral("empty") : QStringLiteral("list");
}

QString CampaignTabViewModel::emptyText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return m_adulticide ? texts.campaignNoneAdulticide() : texts.campaignNoneLarvicide();
}

// The signal comes after setList because listState tells "empty" from "list" by the model's count.
// Without a value the old cards are dropped; a language change rebuilds them from the rows already
// held.
void CampaignTabViewModel::refresh()
{
    m_cards->setList(m_rows->hasValue() ? m_makeCards(m_rows->value(), m_localizer.catalogue())
                                        : QVariantList());
    emit listChanged();
}

OfficeCampaignsViewModel::OfficeCampaignsViewModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    const ProviderProperty::ErrorText errorText = campaign_view::streamErrorText(localizer);
    auto *adulticideRows = new ProviderProperty(container, allAdulticideCampaignsProvider, this,
                                                &opaque<QList<AdulticideCampaign>>, errorText);
    auto *larvicideRows = new ProviderProperty(container, allLarvicideCampaignsProvider, this,
                                               &opaque<QList<LarvicideCampaign>>, errorText);
    m_adulticideTab = new CampaignTabViewModel(adulticideRows, localizer, true, adulticideCards, this);
    m_larvicideTab = new CampaignTabViewModel(larvicideRows, localizer, false, larvicideCards, this);
    // The tabs listen for the language themselves, so this signal only has to renew tr.
    connect(&m_localizer, &Localizer::languageChanged, this, &OfficeCampaignsViewModel::textsChanged);
}

void OfficeCampaignsViewModel::openCreateDialog(bool adulticide)
{
    UncaughtErrors::runDetached(readListsAndOpen(this, &m_container, adulticide));
}

// Static, with a QPointer in place of this, because the view model may be destroyed while a list
// is awaited. After each co_await self is tested before any member is touched; the container is
// used again only once that test has passed, since it outlives the view model.
QCoro::Task<> OfficeCampaignsViewModel::readListsAndOpen(QPointer<OfficeCampaignsViewModel> self,
                                                         ProviderContainer *container, bool adulticide)
{
    const AsyncValue<QList<Client>> clients = co_await settledValue(*container, clientsProvider, QPointer<QObject>(self.data()));
    if (!self) {
        co_return;
    }
    // Rethrowing ends the coroutine before the technicians are asked for and hands the error to
    // runDetached.
    if (clients.hasError()) {
        std::rethrow_exception(clients.error());
    }
    const AsyncValue<QStringList> technicians =
        co_await settledValue(*container, activeTechnicianNamesProvider, QPointer<QObject>(self.data()));
    if (!self) {
        co_return;
    }
    if (technicians.hasError()) {
        std::rethrow_exception(technicians.error());
    }
    // A list that settled with neither error nor value becomes an empty one, so the dialog still
    // opens. The model is a child of this view model and lives no longer than it does.
    auto *dialog = new CampaignCreateDialogModel(*container, self->m_localizer, adulticide,
                                                 clients.valueOrNull() ? *clients.valueOrNull() : QList<Client>(),
                                                 technicians.valueOrNull() ? *technicians.valueOrNull()
                                                                           : QStringList(),
                                                 self);
    emit self->createDialogReady(dialog);
}

// The conditional reads just the repository of the chosen kind and passes null for the other, as
// removeCampaign expects.
void OfficeCampaignsViewModel::deleteCampaign(bool adulticide, qint64 id)
{
    UncaughtErrors::runDetached(
        removeCampaign(adulticide ? m_container.read(adulticideRepositoryProvider) : nullptr,
                       adulticide ? nullptr : m_container.read(larvicideRepositoryProvider), id));
}

OfficeAdulticideDetailViewModel *OfficeCampaignsViewModel::createAdulticideDetail(QObject *page, qint64 id)
{
    return new OfficeAdulticideDetailViewModel(m_container, m_localizer, id, page);
}

OfficeLarvicideDetailViewModel *OfficeCampaignsViewModel::createLarvicideDetail(QObject *page, qint64 id)
{
    return new OfficeLarvicideDetailViewModel(m_container, m_localizer, id, page);
}
