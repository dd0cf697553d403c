/*
 * Holds a title and a picked file and runs the upload that a subclass supplies through store().
 * Picking and uploading are coroutines that may outlast the form, so both hold it by QPointer and
 * test it after each wait. The busy flag keeps the two apart: no picking starts and no choice is
 * replaced during an upload.
 */
#include "features/documents/presentation/widgets/document_upload_form.h"

#include "core/database/tenant_write_guard.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "platform/file_picker.h"
#include "shared/widgets/scaffold_messenger.h"

DocumentUploadForm::DocumentUploadForm(Localizer &localizer, QObject *parent)
    : QObject(parent), m_localizer(localizer)
{
    // Without a picked file the button shows a translated text, so a new language changes it too.
    connect(&m_localizer, &Localizer::languageChanged, this, &DocumentUploadForm::fileChanged);
}

void DocumentUploadForm::setTitle(const QString &title)
{
    if (title != m_title) {
        m_title = title;
        emit titleChanged();
    }
}

QString DocumentUploadForm::fileButtonText() const
{
    return m_picked ? m_picked->name : m_localizer.catalogue().docsChooseFile();
}

void DocumentUploadForm::chooseFile()
{
    if (!m_busy) {
        UncaughtErrors::runDetached(pick(this));
    }
}

QCoro::Task<> DocumentUploadForm::pick(QPointer<DocumentUploadForm> form)
{
    std::optional<PickedDocumentFile> picked;
    try {
        QCoro::Task<std::optional<PickedDocumentFile>> picking = pickDocumentFile();
        picked = co_await std::move(picking);
    } catch (const FilePickError &error) {
        // A file that cannot be read (or is too large) keeps the earlier choice.
        if (form) {
            showAppSnackBar(form->m_localizer.catalogue().commonErrorWithDetail(QString::fromUtf8(error.what())));
        }
        co_return;
    }
    // Tested again because an upload may have begun while the picker was open. A picker that
    // returns no file leaves the earlier choice in place.
    if (form && picked && !form->m_busy) {
        form->m_picked = std::move(picked);
        emit form->fileChanged();
    }
}

void DocumentUploadForm::upload()
{
    const QString title = m_title.trimmed();
    if (m_busy || title.isEmpty() || !m_picked) {
        return;
    }
    // Set before store() is called, since QCoro tasks start running at once; a second upload()
    // then returns early. The task gets its own copy of the file and title.
    setBusy(true);
    UncaughtErrors::runDetached(runUpload(this, store(*m_picked, title)));
}

QCoro::Task<> DocumentUploadForm::runUpload(QPointer<DocumentUploadForm> form, QCoro::Task<> storing)
{
    std::exception_ptr failure;
    try {
        co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (form) {
        if (!failure) {
            // Called while still busy. A subclass may ask for its own disposal here, but must not
            // delete the form directly, as setBusy() follows.
            form->uploaded();
        }
        form->setBusy(false);
        // A read-only refusal gets no message here, though it is still rethrown below.
        if (failure && !isReadOnlyRefusal(failure)) {
            const AppLocalizations &texts = form->m_localizer.catalogue();
            showAppSnackBar(describeErrorWithDetail(texts, failure));
        }
    }
    if (failure) {
        // Passed on to runDetached() even when the form is gone, so the failure is not lost with
        // it.
        std::rethrow_exception(failure);
    }
}

void DocumentUploadForm::clearInputs()
{
    setTitle(QString());
    if (m_picked) {
        m_picked.reset();
        emit fileChanged();
    }
}

void DocumentUploadForm::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
