/*
 * Holds the input of a campaign create dialog, reads an optional route file and stores the
 * campaign. The two slow steps, pickKml and runCreate, are static coroutines that take a guarded
 * pointer to the model, since the dialog may close and delete it while they wait; each checks that
 * pointer after a suspension before using the model. The saving flag is raised before the store
 * begins and blocks a second create and a new file choice. Errors are kept as functions of the
 * language's texts rather than as finished strings, so an open error box follows a language
 * change.
 */
#include "features/campaigns/presentation/widgets/campaign_create_dialog_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/map/kml_route_cache.h"
#include "core/session/session_providers.h"
#include "features/campaigns/domain/exceptions/cloud_sync_failed_exception.h"
#include "features/campaigns/presentation/providers/campaign_providers.h"
#include "features/campaigns/presentation/widgets/campaign_view_support.h"
#include "platform/file_picker.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QFileInfo>
#include <QStringDecoder>

CampaignCreateDialogModel::CampaignCreateDialogModel(ProviderContainer &container, Localizer &localizer,
                                                     bool adulticide, QList<Client> clients,
                                                     QStringList technicians, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_adulticide(adulticide),
      m_clients(std::move(clients)), m_technicians(std::move(technicians))
{
    // The file button and the error box have signals of their own, yet both can show translated
    // text, so all three signals are needed.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit kmlChanged();
        emit errorChanged();
    });
}

QString CampaignCreateDialogModel::titleText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return m_adulticide ? texts.campaignNewAdulticide() : texts.campaignNewLarvicide();
}

void CampaignCreateDialogModel::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        emit nameChanged();
    }
}

// The extra first entry shifts the clients by one: entry 0 means no client and entry 1 is
// m_clients[0]. The technician entries follow the same rule.
QStringList CampaignCreateDialogModel::clientEntries() const
{
    QStringList entries{m_localizer.catalogue().commonNone()};
    for (const Client &client : m_clients) {
        entries.append(client.name);
    }
    return entries;
}

QStringList CampaignCreateDialogModel::technicianEntries() const
{
    return QStringList{m_localizer.catalogue().commonUnassigned()} + m_technicians;
}

QString CampaignCreateDialogModel::kmlButtonText() const
{
    // A chosen file's name is shown as it is; just the prompt shown without a choice depends on
    // the language.
    return m_kmlFileName.value_or(m_localizer.catalogue().campaignUploadKml());
}

QString CampaignCreateDialogModel::errorText() const
{
    return m_error ? m_error(m_localizer.catalogue()) : QString();
}

// The upper bound is inclusive because of the leading "none" entry: with 3 clients the valid
// indexes are 0 to 3. Any other index is ignored and the choice stays.
void CampaignCreateDialogModel::chooseClient(int index)
{
    if (index >= 0 && index <= m_clients.size() && index != m_clientIndex) {
        m_clientIndex = index;
        emit choiceChanged();
    }
}

void CampaignCreateDialogModel::chooseTechnician(int index)
{
    if (index >= 0 && index <= m_technicians.size() && index != m_technicianIndex) {
        m_technicianIndex = index;
        emit choiceChanged();
    }
}

void CampaignCreateDialogModel::chooseKml()
{
    // A route belongs to adulticide campaigns alone, so for a larvicide one m_kmlText stays empty.
    if (!m_adulticide || m_saving) {
        return;
    }
    UncaughtErrors::runDetached(pickKml(this));
}

// Stores a choice only after every check has passed, so a cancel, a refusal or a file without a
// route leaves the earlier text and file name untouched. The model may vanish during either wait,
// the file dialog or the route reading, and is therefore checked after both.
QCoro::Task<> CampaignCreateDialogModel::pickKml(QPointer<CampaignCreateDialogModel> model)
{
    FilePickRequest request;
    request.extensions = {QStringLiteral("kml"), QStringLiteral("xml")};
    request.maxBytes = maxKmlBytes;
    std::optional<PickedFile> picked;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = FilePicker::instance().pickFile(request);
        picked = co_await std::move(picking);
    } catch (const FileTooLargeError &) {
        // Refused before it is read: nothing is kept, an earlier choice stays.
        if (model) {
            model->setError([](const AppLocalizations &texts) { return texts.campaignKmlTooLarge(); });
        }
        co_return;
    } catch (const FilePickError &error) {
        if (model) {
            // The detail is copied out as a string because the error object ends with this
            // handler, while the message function lives on in the model.
            const QString detail = QString::fromUtf8(error.what());
            model->setError([detail](const AppLocalizations &texts) { return texts.commonErrorWithDetail(detail); });
        }
        co_return;
    }
    // An empty result means the dialog was cancelled, which is no error, so an earlier message
    // stays as well.
    if (!model || !picked) {
        co_return;
    }
    // Malformed sequences become replacement characters; the decode never fails.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(picked->bytes);
    const QString fileName = QFileInfo(picked->path).fileName();
    // Read off the UI thread; the review pages later find the route decoded.
    QCoro::Task<KmlRoute> reading = KmlRouteCache::instance().route(text);
    const KmlRoute route = co_await std::move(reading);
    if (!model) {
        co_return;
    }
    if (route.points.isEmpty()) {
        // A file that gives no position would store no route: it is not
        // taken, and an earlier choice stays.
        model->setError([](const AppLocalizations &texts) { return texts.campaignKmlNoRoute(); });
        co_return;
    }
    // Text and file name change together, so the button names the file whose content will be
    // stored. The error of an earlier attempt is cleared with them.
    model->m_kmlText = std::move(text);
    model->m_kmlFileName = fileName;
    model->setError({});
    emit model->kmlChanged();
}

