// Backs OfficeCampaignsScreen, the office's campaigns section: two tabs
// (adulticide, larvicide), each the company's campaigns of its kind as cards
// (newest first) with their status chips; the create dialog of each kind
// (opened once the client and technician lists are read), the delete after
// a confirmation, and the view models of the review pages the cards open.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/campaigns/presentation/widgets/campaign_create_dialog_model.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class OfficeAdulticideDetailViewModel;
class OfficeLarvicideDetailViewModel;

// One tab's list: its state and cards.
class CampaignTabViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the campaigns screen")

    Q_PROPERTY(bool adulticide READ adulticide CONSTANT)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY listChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    // One row per campaign, keyed by id: id, title, subtitle, statusLabel,
    // statusColor.
    Q_PROPERTY(KeyedListModel *cards READ cards CONSTANT)

public:
    using Cards = std::function<QVariantList(const QVariant &rows, const AppLocalizations &texts)>;

    CampaignTabViewModel(ProviderProperty *rows, Localizer &localizer, bool adulticide, Cards cards,
                         QObject *parent);

    bool adulticide() const { return m_adulticide; }
    QString listState() const;
    QString errorText() const { return m_rows->error(); }
    QString emptyText() const;
    KeyedListModel *cards() const { return m_cards; }

signals:
    void listChanged();

private:
    void refresh();

    ProviderProperty *m_rows;
    Localizer &m_localizer;
    bool m_adulticide;
    Cards m_makeCards;
    KeyedListModel *m_cards =
        new KeyedListModel({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("subtitle"),
                            QStringLiteral("statusLabel"), QStringLiteral("statusColor")},
                           QStringLiteral("id"), this);
};

class OfficeCampaignsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(CampaignTabViewModel *adulticideTab READ adulticideTab CONSTANT)
    Q_PROPERTY(CampaignTabViewModel *larvicideTab READ larvicideTab CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    OfficeCampaignsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    CampaignTabViewModel *adulticideTab() const { return m_adulticideTab; }
    CampaignTabViewModel *larvicideTab() const { return m_larvicideTab; }

    // Reads the client and then the technician list and emits
    // createDialogReady with the dialog's model; a failing list goes to the
    // uncaught-error hook and no dialog opens.
    Q_INVOKABLE void openCreateDialog(bool adulticide);
    // Deletes the campaign here and in the cloud, without waiting.
    Q_INVOKABLE void deleteCampaign(bool adulticide, qint64 id);

    // The view models of the review pages, owned by the page.
    Q_INVOKABLE OfficeAdulticideDetailViewModel *createAdulticideDetail(QObject *page, qint64 id);
    Q_INVOKABLE OfficeLarvicideDetailViewModel *createLarvicideDetail(QObject *page, qint64 id);

signals:
    void textsChanged();
    void createDialogReady(CampaignCreateDialogModel *dialog);

private:
    static QCoro::Task<> readListsAndOpen(QPointer<OfficeCampaignsViewModel> self, ProviderContainer *container,
                                          bool adulticide);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    CampaignTabViewModel *m_adulticideTab;
    CampaignTabViewModel *m_larvicideTab;
};
