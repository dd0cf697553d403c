/*
 * Drives the office pages on which a campaign is approved or sent back with a note. The base class
 * holds the page state and the fields both kinds share; each derived class listens to its own
 * providers, reduces them in refresh() and hands the result to publish(), which sets the state and
 * emits `changed`. Approve and request changes go the other way: the base calls the derived write
 * method, which starts a detached repository coroutine. These actions do not touch the page state
 * themselves; it changes when a provider reports.
 */
#include "features/campaigns/presentation/screens/office_campaign_detail_view_models.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/widgets/campaign_view_support.h"
#include "shared/widgets/month_grid.h"

namespace {

// For a campaign, T is an optional: a loaded but missing row becomes a valid variant holding an
// empty optional, which keeps "no such campaign" apart from "not loaded yet".
template <typename T> QVariant opaque(const T &value)
{
    return QVariant::fromValue(value);
}

// Copies the fields both campaign kinds have under the same names, so the base class can show and
// judge a campaign without knowing its type.
template <typename Campaign> CampaignReviewViewModel::Common commonOf(const Campaign &campaign)
{
    return {campaign.name, campaign.clientName, campaign.assignedTechnician, campaign.approvalStatus,
            campaign.rejectionNote};
}

// Free coroutines: they keep the repository alive until the write ends.
template <typename Repository> QCoro::Task<> approveWith(std::shared_ptr<Repository> repository, qint64 id)
{
    co_await repository->approve(id);
}

// Repository and note are taken by value, so they live in the coroutine frame. References could
// dangle once the write suspends and the caller has returned.
template <typename Repository>
QCoro::Task<> requestChangesWith(std::shared_ptr<Repository> repository, qint64 id, QString note)
{
    co_await repository->requestChanges(id, note);
}

} // namespace

