// Backs ChangePasswordCard: the checks of the three fields when the button
// is pressed (the current password against the stored hash, on a worker
// thread while the button is busy), the role's submit action, and the
// message of its outcome. The fields' texts are the QML fields' own; the
// view model asks for them to be emptied after a change.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppLocalizations;

// The messages under the three fields; empty where a field passes.
struct PasswordFieldErrors {
    QString current;
    QString newPassword;
    QString confirmation;

    bool any() const { return !current.isEmpty() || !newPassword.isEmpty() || !confirmation.isEmpty(); }
    bool operator==(const PasswordFieldErrors &) const = default;
};

class ChangePasswordCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString currentError READ currentError NOTIFY errorsChanged)
    Q_PROPERTY(QString newError READ newError NOTIFY errorsChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY errorsChanged)

public:
    // Completes when the change is done; fails with its reason otherwise.
    using SubmitAction = std::function<QCoro::Task<void>(QString newPassword)>;

    static constexpr int kMinLength = 6;

    // storedHash: the PasswordHash text of the current password, empty when
    // none is stored. The localizer must outlive the view model.
    ChangePasswordCardViewModel(Localizer &localizer, QString storedHash, SubmitAction submit,
                                QObject *parent = nullptr);
    ~ChangePasswordCardViewModel() override;

    // The card of the technician and of the client, over their rows.
    static ChangePasswordCardViewModel *forTechnician(ProviderContainer &container, Localizer &localizer,
                                                      const Technician &technician,
                                                      QObject *parent = nullptr);
    static ChangePasswordCardViewModel *forClient(ProviderContainer &container, Localizer &localizer,
                                                  const Client &client, QObject *parent = nullptr);

    // The texts as typed (never trimmed); currentMatches is whether the
    // current password matched the stored hash.
    static PasswordFieldErrors checkFields(const AppLocalizations &texts, const QString &current,
                                           const QString &newPassword, const QString &confirmation,
                                           bool currentMatches);
    // The reason of passwordUpdateFailed for a failed action.
    static QString failureReason(const AppLocalizations &texts, std::exception_ptr error);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    bool busy() const { return m_busy; }
    QString currentError() const { return m_errors.current; }
    QString newError() const { return m_errors.newPassword; }
    QString confirmationError() const { return m_errors.confirmation; }
    // The hash the next change checks the current password against (the
    // row changed meanwhile).
    void setStoredHash(QString storedHash) { m_storedHash = std::move(storedHash); }

    // Checks the fields and, when all pass, runs the action; does nothing
    // while a change runs.
    Q_INVOKABLE void submit(const QString &current, const QString &newPassword, const QString &confirmation);

signals:
    void textsChanged();
    void busyChanged();
    void errorsChanged();
    // The change is done: the fields empty themselves.
    void fieldsCleared();

private:
    QCoro::Task<> run(QString current, QString newPassword, QString confirmation);
    void setBusy(bool busy);

    Localizer &m_localizer;
    QString m_storedHash;
    SubmitAction m_submit;
    bool m_busy = false;
    PasswordFieldErrors m_errors;
    // Expires with the view model; a running change checks it after each wait.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
