// The intervention screen: its providers, tiles, notes, pads and completion.
#include "features/technician/presentation/screens/intervention_screen_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/i18n/view_dates.h"
#include "core/interventions/intervention_providers.h"
#include "features/technician/domain/entities/custom_activity_entry.h"
#include "features/technician/presentation/screens/custom_activity_types_property.h"
#include "features/technician/presentation/widgets/product_options_model.h"
#include "l10n/generated/app_localizations.h"
#include "platform/url_launcher.h"
#include "shared/models/technician_activity_type_x.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The site documents card's module: registered wherever the intervention
// screen is linked.
Q_IMPORT_QML_PLUGIN(Vantoro_DocumentViewsPlugin)

namespace {

// Turns the state of the intervention's providers into the texts, flags, tiles and signature pads
// the screen shows, and hands the user's actions to the repository. Each ProviderProperty reports
// through its changed signal; onIntervention and the two tile updates then bring pads, notes and
// tiles in line, while the text and flag getters read the current row afresh through row(). Writes
// run as detached coroutines and do not touch the row held here, so their effect shows once the
// provider delivers the changed row.
template <typename T> QList<T> listOf(const ProviderProperty *property)
{
    // Without a value the list is empty, so callers cannot tell "still loading" from "no rows".
    return property->hasValue() ? property->value().value<QList<T>>() : QList<T>();
}

} // namespace

InterventionScreenViewModel::InterventionScreenViewModel(ProviderContainer &container, Localizer &localizer,
                                                         qint64 interventionId, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_id(interventionId),
      m_activityTiles(new TileListModel(this)), m_customTiles(new TileListModel(this)),
      m_siteDocuments(new OnsiteDocumentsViewModel(container, localizer, this))
{
    m_intervention =
        new ProviderProperty(container, interventionProvider(m_id), this, DefaultToVariant{},
                             localizedErrorText(localizer, &AppLocalizations::commonErrorWithDetail));
    m_activities =
        new ProviderProperty(container, interventionActivitiesProvider(m_id), this, DefaultToVariant{},
                             localizedErrorText(localizer, &AppLocalizations::activitiesError));
    m_customTypes = followCustomActivityTypes(container, this);
    m_customRows = new ProviderProperty(container, interventionCustomActivitiesProvider(m_id), this);
    m_movements = new ProviderProperty(container, warehouseMovementsProvider(m_id), this);
    m_stockItems = new ProviderProperty(container, warehouseStockItemsProvider, this,
                                        &ProductOptionsModel::itemsToVariant,
                                        localizedErrorText(localizer, &AppLocalizations::warehouseError));
    m_articleTargets = new ProviderProperty(container, articleTargetActivityMapProvider, this,
                                            &ProductOptionsModel::targetsToVariant);

    connect(m_intervention, &ProviderProperty::changed, this, &InterventionScreenViewModel::onIntervention);
    connect(m_activities, &ProviderProperty::changed, this,
            &InterventionScreenViewModel::updateActivityTiles);
    connect(m_customTypes, &ProviderProperty::changed, this, &InterventionScreenViewModel::updateCustomTiles);
    connect(m_customRows, &ProviderProperty::changed, this, &InterventionScreenViewModel::updateCustomTiles);
    connect(m_movements, &ProviderProperty::changed, this, &InterventionScreenViewModel::movementsChanged);
    // The texts are composed from the catalogue on each read and not kept, so emitting the signals
    // again is enough to have them read in the new language.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit languageChanged();
        emit interventionChanged();
        emit movementsChanged();
    });
    // The handlers run once by hand: whatever the properties already held before the connects
    // above has reached no slot, and would stay invisible until the next change.
    onIntervention();
    updateActivityTiles();
    updateCustomTiles();
}

// Nothing to release by hand: the objects made with this as parent go with it, and the running
// coroutines hold a QPointer that becomes null.
InterventionScreenViewModel::~InterventionScreenViewModel() = default;

// A null value is the provider's answer for an intervention that does not exist. It has to be
// caught here, since converting it would give a default-constructed Intervention that looks like a
// real row.
std::optional<Intervention> InterventionScreenViewModel::row() const
{
    if (!m_intervention->hasValue() || m_intervention->value().isNull()) {
        return std::nullopt;
    }
    return m_intervention->value().value<Intervention>();
}

