// One standard activity tile: its done box, product, description and stations.
#include "features/technician/presentation/widgets/activity_tile_view_model.h"

#include "core/database/seed/seed_data.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/interventions/intervention_providers.h"
#include "features/technician/presentation/widgets/followed_note.h"
#include "l10n/generated/app_localizations.h"
#include "shared/models/technician_activity_type_x.h"

ActivityTileViewModel::ActivityTileViewModel(ProviderContainer &container, Localizer &localizer,
                                             qint64 interventionId, InterventionActivity activity,
                                             bool qrCodeRequired, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_interventionId(interventionId),
      m_activity(std::move(activity)), m_qrCodeRequired(qrCodeRequired),
      m_descriptionText(m_activity.note.value_or(QString())),
      m_product(new ActivityProduct(container, localizer, this)), m_stationTiles(new TileListModel(this))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ActivityTileViewModel::languageChanged);
    updateProduct();
}

void ActivityTileViewModel::setActivity(const InterventionActivity &activity)
{
    if (activity == m_activity) {
        return;
    }
    // The row is replaced before anything is derived from it, but the old one is kept:
    // followStoredNote() needs both the previous and the new stored note to decide what the field
    // shows.
    const InterventionActivity previous = std::exchange(m_activity, activity);
    setDescriptionText(followStoredNote(m_descriptionText, previous.note, m_activity.note));
    updateProduct();
    emit activityChanged();
}

void ActivityTileViewModel::setQrCodeRequired(bool required)
{
    // Kept for station tiles made later by updateStationTiles(); the loop brings the existing ones
    // up to date.
    m_qrCodeRequired = required;
    for (QObject *tile : m_stationTiles->tiles()) {
        static_cast<StationTileViewModel *>(tile)->setQrCodeRequired(required);
    }
}

void ActivityTileViewModel::updateProduct()
{
    // A chosen article wins over the activity type's default. This runs again on each changed row,
    // so a choice saved by chooseProduct() reaches the product through setActivity().
    m_product->setArticleCode(m_activity.selectedArticleCode ? m_activity.selectedArticleCode
                                                             : defaultArticleCodeOf(m_activity.activityType));
}

int ActivityTileViewModel::number() const
{
    return TechnicianActivityTypeX::number(m_activity.activityType);
}

QString ActivityTileViewModel::label() const
{
    return activityTypeLabel(m_localizer.catalogue(), m_activity.activityType);
}

QString ActivityTileViewModel::activityName() const
{
    return toName(m_activity.activityType);
}

bool ActivityTileViewModel::hasStations() const
{
    return m_activity.activityType == TechnicianActivityType::derattizzazione ||
           m_activity.activityType == TechnicianActivityType::monitoraggio;
}

void ActivityTileViewModel::setDescriptionText(const QString &text)
{
    // The guard stops a two-way bound field from sending the same text round again.
    if (text != m_descriptionText) {
        m_descriptionText = text;
        emit descriptionTextChanged();
    }
}

void ActivityTileViewModel::setCompleted(bool completed)
{
    // The done box leaves the note alone: a description saved as the box is
    // pressed (the field losing the focus) must not be overwritten by the note
    // this tile last saw stored.
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->toggleActivity(m_interventionId, m_activity.activityType, completed,
                                                     std::nullopt));
}

void ActivityTileViewModel::saveDescription(const QString &text)
{
    // toggleActivity() takes the done state and the note together, so the state from the last row
    // received goes along with the text.
    UncaughtErrors::runDetached(
        m_container.read(interventionRepositoryProvider)
            ->toggleActivity(m_interventionId, m_activity.activityType, m_activity.completed, text));
}

void ActivityTileViewModel::submitDescription(const QString &text)
{
    setDescriptionText(text);
    saveDescription(text);
}

void ActivityTileViewModel::descriptionFocusLost()
{
    // Saves the text held here, not the field's own, so the field must have written its edits to
    // descriptionText before it reports the loss of focus.
    saveDescription(m_descriptionText);
}

