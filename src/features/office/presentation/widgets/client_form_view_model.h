// Backs the client form dialog (ClientFormDialog.qml): the working values of
// one opening (the company code read once, the QR flag, the language
// selection and the language it started with, the password hiding) and the
// save. The texts of the fields stay in the dialog's fields; the save gets
// them all at once.
//
// Save: notice hours and coordinates are parsed strictly (see below); a new
// client needs a login e-mail and a password (else the snack bar
// clientFormCredentialsRequired and nothing is written); a new client gets
// its language after its creation when one was chosen; an edited client
// keeps its stored e-mail and password hash when those fields are empty and
// gets setLanguage only when the selection changed. Repository failures are
// not caught: they reach the uncaught-error hook and the dialog stays open.
#pragma once

#include "core/company_lists/client_repository.h"
#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "features/office/domain/entities/coordinate_text.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The texts of the form's fields as typed.
struct ClientFormFields {
    QString name;
    QString address;
    QString city;
    QString province;
    QString latitude;
    QString longitude;
    QString contactName;
    QString contactPhone;
    QString phone;
    QString noticeHours;
    QString notes;
    QString loginEmail;
    QString password;

    // From the dialog's map (keys as the member names; a missing key is empty).
    static ClientFormFields fromMap(const QVariantMap &map);
    QVariantMap toMap() const;
};

// The notice in hours: a whole decimal number (blanks around it and one
// leading sign allowed); 24 for any other text. A whole number beyond the
// 32-bit range the client card and the WhatsApp texts show gives none: the
// form refuses it rather than store what it cannot display.
std::optional<qint64> parseNoticeHours(const QString &text);
// A stored coordinate as the field shows it: its shortest decimal text, with
// ".0" after a whole number (41.9, 12.0); empty for none.
QString coordinateText(std::optional<double> value);

class ClientFormViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showClientFormDialog")

    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    // clientFormPortalAccessHelp with the company code.
    Q_PROPERTY(QString portalAccessHelpText READ portalAccessHelpText NOTIFY textsChanged)
    // commonLeaveBlankToKeep when editing, else empty.
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY textsChanged)
    // The fields' texts when the dialog opens, by the names of ClientFormFields.
    Q_PROPERTY(QVariantMap initialFields READ initialFields CONSTANT)
    Q_PROPERTY(bool qrCodeRequired READ qrCodeRequired WRITE setQrCodeRequired NOTIFY qrCodeRequiredChanged)
    // The drop-down's entries: the automatic entry, then the nine languages'
    // native names in their order.
    Q_PROPERTY(QStringList languageLabels READ languageLabels NOTIFY textsChanged)
    // The entry shown for the language selection.
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY languageChanged)
    Q_PROPERTY(QString languageSelection READ languageSelection NOTIFY languageChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    // Reads the company code now. Writes through clientRepositoryProvider's
    // repository, or the one given. The container and the localizer must
    // outlive the view model.
    ClientFormViewModel(ProviderContainer &container, Localizer &localizer, std::optional<Client> existing,
                        QObject *parent = nullptr, std::shared_ptr<ClientRepository> repository = {});

    bool editing() const { return m_existing.has_value(); }
    const QString &companyCode() const { return m_companyCode; }
    QString titleText() const;
    QString portalAccessHelpText() const;
    QString passwordHint() const;
    QVariantMap initialFields() const { return initialTexts().toMap(); }
    ClientFormFields initialTexts() const;

    bool qrCodeRequired() const { return m_qrCodeRequired; }
    void setQrCodeRequired(bool required);

    QStringList languageLabels() const;
    int languageIndex() const;
    QString languageSelection() const { return m_languageSelection; }
    const QString &initialLanguage() const { return m_initialLanguage; }
    // Sets the selection to the entry's value ("" for the automatic entry,
    // else the language's code).
    Q_INVOKABLE void chooseLanguage(int index);

    bool passwordHidden() const { return m_passwordHidden; }
    Q_INVOKABLE void togglePasswordHidden();

    bool saving() const { return m_saving; }
    // Saves the fields' texts; ignored while a save runs. On success
    // closeRequested() follows.
    Q_INVOKABLE void save(const QVariantMap &fields) { save(ClientFormFields::fromMap(fields)); }
    void save(const ClientFormFields &fields);

signals:
    void textsChanged();
    void qrCodeRequiredChanged();
    void languageChanged();
    void passwordHiddenChanged();
    void savingChanged();
    // Everything was written: the dialog closes.
    void closeRequested();

private:
    // The writes of a new client, then of an edited one.
    static QCoro::Task<> createClient(QPointer<ClientFormViewModel> form,
                                      std::shared_ptr<ClientRepository> repository, QString companyCode,
                                      QString name, std::optional<QString> notes,
                                      ClientRepository::CreateRequest request, QString language);
    static QCoro::Task<> updateClient(QPointer<ClientFormViewModel> form,
                                      std::shared_ptr<ClientRepository> repository,
                                      ClientRepository::UpdateRequest request,
                                      std::optional<QString> language);
    // Waits for the writes; the form (while shown) stops saving and closes
    // when they all succeeded. A failure goes on to the uncaught-error hook.
    static QCoro::Task<> runSave(QPointer<ClientFormViewModel> form, QCoro::Task<> writing);
    void setSaving(bool saving);
    void finishSave(bool done);

    Localizer &m_localizer;
    std::optional<Client> m_existing;
    std::shared_ptr<ClientRepository> m_repository;
    ProviderContainer &m_container;
    QString m_companyCode;
    bool m_qrCodeRequired = false;
    QString m_languageSelection;
    QString m_initialLanguage;
    bool m_passwordHidden = true;
    bool m_saving = false;
};
