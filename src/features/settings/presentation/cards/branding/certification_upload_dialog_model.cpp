/*
 * Holds a title and a picked image until both are stored as a badge. chooseImage() fills m_image
 * through a coroutine that tolerates the model's deletion, and upload() hands copies of the inputs
 * to storeBadge(). runCardWrite() then drives m_uploading, which blocks new picks and uploads, and
 * asks for the dialog to close on success.
 */
#include "certification_upload_dialog_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/session/session_providers.h"
#include "features/settings/presentation/providers/company_branding_providers.h"
#include "features/settings/presentation/widgets/card_write.h"
#include "features/settings/presentation/widgets/image_pick.h"

namespace {

// Wraps the upload to drop its numeric result, giving the plain task that upload() passes on. The
// repository is held by shared pointer in the coroutine frame, so it lives until the upload ends.
QCoro::Task<> storeBadge(std::shared_ptr<CompanyCertificationRepository> repository, QByteArray bytes,
                         QString companyCode, QString title)
{
    QCoro::Task<qint64> uploading =
        repository->upload(std::move(bytes), std::move(companyCode), std::move(title));
    co_await std::move(uploading);
}

} // namespace

CertificationUploadDialogModel::CertificationUploadDialogModel(ProviderContainer &container,
                                                               Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    // chooseText is translated but notifies through imageChanged, so a language switch has to emit
    // both signals.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit imageChanged();
    });
}

void CertificationUploadDialogModel::setTitle(const QString &title)
{
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
    }
}

QString CertificationUploadDialogModel::chooseText() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return m_image ? texts.certificationsImageChosen() : texts.certificationsChooseImage();
}

void CertificationUploadDialogModel::chooseImage()
{
    if (!m_uploading) {
        UncaughtErrors::runDetached(pick(this));
    }
}

QCoro::Task<> CertificationUploadDialogModel::pick(QPointer<CertificationUploadDialogModel> model)
{
    QCoro::Task<std::optional<PickedFile>> picking = pickImageFile(model.data(), model->m_localizer);
    std::optional<PickedFile> picked = co_await std::move(picking);
    // A cancelled dialog gives no file and leaves the earlier image. A file that arrives during an
    // upload is dropped, so the image shown stays the one being stored.
    if (model && picked && !model->m_uploading) {
        model->m_image = std::move(picked);
        emit model->imageChanged();
    }
}

void CertificationUploadDialogModel::upload()
{
    // Trimmed for both the check and the stored title, so "  " stops here; m_title itself keeps
    // the text as typed.
    const QString title = m_title.trimmed();
    if (m_uploading || title.isEmpty() || !m_image) {
        return;
    }
    QCoro::Task<> storing = storeBadge(m_container.read(companyCertificationRepositoryProvider),
                                       m_image->bytes, m_container.read(currentCompanyCodeProvider), title);
    runCardWrite(
        this, m_localizer, std::move(storing), [this](bool busy) { setUploading(busy); },
        [this] { emit closeRequested(); });
}

void CertificationUploadDialogModel::setUploading(bool uploading)
{
    if (uploading != m_uploading) {
        m_uploading = uploading;
        emit uploadingChanged();
    }
}