void ActivityTileViewModel::chooseProduct(const QString &articleCode)
{
    // An empty code is ignored, so a choice can be replaced here but not removed.
    if (articleCode.isEmpty()) {
        return;
    }
    UncaughtErrors::runDetached(m_container.read(interventionRepositoryProvider)
                                    ->setActivityArticle(m_interventionId, m_activity.activityType, articleCode));
}

void ActivityTileViewModel::toggleExpanded()
{
    // While a seeding is running further presses are dropped, so two expansions of the same tile
    // never overlap.
    if (!hasStations() || m_expanding) {
        return;
    }
    // Collapsing only flips the flag. The station property and its tiles stay, and the next
    // opening uses them again after another pass through expand().
    if (m_expanded) {
        m_expanded = false;
        emit expandedChanged();
        return;
    }
    // Set before the call because a QCoro task starts at once and may finish before it returns.
    // Set afterwards, the flag could stay true and block the arrow for good.
    m_expanding = true;
    UncaughtErrors::runDetached(expand(this, m_container, m_interventionId, m_activity.activityType));
}

// Static, with a QPointer and copied values, because the tile may be destroyed while the seeding
// is awaited. The container is held by reference and must outlive the whole run.
QCoro::Task<> ActivityTileViewModel::expand(QPointer<ActivityTileViewModel> tile, ProviderContainer &container,
                                            qint64 interventionId, TechnicianActivityType type)
{
    // Held apart from the tile, so labels can still be built once the tile is gone. Without a
    // localizer the bare number is the label: "3" stays "3".
    const QPointer<Localizer> localizer = tile ? &tile->m_localizer : nullptr;
    // The default label of station n, in the language of the moment of seeding.
    auto labelFor = [localizer](const QString &n) {
        return localizer ? localizer->catalogue().stationDefaultLabel(n) : n;
    };
    // The failure is stored so that the busy flag is cleared on both outcomes before the error
    // goes on to the caller.
    std::exception_ptr failure;
    try {
        QCoro::Task<void> seeding =
            container.read(interventionRepositoryProvider)->ensureStationsSeeded(interventionId, type, labelFor);
        co_await std::move(seeding);
    } catch (...) {
        failure = std::current_exception();
    }
    // The tile has to be tested again after the await, as it may have gone in the meantime.
    if (tile) {
        // Cleared after a failure too, so that the arrow can be pressed again for another try.
        tile->m_expanding = false;
        if (!failure) {
            tile->showStations();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ActivityTileViewModel::showStations()
{
    // The station query is made on the first expansion only, and this object owns it as its
    // parent.
    if (!m_stations) {
        m_stations = new ProviderProperty(
            m_container, interventionStationsProvider({m_activity.activityType, m_interventionId}), this,
            DefaultToVariant{}, localizedErrorText(m_localizer, &AppLocalizations::stationsError));
        connect(m_stations, &ProviderProperty::changed, this, &ActivityTileViewModel::updateStationTiles);
        // Called once directly, because the property may already have a value for which no
        // changed() will arrive after the connection.
        updateStationTiles();
    }
    m_expanded = true;
    emit expandedChanged();
}

void ActivityTileViewModel::updateStationTiles()
{
    // While there is no value, the tiles already shown are left as they are instead of being
    // emptied.
    if (!m_stations || !m_stations->hasValue()) {
        return;
    }
    const auto stations = m_stations->value().value<QList<InterventionStation>>();
    QStringList keys;
    for (const InterventionStation &station : stations) {
        // The row id is the key, not the position, so a station keeps its identity when the list
        // is reordered or another is added.
        keys.append(QString::number(station.id));
    }
    m_stationTiles->reconcile(
        keys,
        [&](int i) -> QObject * {
            auto *tile = new StationTileViewModel(m_container, m_localizer, stations.at(i), m_qrCodeRequired);
            connect(tile, &StationTileViewModel::qrSheetRequested, this, &ActivityTileViewModel::qrSheetRequested);
            // The first function makes a tile for a station, the second hands a new row to an
            // existing tile. Both capture the local list by reference, so they are valid only
            // during this call.
            return tile;
        },
        [&](QObject *tile, int i) { static_cast<StationTileViewModel *>(tile)->setStation(stations.at(i)); });
}