// The error is tested first, so it wins over a value held at the same time. A value without a row
// is "notFound", no value at all is "loading".
QString InterventionScreenViewModel::bodyState() const
{
    if (m_intervention->hasError()) {
        return QStringLiteral("error");
    }
    if (!m_intervention->hasValue()) {
        return QStringLiteral("loading");
    }
    return row() ? QStringLiteral("ready") : QStringLiteral("notFound");
}

// Follows the order of bodyState: text for "error" and "notFound", empty for "loading" and
// "ready".
QString InterventionScreenViewModel::messageText() const
{
    if (m_intervention->hasError()) {
        return m_intervention->error();
    }
    if (m_intervention->hasValue() && !row()) {
        return m_localizer.catalogue().interventionNotFound();
    }
    return {};
}

QString InterventionScreenViewModel::clientName() const
{
    const auto current = row();
    return current ? current->clientName : QString();
}

QString InterventionScreenViewModel::clientAddress() const
{
    const auto current = row();
    return current ? current->clientAddress.value_or(QString()) : QString();
}

// False until the row is there. Activity tiles made before that start with false and get the real
// flag from onIntervention.
bool InterventionScreenViewModel::qrCodeRequired() const
{
    const auto current = row();
    return current && current->qrCodeRequired;
}

// Empty only when name and phone are both missing. With a phone but no name the line still
// appears, with "-" in place of the name.
QString InterventionScreenViewModel::contactText() const
{
    const auto current = row();
    if (!current) {
        return {};
    }
    const QString name = current->clientContactName.value_or(QString());
    if (name.isEmpty() && phone().isEmpty()) {
        return {};
    }
    return m_localizer.catalogue().interventionContact(name.isEmpty() ? QStringLiteral("-") : name);
}

QString InterventionScreenViewModel::phone() const
{
    const auto current = row();
    return current ? current->clientContactPhone.value_or(QString()) : QString();
}

QString InterventionScreenViewModel::officeNotes() const
{
    const auto current = row();
    return current ? current->officeNotes.value_or(QString()) : QString();
}

QString InterventionScreenViewModel::dischargesTitle() const
{
    return m_localizer.catalogue().interventionWarehouseDischarges(
        static_cast<int>(listOf<WarehouseMovement>(m_movements).size()));
}

QStringList InterventionScreenViewModel::dischargeLines() const
{
    QStringList lines;
    for (const WarehouseMovement &movement : listOf<WarehouseMovement>(m_movements)) {
        // One arg call with all three texts fills the places in a single pass, so a "%1" inside an
        // article code is left as it is; chained calls would replace it.
        lines.append(QStringLiteral("• %1 → −%2 (%3)")
                         .arg(warehouseReasonLabel(m_localizer.catalogue(), movement.reason),
                              roundedQuantityText(movement.quantity), movement.articleCode));
    }
    return lines;
}

void InterventionScreenViewModel::toggleDischarges()
{
    m_dischargesExpanded = !m_dischargesExpanded;
    emit dischargesExpandedChanged();
}

// Equal text emits nothing, which ends the round trip between a text field and this property.
void InterventionScreenViewModel::setNotesText(const QString &text)
{
    if (text != m_notesText) {
        m_notesText = text;
        emit notesTextChanged();
    }
}

// Notes can be edited only between the arrival of the row and its completion.
bool InterventionScreenViewModel::notesEnabled() const
{
    const auto current = row();
    return current && !current->completedAt;
}

// Checks again rather than relying on the field being disabled, so a late call after completion
// writes nothing. The write is not awaited here.
void InterventionScreenViewModel::saveNotes()
{
    if (!notesEnabled()) {
        return;
    }
    UncaughtErrors::runDetached(
        m_container.read(interventionRepositoryProvider)->setTechnicianNotes(m_id, m_notesText));
}

bool InterventionScreenViewModel::completed() const
{
    const auto current = row();
    return current && current->completedAt;
}

QString InterventionScreenViewModel::completedText() const
{
    const auto current = row();
    if (!current || !current->completedAt) {
        return {};
    }
    return m_localizer.catalogue().interventionCompletedOn(
        viewDates(m_localizer).dateTime(current->completedAt->toLocalTime()));
}

// Only the technician's signature counts, the client's is not asked for. No path and an empty path
// are the same. Without a row this is false, which is why canComplete tests the row itself.
bool InterventionScreenViewModel::signatureMissing() const
{
    const auto current = row();
    return current && current->technicianSignaturePath.value_or(QString()).isEmpty();
}

