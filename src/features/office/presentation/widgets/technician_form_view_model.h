// Backs the technician form dialog (showTechnicianFormDialog): the registry
// fields, the hire date with its picker window, the active flag, the app
// sign-in (login e-mail and a password that is never read back), the save
// with its rules and the delete after a confirmation. Made by the
// technicians screen for one opening of the dialog; the dialog disposes it
// when it closes.
//
// Save: full name and technician code are required after trimming (else the
// snack bar technicianFormRequired, nothing written); phone and login e-mail
// are trimmed and stored as null when that leaves them empty; the password is
// sent exactly as typed, or null when the field is empty (editing: the stored
// hash stays). A repository failure keeps the dialog open and reaches the
// uncaught-error hook.
#pragma once

#include "core/company_lists/technician_repository.h"
#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "features/office/presentation/widgets/master_data_form.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class TechnicianFormViewModel : public MasterDataForm {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technicians screen")

    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString technicianCode READ technicianCode WRITE setTechnicianCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString loginEmail READ loginEmail WRITE setLoginEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    // The hire date written out, or commonNotSpecifiedFem.
    Q_PROPERTY(QString hireDateText READ hireDateText NOTIFY hireDateChanged)
    // The picker: its window and the day it opens on (ISO days).
    Q_PROPERTY(QString pickerFirstDate READ pickerFirstDate CONSTANT)
    Q_PROPERTY(QString pickerLastDate READ pickerLastDate CONSTANT)
    Q_PROPERTY(QString pickerInitialDate READ pickerInitialDate NOTIFY hireDateChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY fieldsChanged)
    // The password's hint: commonLeaveBlankToKeep when editing, else "".
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY textsChanged)

public:
    // Creates a technician without `existing`, else edits it. The container
    // and the localizer must outlive the view model.
    TechnicianFormViewModel(ProviderContainer &container, Localizer &localizer,
                            std::optional<Technician> existing, QObject *parent = nullptr);

    bool editing() const { return m_existing.has_value(); }
    const std::optional<Technician> &existing() const { return m_existing; }
    QString titleText() const;
    QString fullName() const { return m_fullName; }
    void setFullName(const QString &text);
    QString technicianCode() const { return m_technicianCode; }
    void setTechnicianCode(const QString &text);
    QString phone() const { return m_phone; }
    void setPhone(const QString &text);
    QString loginEmail() const { return m_loginEmail; }
    void setLoginEmail(const QString &text);
    QString password() const { return m_password; }
    void setPassword(const QString &text);
    const std::optional<QDateTime> &hireDate() const { return m_hireDate; }
    QString hireDateText() const;
    QString pickerFirstDate() const;
    QString pickerLastDate() const { return m_pickerLastDate; }
    QString pickerInitialDate() const;
    bool active() const { return m_active; }
    void setActive(bool active);
    bool passwordHidden() const { return m_passwordHidden; }
    QString passwordHint() const;

    // A day picked in the picker (ISO); there is no way to remove the date.
    Q_INVOKABLE void setHireDate(const QString &isoDate);
    Q_INVOKABLE void togglePasswordHidden();
    // Checks, writes, and asks the dialog to close. Ignored while busy.
    Q_INVOKABLE void save();
    // Asks for the delete confirmation (editing only).
    Q_INVOKABLE void requestDelete();
    // The user confirmed: deletes the technician, then closes the form.
    Q_INVOKABLE void confirmDelete();

signals:
    void textsChanged();
    void fieldsChanged();
    void hireDateChanged();

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<Technician> m_existing;
    QString m_fullName;
    QString m_technicianCode;
    QString m_phone;
    QString m_loginEmail;
    QString m_password;
    std::optional<QDateTime> m_hireDate;
    bool m_active = true;
    bool m_passwordHidden = true;
    QString m_pickerLastDate;
};
