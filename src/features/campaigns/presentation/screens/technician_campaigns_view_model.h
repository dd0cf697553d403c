// Backs TechnicianCampaignsScreen.qml, the campaigns section of the
// technician's home: the technician's adulticide campaigns, then the
// larvicide ones, each part loading, failing (commonErrorWithDetail, that
// part only), empty (its hint) or a list of tiles; and the pull-to-refresh,
// a full synchronisation of the company's data.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class TechnicianCampaignsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home for its campaigns section")
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY languageChanged)
    Q_PROPERTY(ProviderProperty *adulticide READ adulticide CONSTANT)
    Q_PROPERTY(ProviderProperty *larvicide READ larvicide CONSTANT)
    // Each one row per tile, keyed by id: id, name, subtitle, statusLabel,
    // statusColor, icon, route; in the provider's order (newest first).
    Q_PROPERTY(KeyedListModel *adulticideTiles READ adulticideTiles CONSTANT)
    Q_PROPERTY(KeyedListModel *larvicideTiles READ larvicideTiles CONSTANT)
    // The part's failure text, empty without one.
    Q_PROPERTY(QString adulticideError READ adulticideError NOTIFY listsChanged)
    Q_PROPERTY(QString larvicideError READ larvicideError NOTIFY listsChanged)
    // "loading", "error", "empty" or "list".
    Q_PROPERTY(QString adulticideState READ adulticideState NOTIFY listsChanged)
    Q_PROPERTY(QString larvicideState READ larvicideState NOTIFY listsChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    TechnicianCampaignsViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ProviderProperty *adulticide() const { return m_adulticide; }
    ProviderProperty *larvicide() const { return m_larvicide; }
    QString adulticideState() const { return stateOf(m_adulticide); }
    QString larvicideState() const { return stateOf(m_larvicide); }
    bool refreshing() const { return m_refreshing; }
    KeyedListModel *adulticideTiles() const { return m_adulticideTiles; }
    KeyedListModel *larvicideTiles() const { return m_larvicideTiles; }
    QString adulticideError() const { return m_adulticide->error(); }
    QString larvicideError() const { return m_larvicide->error(); }

    // The pull: runs _refresh unless one runs.
    Q_INVOKABLE void refresh();
    // Completes when the synchronisation has finished; without a session it
    // does nothing.
    QCoro::Task<void> _refresh();

signals:
    void languageChanged();
    void listsChanged();
    void refreshingChanged();

private:
    static QString stateOf(const ProviderProperty *list);
    template <typename Row> QVariantList tilesOf(const ProviderProperty *list, const QString &icon,
                                                 const QString &routePrefix) const;
    void setRefreshing(bool refreshing);
    // Brings the tiles to the lists and announces the lists.
    void refreshTiles();
    KeyedListModel *newTiles();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_adulticide;
    ProviderProperty *m_larvicide;
    KeyedListModel *m_adulticideTiles = newTiles();
    KeyedListModel *m_larvicideTiles = newTiles();
    bool m_refreshing = false;
};