bool InterventionScreenViewModel::canComplete() const
{
    const auto current = row();
    return current && !current->completedAt && !signatureMissing() && !m_completing;
}

void InterventionScreenViewModel::complete()
{
    if (!canComplete()) {
        return;
    }
    // Raised before the coroutine starts, so that a second call stops at canComplete while the
    // first is still running; runComplete lowers it again.
    m_completing = true;
    emit completionChanged();
    UncaughtErrors::runDetached(runComplete(this, m_container, m_id, m_notesText));
}

// Works on copies of id and notes and on a QPointer to the screen, so both writes go on when the
// screen is closed meanwhile. The container is a plain reference and must outlive the run.
QCoro::Task<> InterventionScreenViewModel::runComplete(QPointer<InterventionScreenViewModel> screen,
                                                       ProviderContainer &container, qint64 id, QString notes)
{
    const std::shared_ptr<InterventionRepository> repository = container.read(interventionRepositoryProvider);
    std::exception_ptr failure;
    try {
        // Notes before completion: if saving them throws, completeIntervention is not called and
        // the intervention stays open with the text still in the field.
        QCoro::Task<void> saving = repository->setTechnicianNotes(id, notes);
        co_await std::move(saving);
        QCoro::Task<void> completing = repository->completeIntervention(id);
        co_await std::move(completing);
    } catch (...) {
        // Held back instead of leaving at once, because m_completing must be lowered first;
        // otherwise canComplete would stay false and no second try would be possible.
        failure = std::current_exception();
    }
    if (screen) {
        screen->m_completing = false;
        emit screen->completionChanged();
        if (!failure) {
            showAppSnackBar(screen->m_localizer.catalogue().interventionCompletedSnack());
        }
    }
    if (failure) {
        // Passed on to runDetached, after the flag is down and without the success message.
        std::rethrow_exception(failure);
    }
}

QUrl InterventionScreenViewModel::phoneUrl(const QString &number)
{
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    // Decoded: every character of the number stays part of the path ("?" and
    // "#" are escaped), so nothing of it becomes a query, a fragment or a host.
    url.setPath(number, QUrl::DecodedMode);
    return url;
}

void InterventionScreenViewModel::callContact()
{
    const QString number = phone();
    if (number.isEmpty()) {
        return;
    }
    // The number travels by value, so the call and a possible failure message name the same number
    // even if the row changes meanwhile.
    UncaughtErrors::runDetached(runCall(this, number));
}

QCoro::Task<> InterventionScreenViewModel::runCall(QPointer<InterventionScreenViewModel> screen,
                                                   QString number)
{
    const QUrl url = phoneUrl(number);
    bool launched = false;
    // An invalid address is not opened and ends in the same message as a failed launch.
    if (url.isValid()) {
        try {
            QCoro::Task<bool> opening = UrlLauncher::instance().openUrl(url);
            launched = co_await std::move(opening);
        } catch (const std::exception &) {
            // An exception counts as "not launched": the user gets the message below and the error
            // goes no further.
            launched = false;
        }
    }
    if (!launched && screen) {
        showAppSnackBar(screen->m_localizer.catalogue().interventionCallFailed(number));
    }
}

// Runs for every change of the row, also those caused by this screen's own writes, so each step
// must bear repetition.
void InterventionScreenViewModel::onIntervention()
{
    const std::optional<Intervention> current = row();
    m_siteDocuments->setClientId(current ? current->clientId : std::nullopt);
    if (current) {
        // Must precede the two calls below, since the pads do not exist before the first row.
        makePads(*current);
        m_technicianPad->setSavedSignature(current->technicianSignaturePath.value_or(QString()));
        m_clientPad->setSavedSignature(current->clientSignaturePath.value_or(QString()));
        // The stored notes fill the field only with the first row. A later row, such as the one
        // after a signature is saved, would otherwise overwrite what the technician is typing.
        if (!m_notesInitialised) {
            m_notesInitialised = true;
            setNotesText(current->technicianNotes.value_or(QString()));
        }
        // Tiles take the flag when they are made, and updateActivityTiles passes existing ones
        // only their activity, so a change of the flag reaches them here.
        for (QObject *tile : m_activityTiles->tiles()) {
            static_cast<ActivityTileViewModel *>(tile)->setQrCodeRequired(current->qrCodeRequired);
        }
    }
    emit interventionChanged();
    emit completionChanged();
}

