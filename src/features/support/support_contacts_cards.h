// The view models of the two support cards: SupportCard (office and
// technician settings) offers the published contacts as buttons that open
// the mail program or a WhatsApp chat; SupportContactsAdminCard (operator
// settings) edits them.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/support/support_contacts.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The mail address with the subject "Vantoro <version> · <company code>",
// percent-encoded in UTF-8 as mail addresses require.
QUrl supportMailUrl(const QString &email, const QString &version, const QString &companyCode);
// "https://<host>/<digits>".
QUrl supportWhatsappUrl(const QString &host, const QString &digits);

class SupportCardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page that shows the card")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(ProviderProperty *contacts READ contacts CONSTANT)
    // The e-mail button's label and whether it shows; the WhatsApp button;
    // the unavailable line (no contacts, still loading, or both empty).
    Q_PROPERTY(QString email READ email NOTIFY contactsChanged)
    Q_PROPERTY(bool showsEmail READ showsEmail NOTIFY contactsChanged)
    Q_PROPERTY(bool showsWhatsapp READ showsWhatsapp NOTIFY contactsChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY contactsChanged)

public:
    // The localizer must outlive the view model.
    SupportCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ProviderProperty *contacts() const { return m_contacts; }
    QString email() const;
    bool showsEmail() const;
    bool showsWhatsapp() const;
    bool unavailable() const;

    // Open the mail program / the chat; a launch that fails or opens nothing
    // shows supportOpenFailed with the contact.
    Q_INVOKABLE void openEmail();
    Q_INVOKABLE void openWhatsapp();

signals:
    void languageChanged();
    void contactsChanged();

private:
    std::optional<SupportContacts> shown() const;
    void launch(QUrl url, QString contact);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_contacts;
};

// The fields take the contacts once, the first time there are some, unless
// the operator has typed already; later readings never overwrite them.
class SupportContactsAdminViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the operator's settings page that shows the card")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString whatsapp READ whatsapp WRITE setWhatsapp NOTIFY whatsappChanged)
    Q_PROPERTY(bool prefilled READ prefilled NOTIFY prefilledChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    SupportContactsAdminViewModel(ProviderContainer &container, Localizer &localizer,
                                  QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString whatsapp() const { return m_whatsapp; }
    void setWhatsapp(const QString &whatsapp);
    bool prefilled() const { return m_prefilled; }
    bool saving() const { return m_saving; }

    // Checks both fields, then updates the cloud row; the outcome shows as a
    // snack bar and the typed values stay.
    Q_INVOKABLE void save();

signals:
    void languageChanged();
    void emailChanged();
    void whatsappChanged();
    void prefilledChanged();
    void savingChanged();

private:
    void prefillOnce();
    void setSaving(bool saving);
    static QCoro::Task<> runSave(QPointer<SupportContactsAdminViewModel> card, ProviderContainer *container,
                                 Localizer *localizer, QString email, QString whatsapp);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_contacts;
    QString m_email;
    QString m_whatsapp;
    bool m_prefilled = false;
    // The operator has typed into a field.
    bool m_typed = false;
    bool m_saving = false;
};