// Takes a snapshot of all input and hands it over by value, so the store does not depend on the
// dialog staying open. The name is trimmed first: "  North  " is stored as "North", and one of
// spaces alone stops here.
void CampaignCreateDialogModel::create()
{
    const QString name = m_name.trimmed();
    if (name.isEmpty() || m_saving) {
        return;
    }
    // Raised before the task starts, so a second press finds it set and cannot create the campaign
    // twice.
    setSaving(true);
    setError({});
    std::optional<qint64> clientId;
    std::optional<QString> clientName;
    // Index 0 leaves id and name unset; index 2 takes m_clients[1], undoing the shift of the
    // leading entry.
    if (m_clientIndex > 0) {
        clientId = m_clients.at(m_clientIndex - 1).id;
        clientName = m_clients.at(m_clientIndex - 1).name;
    }
    std::optional<QString> technician;
    if (m_technicianIndex > 0) {
        technician = m_technicians.at(m_technicianIndex - 1);
    }
    UncaughtErrors::runDetached(runCreate(this, &m_container, m_adulticide, m_container.read(currentCompanyCodeProvider),
                                          name, clientId, clientName, technician, m_kmlText));
}

// The container is read before the first suspension and not after it, so the plain pointer is not
// needed once the wait begins. The model is touched only after the outcome is known.
QCoro::Task<> CampaignCreateDialogModel::runCreate(QPointer<CampaignCreateDialogModel> model,
                                                   ProviderContainer *container, bool adulticide,
                                                   QString companyCode, QString name,
                                                   std::optional<qint64> clientId,
                                                   std::optional<QString> clientName,
                                                   std::optional<QString> technician, std::optional<QString> kml)
{
    std::exception_ptr failure;
    bool savedHereOnly = false;
    try {
        if (adulticide) {
            const std::shared_ptr<AdulticideRepository> repository = container->read(adulticideRepositoryProvider);
            // Named request and task: no temporary lives across the suspension.
            AdulticideRepository::CreateRequest request{.assignedTechnician = technician,
                                                        .clientId = clientId,
                                                        .clientName = clientName,
                                                        .companyCode = companyCode,
                                                        .kmlTrackBase = kml,
                                                        .name = name};
            QCoro::Task<qint64> creating = repository->create(std::move(request));
            co_await std::move(creating);
        } else {
            const std::shared_ptr<LarvicideRepository> repository = container->read(larvicideRepositoryProvider);
            LarvicideRepository::CreateRequest request{.assignedTechnician = technician,
                                                       .clientId = clientId,
                                                       .clientName = clientName,
                                                       .companyCode = companyCode,
                                                       .name = name};
            QCoro::Task<qint64> creating = repository->create(std::move(request));
            co_await std::move(creating);
        }
    } catch (const CloudSyncFailedException &) {
        savedHereOnly = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // With the dialog gone there is nobody to tell, so every outcome ends silently here; a
    // finished store is not undone.
    if (!model) {
        co_return;
    }
    if (failure) {
        // Lowered on failure alone, so the user can try again with the input intact. On success it
        // stays raised until the dialog closes, which keeps further presses out.
        model->setSaving(false);
        // The exception itself is captured, not its text, so describeError words it anew in the
        // language of each reading.
        model->setError([failure](const AppLocalizations &texts) {
            return texts.commonSaveFailed(describeError(texts, failure));
        });
        co_return;
    }
    if (savedHereOnly) {
        // Without a messenger the notice is left out, but the dialog still closes.
        if (ScaffoldMessenger *messenger = appScaffoldMessengerKey().currentState()) {
            messenger->showColoredSnackBar(model->m_localizer.catalogue().campaignSavedNotSynced(),
                                           campaign_view::pendingColor);
        }
    }
    emit model->closeRequested();
}

void CampaignCreateDialogModel::setSaving(bool saving)
{
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}

// An empty function means no error. Clearing when nothing was set sends no signal, while replacing
// one error by another does, as functions cannot be compared for equal text.
void CampaignCreateDialogModel::setError(ErrorMessage error)
{
    const bool had = static_cast<bool>(m_error);
    m_error = std::move(error);
    if (had || m_error) {
        emit errorChanged();
    }
}
