/*
 * Runs one password change as a coroutine. submit() raises the busy flag and starts run(), which
 * verifies the current password, lets checkFields() turn the three texts into messages, and calls
 * the submit action only when no message is set. The two factories differ in the row they read and
 * in the function their action calls. run() can outlive the view model, so after each wait it
 * tests a token owned by the object before it touches a member.
 */
#include "change_password_card_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/utils/password_hash.h"
#include "features/settings/data/own_password_change.h"
#include "features/settings/domain/own_password_change_failure.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

ChangePasswordCardViewModel::ChangePasswordCardViewModel(Localizer &localizer, QString storedHash,
                                                         SubmitAction submit, QObject *parent)
    : QObject(parent), m_localizer(localizer), m_storedHash(std::move(storedHash)),
      m_submit(std::move(submit))
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ChangePasswordCardViewModel::textsChanged);
}

ChangePasswordCardViewModel::~ChangePasswordCardViewModel() = default;

ChangePasswordCardViewModel *ChangePasswordCardViewModel::forTechnician(ProviderContainer &container,
                                                                        Localizer &localizer,
                                                                        const Technician &technician,
                                                                        QObject *parent)
{
    // The action is kept and called on a later submit, when the technician reference may no longer
    // be valid. It therefore captures the id by value and the container by pointer, which means
    // the container must outlive the view model.
    ProviderContainer *owner = &container;
    const qint64 id = technician.id;
    return new ChangePasswordCardViewModel(
        localizer, technician.loginPassword.value_or(QString()),
        [owner, id](QString newPassword) {
            return changeTechnicianOwnPassword(*owner, id, std::move(newPassword));
        },
        parent);
}

ChangePasswordCardViewModel *ChangePasswordCardViewModel::forClient(ProviderContainer &container,
                                                                    Localizer &localizer,
                                                                    const Client &client, QObject *parent)
{
    ProviderContainer *owner = &container;
    const qint64 id = client.id;
    // A client row without a password hands over an empty hash, so run() lets no current password
    // through for it.
    return new ChangePasswordCardViewModel(
        localizer, client.loginPassword.value_or(QString()),
        [owner, id](QString newPassword) {
            return changeClientOwnPassword(*owner, id, std::move(newPassword));
        },
        parent);
}

PasswordFieldErrors ChangePasswordCardViewModel::checkFields(const AppLocalizations &texts,
                                                             const QString &current,
                                                             const QString &newPassword,
                                                             const QString &confirmation, bool currentMatches)
{
    PasswordFieldErrors errors;
    // The empty case comes first because run() leaves currentMatches false for an empty text too;
    // in the other order, a blank field would be reported as a wrong password.
    if (current.isEmpty()) {
        errors.current = texts.passwordEnterCurrent();
    } else if (!currentMatches) {
        errors.current = texts.passwordCurrentWrong();
    }
    if (newPassword.isEmpty()) {
        errors.newPassword = texts.passwordEnterNew();
    } else if (newPassword.size() < kMinLength) {
        errors.newPassword = texts.passwordMinLength(kMinLength);
    }
    // Compared even when the new password is empty: "" with "" adds no mismatch, while "" with
    // "abc" sets both messages.
    if (confirmation != newPassword) {
        errors.confirmation = texts.passwordMismatch();
    }
    return errors;
}

// Rethrowing is how the type behind an exception_ptr is reached. The pointer must not be null,
// which run() ensures by calling this only after a catch. Exceptions of other types, and failure
// values without a case, end at describeError().
QString ChangePasswordCardViewModel::failureReason(const AppLocalizations &texts, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OwnPasswordChangeException &failure) {
        switch (failure.failure()) {
        case OwnPasswordChangeFailure::offline:
            return texts.passwordOffline();
        case OwnPasswordChangeFailure::notYetOnCloud:
            return texts.passwordNotYetOnCloud();
        }
    } catch (...) {
    }
    return describeError(texts, error);
}

void ChangePasswordCardViewModel::submit(const QString &current, const QString &newPassword,
                                         const QString &confirmation)
{
    if (m_busy) {
        return;
    }
    // Raised before the coroutine starts, so a second press during the first wait returns above.
    // run() lowers it after rejected fields or a finished action.
    setBusy(true);
    UncaughtErrors::runDetached(run(current, newPassword, confirmation));
}

// The texts are taken by value so that they live in the coroutine frame; the references given to
// submit() need not last beyond the first suspension.
QCoro::Task<> ChangePasswordCardViewModel::run(QString current, QString newPassword, QString confirmation)
{
    // Copied into the frame while the object surely exists: after a wait, even reading m_alive
    // through a destroyed view model would be invalid.
    const std::weak_ptr<char> alive = m_alive;
    // An empty stored hash matches nothing, so no current password passes.
    bool matches = false;
    if (!current.isEmpty()) {
        QCoro::Task<bool> verifying = PasswordHash::verifyAsync(current, m_storedHash);
        matches = co_await std::move(verifying);
    }
    if (alive.expired()) {
        co_return;
    }
    // Replaces the whole set of messages, so those of an earlier attempt disappear when their
    // field now passes.
    m_errors = checkFields(m_localizer.catalogue(), current, newPassword, confirmation, matches);
    emit errorsChanged();
    if (m_errors.any()) {
        setBusy(false);
        co_return;
    }
    // The failure is stored rather than handled in the catch block, so that success and failure
    // both pass the same expiry check before members are used.
    std::exception_ptr failure;
    try {
        // Calling the action inside the try also catches what it throws before returning a task.
        // The factories' lambdas read their captures during this call, so the waiting task does
        // not need them.
        QCoro::Task<void> change = m_submit(newPassword);
        co_await std::move(change);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) {
        co_return;
    }
    if (failure) {
        showAppSnackBar(
            m_localizer.catalogue().passwordUpdateFailed(failureReason(m_localizer.catalogue(), failure)));
    } else {
        // Emitted on success only; after a failure the typed texts stay for another attempt.
        emit fieldsCleared();
        showAppSnackBar(m_localizer.catalogue().passwordUpdated());
    }
    setBusy(false);
}

void ChangePasswordCardViewModel::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
