// The view models of the registry's three dialogs (CompanyFormDialog for a
// new company and for a company's details, CompanyDeleteDialog for its
// deletion), each writing through LicenseActionsController, and the reading
// of what the form's fields hold. A write the registry refuses keeps the
// dialog open with what was typed and shows why in a snack bar above it; a
// write that succeeds closes the dialog.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

// What a confirmed create dialog asks the registry for: the code trimmed and
// upper-cased, the name trimmed, the e-mail trimmed (none when blank) and
// the password as typed (none when empty); none when the name or the code is
// blank, which stores nothing.
struct CompanyCreateRequest {
    QString companyCode;
    QString companyName;
    std::optional<QString> adminEmail;
    std::optional<QString> adminPassword;

    static std::optional<CompanyCreateRequest> read(const QString &name, const QString &code,
                                                    const QString &email, const QString &password);
    bool operator==(const CompanyCreateRequest &) const = default;
};

// What a confirmed edit dialog asks for: the name trimmed, the e-mail
// trimmed (none, which clears it, when blank) and a new password as typed
// (none, which keeps the stored one, when empty); none when the name is
// blank, which saves nothing, not even the password.
struct CompanyEditRequest {
    QString companyName;
    std::optional<QString> adminEmail;
    std::optional<QString> newPassword;

    static std::optional<CompanyEditRequest> read(const QString &name, const QString &email,
                                                  const QString &password);
    bool operator==(const CompanyEditRequest &) const = default;
};

// The snack bar of a registry write that failed: the code taken by another
// company, the code outside the registry's rule (or reserved), else the
// common error sentence with the error's text.
QString companyWriteErrorText(const AppLocalizations &texts, const QString &companyCode,
                              std::exception_ptr failure);

class CompanyFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's companies screen")
    // Editing an existing company (name, e-mail, new password) rather than
    // registering one (name, code, e-mail, password).
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // The fields' first contents.
    Q_PROPERTY(QString initialName READ initialName CONSTANT)
    Q_PROPERTY(QString initialEmail READ initialEmail CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // Registers a new company without `existing`, else edits it. The
    // container and the localizer must outlive the model.
    CompanyFormModel(ProviderContainer &container, Localizer &localizer,
                     std::optional<CompanyLicense> existing = std::nullopt, QObject *parent = nullptr);

    bool editing() const { return m_existing.has_value(); }
    QString title() const;
    QString initialName() const;
    QString initialEmail() const;
    bool busy() const { return m_busy; }

    // The confirming button: with a blank name (or, for a new company, a
    // blank code) the dialog closes and nothing is stored; otherwise the
    // write runs, and the dialog closes once it succeeded.
    Q_INVOKABLE void submit(const QString &name, const QString &code, const QString &email,
                            const QString &password);

signals:
    void busyChanged();
    void closeRequested();

private:
    void setBusy(bool busy);
    void write(QCoro::Task<> task, const QString &companyCode);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<CompanyLicense> m_existing;
    bool m_busy = false;
};

class CompanyDeleteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's companies screen")
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    CompanyDeleteModel(ProviderContainer &container, Localizer &localizer, CompanyLicense company,
                       QObject *parent = nullptr);

    QString companyName() const { return m_company.companyName; }
    bool busy() const { return m_busy; }

    // The delete button: deletes the company here and in the cloud; the
    // dialog closes once that succeeded.
    Q_INVOKABLE void confirm();

signals:
    void busyChanged();
    void closeRequested();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    CompanyLicense m_company;
    bool m_busy = false;
};