CampaignReviewViewModel::CampaignReviewViewModel(ProviderContainer &container, Localizer &localizer,
                                                 qint64 campaignId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_campaignId(campaignId)
{
    // Titles, labels and notes are composed from the catalogue on each read, so a language change
    // needs no new data, just the signal. The first state comes from the derived constructor's
    // refresh().
    connect(&m_localizer, &Localizer::languageChanged, this, &CampaignReviewViewModel::changed);
}

QString CampaignReviewViewModel::subtitle() const
{
    return m_common ? campaign_view::clientAndTechnician(m_localizer.catalogue(), m_common->clientName,
                                                         m_common->technician)
                    : QString();
}

QString CampaignReviewViewModel::statusLabel() const
{
    return m_common ? approvalStatusLabel(m_localizer.catalogue(), m_common->status) : QString();
}

QColor CampaignReviewViewModel::statusColor() const
{
    // Without a campaign the colour is that of notSubmitted, so the binding gets a valid colour
    // while loading or after a failure.
    return month_grid::approvalStatusColor(m_common ? m_common->status : ReportApprovalStatus::notSubmitted);
}

bool CampaignReviewViewModel::pending() const
{
    return m_common && m_common->status == ReportApprovalStatus::pendingApproval;
}

QString CampaignReviewViewModel::noteText() const
{
    // Both dereferences rely on hasNote() being true only when a campaign is published and carries
    // a note.
    return hasNote() ? m_localizer.catalogue().commonChangesRequested(*m_common->note) : QString();
}

void CampaignReviewViewModel::approve()
{
    UncaughtErrors::runDetached(writeApprove(m_campaignId));
}

void CampaignReviewViewModel::requestChanges(const QString &typed)
{
    // A note of blanks counts as no note: "  " sends the default note of the campaign kind, in the
    // language in use at that moment, while " redo " sends "redo".
    const QString trimmed = typed.trimmed();
    UncaughtErrors::runDetached(writeRequestChanges(m_campaignId, trimmed.isEmpty() ? defaultNote() : trimmed));
}

// Derives the page state from the property that decides it. The error is tested first, then the
// absence of a value; only a loaded property with no `common` means "notFound". Callers must
// therefore pass an empty `common` for a loaded property only when the row is really missing.
void CampaignReviewViewModel::publish(const ProviderProperty *campaign, std::optional<Common> common)
{
    if (campaign->hasError()) {
        m_state = QStringLiteral("error");
    } else if (!campaign->hasValue()) {
        m_state = QStringLiteral("loading");
    } else {
        m_state = common ? QStringLiteral("shown") : QStringLiteral("notFound");
    }
    // The fields are all stored before the signal, since bindings call the getters while it is
    // being emitted.
    m_errorText = campaign->error();
    m_common = std::move(common);
    emit changed();
}

// ---- adulticide ----

OfficeAdulticideDetailViewModel::OfficeAdulticideDetailViewModel(ProviderContainer &container, Localizer &localizer,
                                                                 qint64 campaignId, QObject *parent)
    : CampaignReviewViewModel(container, localizer, campaignId, parent),
      m_campaign(new ProviderProperty(container, adulticideCampaignProvider(campaignId), this,
                                      &opaque<std::optional<AdulticideCampaign>>,
                                      campaign_view::streamErrorText(localizer))),
      m_route(new KmlRouteFollower(this))
{
    // The planned route has its own signal, so a route that becomes ready later updates the map
    // without publishing the page again.
    connect(m_route, &KmlRouteFollower::changed, this, &OfficeAdulticideDetailViewModel::kmlPointsChanged);
    connect(m_campaign, &ProviderProperty::changed, this, &OfficeAdulticideDetailViewModel::refresh);
    // Covers a value that was already there before the connection was made; otherwise the page
    // would wait for the next change.
    refresh();
}

void OfficeAdulticideDetailViewModel::refresh()
{
    // Row, route and path are set before publish(), whose `changed` makes the page read them. When
    // the row is missing, the follower is given no track and the path is emptied, so nothing of an
    // earlier row stays on the map.
    m_row = m_campaign->hasValue() ? m_campaign->value().value<std::optional<AdulticideCampaign>>() : std::nullopt;
    m_route->follow(m_row ? m_row->kmlTrackBase : std::nullopt);
    m_path = m_row ? campaign_view::technicianPath(m_row->id, m_row->technicianPathJson) : QVariantList();
    publish(m_campaign, m_row ? std::optional(commonOf(*m_row)) : std::nullopt);
}

QString OfficeAdulticideDetailViewModel::titleText() const
{
    return m_localizer.catalogue().campaignAdulticideTitle();
}

QString OfficeAdulticideDetailViewModel::defaultNote() const
{
    return m_localizer.catalogue().campaignDefaultNoteRoute();
}

QString OfficeAdulticideDetailViewModel::distanceText() const
{
    return m_row ? campaign_view::kilometres(m_row->lengthMeters) + QStringLiteral(" km") : QString();
}

QString OfficeAdulticideDetailViewModel::speedText() const
{
    return m_row ? campaign_view::averageSpeed(m_localizer.catalogue(), m_row->startedAt, m_row->completedAt,
                                               m_row->lengthMeters)
                 : QString();
}

QString OfficeAdulticideDetailViewModel::trackingStatusText() const
{
    return m_row ? trackingStatusLabel(m_localizer.catalogue(), m_row->trackingStatus) : QString();
}

// Not a coroutine itself: the repository is read here at once, and the returned task holds its own
// reference. The write therefore does not use this view model after a suspension and can outlast
// the page.
QCoro::Task<> OfficeAdulticideDetailViewModel::writeApprove(qint64 id)
{
    return approveWith(m_container.read(adulticideRepositoryProvider), id);
}

QCoro::Task<> OfficeAdulticideDetailViewModel::writeRequestChanges(qint64 id, QString note)
{
    return requestChangesWith(m_container.read(adulticideRepositoryProvider), id, std::move(note));
}

// ---- larvicide ----

OfficeLarvicideDetailViewModel::OfficeLarvicideDetailViewModel(ProviderContainer &container, Localizer &localizer,
                                                               qint64 campaignId, QObject *parent)
    : CampaignReviewViewModel(container, localizer, campaignId, parent),
      m_campaign(new ProviderProperty(container, larvicideCampaignProvider(campaignId), this,
                                      &opaque<std::optional<LarvicideCampaign>>,
                                      campaign_view::streamErrorText(localizer))),
      m_pointRows(new ProviderProperty(container, larvicidePointsProvider(campaignId), this,
                                       &opaque<QList<LarvicidePoint>>, campaign_view::streamErrorText(localizer)))
{
    // Either stream may report first, so both lead to the same refresh(), which judges the two
    // together.
    connect(m_campaign, &ProviderProperty::changed, this, &OfficeLarvicideDetailViewModel::refresh);
    connect(m_pointRows, &ProviderProperty::changed, this, &OfficeLarvicideDetailViewModel::refresh);
    refresh();
}

void OfficeLarvicideDetailViewModel::refresh()
{
    const std::optional<LarvicideCampaign> row =
        m_campaign->hasValue() ? m_campaign->value().value<std::optional<LarvicideCampaign>>() : std::nullopt;
    // Points that have not arrived count as an empty list, so the treated count is 0 until they
    // do; the page state, not this count, tells loading from a campaign without points.
    m_points = m_pointRows->hasValue() ? m_pointRows->value().value<QList<LarvicidePoint>>() : QList<LarvicidePoint>();
    m_treated = campaign_view::treatedCount(m_points);
    // The page shows once both the campaign and its points are there; a
    // failure of either shows as the page's error.
    const ProviderProperty *decides = m_campaign;
    // The points decide only when the campaign is present and they themselves failed or are not
    // loaded. A failed campaign shows its own error, and a missing one gives "notFound" even if
    // the points failed as well.
    if (!m_campaign->hasError() && row && (m_pointRows->hasError() || !m_pointRows->hasValue())) {
        decides = m_pointRows;
    }
    // When the points decide, no common fields are passed. This cannot read as "notFound", because
    // the condition above guarantees that the points then have an error or no value, giving
    // "error" or "loading".
    publish(decides, row && decides == m_campaign ? std::optional(commonOf(*row)) : std::nullopt);
}

QString OfficeLarvicideDetailViewModel::titleText() const
{
    return m_localizer.catalogue().campaignLarvicideTitle();
}

QString OfficeLarvicideDetailViewModel::defaultNote() const
{
    return m_localizer.catalogue().campaignDefaultNotePoints();
}

QVariantList OfficeLarvicideDetailViewModel::markers() const
{
    // Uses the list stored by the last refresh(), so the markers and the treated count come from
    // the same set of points.
    return campaign_view::pointMarkers(m_points);
}

QCoro::Task<> OfficeLarvicideDetailViewModel::writeApprove(qint64 id)
{
    return approveWith(m_container.read(larvicideRepositoryProvider), id);
}

QCoro::Task<> OfficeLarvicideDetailViewModel::writeRequestChanges(qint64 id, QString note)
{
    // As with approval, the repository is fetched before the task starts waiting; the note is
    // moved on into the coroutine's own copy.
    return requestChangesWith(m_container.read(larvicideRepositoryProvider), id, std::move(note));
}
