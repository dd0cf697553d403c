/*
 * Carries the create, edit and delete dialogs of the company registry from their typed fields to
 * the finished write. The form model turns the fields into a request, starts the matching
 * coroutine and passes it to runDialogWrite with handlers for the busy state, the closing and the
 * failure; the delete model does the same with the controller's removal. A request that cannot be
 * read closes the dialog before any write starts. Failures of all three writes become text in
 * companyWriteErrorText.
 */
#include "features/superadmin/presentation/widgets/company_dialog_models.h"

#include "core/database/sql/sql_exceptions.h"
#include "core/i18n/describe_error.h"
#include "features/superadmin/domain/company_code_rule.h"
#include "features/superadmin/presentation/providers/company_license_providers.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/dialog_write.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

#include <sqlite3.h>

namespace {

// Makes "left blank" distinct from a value: the requests carry none instead of an empty string.
std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// The parameters are taken by value, because the coroutine may outlive the caller's locals; the
// shared pointer keeps the controller alive across the suspension. The container is a plain
// pointer and must still exist when the write ends. If the write throws, the invalidation is
// skipped and the list is not read again.
QCoro::Task<> createCompany(std::shared_ptr<LicenseActionsController> actions, CompanyCreateRequest request,
                            ProviderContainer *container)
{
    co_await actions->create(request.companyCode, request.companyName, request.adminEmail,
                             request.adminPassword);
    // The list is read again with the new company.
    container->invalidate(companyLicensesProvider);
}

// Two separate writes in a fixed order: the details go by company id, the password by company
// code. If the first throws, the password is not attempted; if the second throws, the first has
// already completed.
QCoro::Task<> editCompany(std::shared_ptr<LicenseActionsController> actions, CompanyLicense company,
                          CompanyEditRequest request)
{
    co_await actions->updateDetails(company.id, request.companyName, request.adminEmail);
    if (request.newPassword) {
        co_await actions->updateAdminPassword(company.companyCode, *request.newPassword);
    }
}

} // namespace

std::optional<CompanyCreateRequest> CompanyCreateRequest::read(const QString &name, const QString &code,
                                                               const QString &email, const QString &password)
{
    // For example, code " ab1 " becomes "AB1" and an e-mail of spaces becomes none. The password
    // is not trimmed, so one made of spaces still counts as a password.
    CompanyCreateRequest request{code.trimmed().toUpper(), name.trimmed(), unlessEmpty(email.trimmed()),
                                 unlessEmpty(password)};
    if (request.companyCode.isEmpty() || request.companyName.isEmpty()) {
        return std::nullopt;
    }
    return request;
}

std::optional<CompanyEditRequest> CompanyEditRequest::read(const QString &name, const QString &email,
                                                           const QString &password)
{
    CompanyEditRequest request{name.trimmed(), unlessEmpty(email.trimmed()), unlessEmpty(password)};
    if (request.companyName.isEmpty()) {
        return std::nullopt;
    }
    return request;
}

// Rethrows the stored exception to choose the text by its type, so `failure` must not be null. The
// handlers only pick a sentence: another SQLite error, or an exception of another type, leaves the
// try block and gets the general description at the end.
QString companyWriteErrorText(const AppLocalizations &texts, const QString &companyCode,
                              std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const InvalidCompanyCodeError &) {
        return texts.superadminCodeInvalid(companyCode);
    } catch (const SqliteException &error) {
        // The registry's one unique column besides the id is the code.
        if (error.extendedCode() == SQLITE_CONSTRAINT_UNIQUE) {
            return texts.superadminCodeTaken(companyCode);
        }
    } catch (...) {
    }
    return describeErrorWithDetail(texts, failure);
}

CompanyFormModel::CompanyFormModel(ProviderContainer &container, Localizer &localizer,
                                   std::optional<CompanyLicense> existing, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_existing(std::move(existing))
{
}

QString CompanyFormModel::title() const
{
    return m_existing ? m_localizer.catalogue().superadminEditCompany(m_existing->companyCode)
                      : m_localizer.catalogue().superadminRegisterCompany();
}

QString CompanyFormModel::initialName() const
{
    return m_existing ? m_existing->companyName : QString();
}

QString CompanyFormModel::initialEmail() const
{
    return m_existing ? m_existing->adminEmail.value_or(QString()) : QString();
}

// Notifies only on a real change, so repeated calls with the same value cause no binding updates.
void CompanyFormModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void CompanyFormModel::submit(const QString &name, const QString &code, const QString &email,
                              const QString &password)
{
    // A second press while a write is running is dropped, which prevents the same company from
    // being submitted twice.
    if (m_busy) {
        return;
    }
    const std::shared_ptr<LicenseActionsController> actions =
        m_container.read(licenseActionsControllerProvider);
    if (!m_existing) {
        const std::optional<CompanyCreateRequest> request =
            CompanyCreateRequest::read(name, code, email, password);
        if (!request) {
            emit closeRequested();
            return;
        }
        // Uses the code from the request, trimmed and upper-cased, so that an error names the code
        // that was sent and not the raw text of the field.
        write(createCompany(actions, *request, &m_container), request->companyCode);
        return;
    }
    // The code argument is not used when editing: the company keeps its code, and errors name the
    // stored one.
    const std::optional<CompanyEditRequest> request = CompanyEditRequest::read(name, email, password);
    if (!request) {
        emit closeRequested();
        return;
    }
    write(editCompany(actions, *m_existing, *request), m_existing->companyCode);
}

// Shared end of both submissions. The failure handler captures the localizer and a copy of the
// code instead of the model, so building the message does not touch the dialog; the catalogue is
// read at that moment and gives the language then in use.
void CompanyFormModel::write(QCoro::Task<> task, const QString &companyCode)
{
    QPointer<CompanyFormModel> self(this);
    Localizer *localizer = &m_localizer;
    runDialogWrite(
        this, std::move(task), [self](bool busy) { self->setBusy(busy); },
        [self] { emit self->closeRequested(); },
        [localizer, companyCode](std::exception_ptr failure) {
            showAppSnackBar(companyWriteErrorText(localizer->catalogue(), companyCode, failure));
            return true;
        });
}

CompanyDeleteModel::CompanyDeleteModel(ProviderContainer &container, Localizer &localizer,
                                       CompanyLicense company, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_company(std::move(company))
{
}

void CompanyDeleteModel::confirm()
{
    if (m_busy) {
        return;
    }
    QPointer<CompanyDeleteModel> self(this);
    Localizer *localizer = &m_localizer;
    // Copied so that the failure handler can name the company without reaching into this model.
    const QString code = m_company.companyCode;
    runDialogWrite(
        this, m_container.read(licenseActionsControllerProvider)->remove(m_company.id),
        [self](bool busy) {
            if (busy != self->m_busy) {
                self->m_busy = busy;
                emit self->busyChanged();
            }
        },
        [self] { emit self->closeRequested(); },
        [localizer, code](std::exception_ptr failure) {
            showAppSnackBar(companyWriteErrorText(localizer->catalogue(), code, failure));
            return true;
        });
}
