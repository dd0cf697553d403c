// Backs the create dialog of a campaign (CampaignCreateDialog): the name,
// the client and technician drop-downs over the lists read when the dialog
// opened, for an adulticide campaign the planned route read from a KML file,
// and the create with its three outcomes: created (the dialog closes),
// saved on this device only (the dialog closes and the orange snack bar
// campaignSavedNotSynced shows) and failed (the dialog stays open with
// commonSaveFailed of the error, in the language current when drawn).
//
// A KML file above 10 MiB is refused before it is read: the error box says
// campaignKmlTooLarge and an earlier choice stays. A file read off the UI
// thread that gives no route position is refused in the same way with
// campaignKmlNoRoute.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class CampaignCreateDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the campaigns screen")

    Q_PROPERTY(bool adulticide READ adulticide CONSTANT)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // commonNone first, then the clients' names.
    Q_PROPERTY(QStringList clientEntries READ clientEntries NOTIFY textsChanged)
    Q_PROPERTY(int clientIndex READ clientIndex NOTIFY choiceChanged)
    // commonUnassigned first, then the technicians' full names.
    Q_PROPERTY(QStringList technicianEntries READ technicianEntries NOTIFY textsChanged)
    Q_PROPERTY(int technicianIndex READ technicianIndex NOTIFY choiceChanged)
    // The chosen file's name, or campaignUploadKml.
    Q_PROPERTY(QString kmlButtonText READ kmlButtonText NOTIFY kmlChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The error box's text; empty without an error.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged)

public:
    // Maximum size of a KML file.
    static constexpr qint64 maxKmlBytes = 10 * 1024 * 1024;

    // The container and the localizer must outlive the model.
    CampaignCreateDialogModel(ProviderContainer &container, Localizer &localizer, bool adulticide,
                              QList<Client> clients, QStringList technicians, QObject *parent = nullptr);

    bool adulticide() const { return m_adulticide; }
    QString titleText() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QStringList clientEntries() const;
    int clientIndex() const { return m_clientIndex; }
    QStringList technicianEntries() const;
    int technicianIndex() const { return m_technicianIndex; }
    QString kmlButtonText() const;
    const std::optional<QString> &kmlText() const { return m_kmlText; }
    bool saving() const { return m_saving; }
    QString errorText() const;

    Q_INVOKABLE void chooseClient(int index);
    Q_INVOKABLE void chooseTechnician(int index);
    // The open dialog for one "kml" or "xml" file; a cancel keeps the choice.
    Q_INVOKABLE void chooseKml();
    // Nothing for a blank name.
    Q_INVOKABLE void create();
    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void textsChanged();
    void nameChanged();
    void choiceChanged();
    void kmlChanged();
    void savingChanged();
    void errorChanged();
    // The dialog is to close.
    void closeRequested();

private:
    using ErrorMessage = std::function<QString(const AppLocalizations &)>;

    static QCoro::Task<> pickKml(QPointer<CampaignCreateDialogModel> model);
    static QCoro::Task<> runCreate(QPointer<CampaignCreateDialogModel> model, ProviderContainer *container,
                                   bool adulticide, QString companyCode, QString name,
                                   std::optional<qint64> clientId, std::optional<QString> clientName,
                                   std::optional<QString> technician, std::optional<QString> kml);
    void setSaving(bool saving);
    void setError(ErrorMessage error);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    bool m_adulticide;
    QList<Client> m_clients;
    QStringList m_technicians;
    QString m_name;
    int m_clientIndex = 0;
    int m_technicianIndex = 0;
    std::optional<QString> m_kmlText;
    std::optional<QString> m_kmlFileName;
    bool m_saving = false;
    ErrorMessage m_error;
};