// The pads need the company code, which comes with the first row. Both are made together and kept,
// so testing one is enough and a drawing in progress survives later rows.
void InterventionScreenViewModel::makePads(const Intervention &row)
{
    if (m_technicianPad) {
        return;
    }
    const auto storage = SignaturePadModel::storageOf(m_container);
    m_technicianPad = new SignaturePadModel(storage, row.companyCode, m_id, true, this);
    m_clientPad = new SignaturePadModel(storage, row.companyCode, m_id, false, this);
    for (SignaturePadModel *pad : {m_technicianPad, m_clientPad}) {
        const bool technician = pad == m_technicianPad;
        // The pad reports the path of its saved signature, the captured flag tells the repository
        // whose it is, and onIntervention hands the stored path back to the pad when the row
        // arrives.
        connect(pad, &SignaturePadModel::saved, this, [this, technician](const QString &path) {
            UncaughtErrors::runDetached(
                m_container.read(interventionRepositoryProvider)->setSignature(m_id, path, technician));
        });
        // Both pads share one lock, raised by the start of a stroke and released by the end of
        // one.
        connect(pad, &SignaturePadModel::strokeStarted, this, [this] { setScrollLocked(true); });
        connect(pad, &SignaturePadModel::strokeEnded, this, [this] { setScrollLocked(false); });
    }
    emit padsChanged();
}

void InterventionScreenViewModel::setScrollLocked(bool locked)
{
    if (locked != m_scrollLocked) {
        m_scrollLocked = locked;
        emit scrollLockedChanged();
    }
}

void InterventionScreenViewModel::updateActivityTiles()
{
    QList<InterventionActivity> rows = listOf<InterventionActivity>(m_activities);
    // Sorts a copy by the type's number; the stable sort leaves activities of the same type in the
    // order the provider gave them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const InterventionActivity &a, const InterventionActivity &b) {
                         return TechnicianActivityTypeX::number(a.activityType) <
                                TechnicianActivityTypeX::number(b.activityType);
                     });
    QStringList keys;
    for (const InterventionActivity &activity : rows) {
        // The row id as key, not the position, ties a tile to its activity when the order changes.
        keys.append(QString::number(activity.id));
    }
    const bool qrRequired = qrCodeRequired();
    // The callbacks capture rows and qrRequired by reference, so they may be used only during this
    // call.
    m_activityTiles->reconcile(
        keys,
        [&](int i) -> QObject * {
            auto *tile = new ActivityTileViewModel(m_container, m_localizer, m_id, rows.at(i), qrRequired);
            // Connected where the tile is made, not in the update callback, which would add
            // another connection with each change and request the sheet several times.
            connect(tile, &ActivityTileViewModel::qrSheetRequested, this,
                    &InterventionScreenViewModel::qrSheetRequested);
            return tile;
        },
        [&](QObject *tile, int i) { static_cast<ActivityTileViewModel *>(tile)->setActivity(rows.at(i)); });
}

// Runs when either list changes. While the types are still loading, recorded rows come out as
// unlisted entries under their stored names; once the types arrive they move to their place in the
// list, with the same key.
void InterventionScreenViewModel::updateCustomTiles()
{
    const QList<CustomActivityEntry> entries = customActivitiesFor(
        listOf<CustomActivityType>(m_customTypes), listOf<InterventionCustomActivity>(m_customRows));
    QStringList keys;
    for (const CustomActivityEntry &entry : entries) {
        keys.append(QStringLiteral("custom-") + QString::number(entry.id));
    }
    // Custom activities continue the numbering after the ten standard ones.
    constexpr int kFirstNumber = 11;
    // The number follows the position: the first entry is 11, the third 13. An entry added or
    // removed in front shifts those behind it, so the update passes the number along with the
    // entry.
    m_customTiles->reconcile(
        keys,
        [&](int i) -> QObject * {
            return new CustomActivityTileViewModel(m_container, m_localizer, m_id, kFirstNumber + i,
                                                   entries.at(i));
        },
        [&](QObject *tile, int i) {
            static_cast<CustomActivityTileViewModel *>(tile)->setEntry(kFirstNumber + i, entries.at(i));
        });
}
