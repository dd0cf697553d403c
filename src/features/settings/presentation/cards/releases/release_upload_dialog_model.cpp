/*
 * Holds the values of the upload form and runs its two slow steps, the pick and the upload, as
 * detached coroutines. Both are static and hold the model through a QPointer, which turns null if
 * the dialog's model is deleted while they wait, so each checks it after its await before touching
 * a member. The uploading flag locks the platform and the file for the length of an upload, and
 * one error slot serves both steps.
 */
#include "release_upload_dialog_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "features/settings/domain/app_release_repository.h"
#include "features/settings/presentation/providers/app_release_providers.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_picker.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDebug>

ReleaseUploadDialogModel::ReleaseUploadDialogModel(ProviderContainer &container, Localizer &localizer,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        // The file text falls back on a catalogue text, and the error is described anew from the
        // kept exception, so both follow the language.
        emit fileChanged();
        emit errorTextChanged();
    });
}

QStringList ReleaseUploadDialogModel::platforms() const
{
    // setPlatformIndex takes index 1 for Android, so this order must match it.
    return {appReleasePlatformLabel(AppReleasePlatform::windows),
            appReleasePlatformLabel(AppReleasePlatform::android)};
}

void ReleaseUploadDialogModel::setPlatformIndex(int index)
{
    // Any index but 1 means Windows, so the -1 of an empty selection does too.
    const auto platform = index == 1 ? AppReleasePlatform::android : AppReleasePlatform::windows;
    if (platform != m_platform && !m_uploading) {
        m_platform = platform;
        emit platformIndexChanged();
    }
}

void ReleaseUploadDialogModel::setVersion(const QString &version)
{
    if (version != m_version) {
        m_version = version;
        emit versionChanged();
    }
}

void ReleaseUploadDialogModel::setNotes(const QString &notes)
{
    if (notes != m_notes) {
        m_notes = notes;
        emit notesChanged();
    }
}

QString ReleaseUploadDialogModel::fileText() const
{
    return m_file ? m_file->name : m_localizer.catalogue().releasesChooseFile();
}

void ReleaseUploadDialogModel::chooseFile()
{
    // One picker at a time, and none during an upload.
    if (!m_uploading && !m_picking) {
        UncaughtErrors::runDetached(pick(this));
    }
}

QCoro::Task<> ReleaseUploadDialogModel::pick(QPointer<ReleaseUploadDialogModel> model)
{
    model->m_picking = true;
    std::optional<PickedReleaseFile> picked;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<PickedReleaseFile>> picking = pickAppReleaseFile();
        picked = co_await std::move(picking);
    } catch (const FilePickError &) {
        // Kept for after the await, where the model is first checked for being alive.
        failure = std::current_exception();
    }
    if (!model) {
        co_return;
    }
    model->m_picking = false;
    if (failure) {
        model->setError(failure);
    } else if (picked && !model->m_uploading) {
        // An upload may have started with the earlier file while the picker was open; the new pick
        // is then dropped, so the dialog goes on naming the file being sent.
        model->m_file = std::move(picked);
        model->setError(nullptr);
        emit model->fileChanged();
    }
}

void ReleaseUploadDialogModel::upload()
{
    // A version of blanks trims to nothing and stops here.
    if (m_uploading || m_version.trimmed().isEmpty() || !m_file) {
        return;
    }
    UncaughtErrors::runDetached(send(this));
}

QCoro::Task<> ReleaseUploadDialogModel::send(QPointer<ReleaseUploadDialogModel> model)
{
    // Set before the first await, so a second click finds the flag up and returns.
    model->setUploading(true);
    model->setError(nullptr);
    const QString notes = model->m_notes.trimmed();
    // Blank notes are passed as no note, not as an empty one.
    const std::optional<QString> note = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> uploading = model->m_container.read(appReleaseRepositoryProvider)
                                          ->upload(model->m_file->bytes, model->m_file->name, note,
                                                   model->m_platform, model->m_version.trimmed());
        co_await std::move(uploading);
    } catch (...) {
        // Any exception is kept, so the flag is lowered on failure as on success.
        failure = std::current_exception();
    }
    if (!model) {
        co_return;
    }
    model->setUploading(false);
    if (failure) {
        qDebug().noquote() << QStringLiteral("[Distribuzione] Caricamento della versione non avviato: %1")
                                  .arg(describeError(model->m_localizer.catalogue(), failure));
        model->setError(failure);
        co_return;
    }
    // dispose() only schedules the deletion, so a handler that calls it leaves the model usable
    // for the next line.
    emit model->closeRequested();
    showAppSnackBar(model->m_localizer.catalogue().releasesUploadStarted(), kStartedSnackBarMs);
}

void ReleaseUploadDialogModel::setUploading(bool uploading)
{
    if (uploading != m_uploading) {
        m_uploading = uploading;
        emit uploadingChanged();
    }
}

QString ReleaseUploadDialogModel::errorText() const
{
    return m_error ? describeErrorWithDetail(m_localizer.catalogue(), m_error) : QString();
}

void ReleaseUploadDialogModel::setError(std::exception_ptr error)
{
    // Clearing an error that is not there emits nothing.
    if (error || m_error) {
        m_error = std::move(error);
        emit errorTextChanged();
    }
}
