// Backs CertificationsSection, the office's card of certification badges:
// the company's badges, newest first, each with its title and image address
// (empty while it has no image), the upload dialog, and deletion after the
// confirmation.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class CertificationUploadDialogModel;

class CertificationsSectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // commonErrorWithDetail with the failure.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // {id, title, imagePath (shown through LocalImages; empty without an
    // image)}.
    Q_PROPERTY(KeyedListModel *badges READ badges CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    CertificationsSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                   QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString state() const;
    QString errorText() const { return m_certifications->error(); }
    KeyedListModel *badges() const { return m_rows; }

    // A new upload dialog's model, owned by the dialog (dispose()).
    Q_INVOKABLE CertificationUploadDialogModel *createUploadDialog();
    // certificationsDeleteBody with the badge's title.
    Q_INVOKABLE QString deleteBody(qint64 id) const;
    // After the confirmation's yes: the badge goes here and in the cloud.
    Q_INVOKABLE void deleteBadge(qint64 id);

signals:
    void changed();

private:
    void refresh();
    std::optional<CompanyCertification> find(qint64 id) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_certifications;
    KeyedListModel *m_rows =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("imagePath")},
                           QStringLiteral("id"), this);
};
