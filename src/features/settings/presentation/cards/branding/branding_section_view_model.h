// Backs BrandingSection, the office's card of the report letterhead: the
// seven text fields, filled once from the first branding row that arrives
// (what the user types afterwards is never overwritten by a later row), the
// logo tile (the picked image not yet saved, else the stored logo, else the
// shop-front icon), and the save, busy for its whole run, that stores the
// trimmed texts (an empty one as none) with the picked logo.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "platform/file_picker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <array>
#include <optional>

class BrandingSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString vatNumber READ vatNumber WRITE setVatNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY fieldsChanged)
    Q_PROPERTY(QString footerNote READ footerNote WRITE setFooterNote NOTIFY fieldsChanged)
    // The file the tile shows (through LocalImages): the picked file, else
    // the stored logo; empty for the icon. A stored logo that gives no image
    // shows the icon too. The revision tells a new file under the same name
    // from the one shown before.
    Q_PROPERTY(QString logoPath READ logoPath NOTIFY logoChanged)
    Q_PROPERTY(QString logoRevision READ logoRevision NOTIFY logoChanged)
    Q_PROPERTY(bool hasPendingLogo READ hasPendingLogo NOTIFY logoChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    enum Field { DisplayName, Address, VatNumber, Phone, Email, Website, FooterNote, FieldCount };

    // The container and the localizer must outlive the view model.
    BrandingSectionViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString field(Field field) const { return m_fields[field]; }
    void setField(Field field, const QString &text);
    QString displayName() const { return m_fields[DisplayName]; }
    QString address() const { return m_fields[Address]; }
    QString vatNumber() const { return m_fields[VatNumber]; }
    QString phone() const { return m_fields[Phone]; }
    QString email() const { return m_fields[Email]; }
    QString website() const { return m_fields[Website]; }
    QString footerNote() const { return m_fields[FooterNote]; }
    void setDisplayName(const QString &text) { setField(DisplayName, text); }
    void setAddress(const QString &text) { setField(Address, text); }
    void setVatNumber(const QString &text) { setField(VatNumber, text); }
    void setPhone(const QString &text) { setField(Phone, text); }
    void setEmail(const QString &text) { setField(Email, text); }
    void setWebsite(const QString &text) { setField(Website, text); }
    void setFooterNote(const QString &text) { setField(FooterNote, text); }
    QString logoPath() const;
    QString logoRevision() const;
    bool hasPendingLogo() const { return m_pendingLogo.has_value(); }
    bool saving() const { return m_saving; }
    // Whether the fields were filled from a stored row.
    bool filled() const { return m_filled; }

    // The open dialog for an image: a chosen file becomes the pending logo,
    // a cancel changes nothing.
    Q_INVOKABLE void pickLogo();
    // Stores the fields and the pending logo; does nothing while saving. On
    // success the pending logo goes (the tile shows the stored file) and
    // brandingSaved shows.
    Q_INVOKABLE void save();

signals:
    void textsChanged();
    void fieldsChanged();
    void logoChanged();
    void savingChanged();

private:
    void rowChanged();
    void setSaving(bool saving);
    static QCoro::Task<> pick(QPointer<BrandingSectionViewModel> model);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_branding;
    std::array<QString, FieldCount> m_fields;
    std::optional<PickedFile> m_pendingLogo;
    // Tells one picked file from the next one at the same path.
    int m_pickCount = 0;
    bool m_filled = false;
    bool m_saving = false;
};
