// Backs the contract stations dialog of one client
// (ContractStationsDialog.qml): the catalogue's articles that stations can
// be placed for and the completion over them, the chosen article, the
// series fields (prefix, first and last number), the generation with its
// checks, and the client's stations as rows with their subtitle, QR reset
// (after a confirmation) and deletion.
//
// Numbers are whole decimal numbers that fit in 32 bits; a series needs a
// prefix, first <= last and at most
// ClientContractStationRepository::kMaxRangeSize numbers, else the snack bar
// stationsCheckRange and nothing is written. A series that meets a code
// recorded meanwhile stops there with stationsSeriesClash.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppLocalizations;

// A station number as typed: blanks around it and one leading sign allowed;
// none unless it is a whole decimal number within 32 bits.
std::optional<int> parseStationNumber(const QString &text);

class ContractStationsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by showContractStationsDialog")

    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    // The company's articles (opaque); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *articles READ articles CONSTANT)
    // The client's stations (opaque); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *stations READ stations CONSTANT)
    Q_PROPERTY(bool hasEligibleArticles READ hasEligibleArticles NOTIFY articlesChanged)
    // The article field's text; the offers follow it.
    Q_PROPERTY(QString articleQuery READ articleQuery WRITE setArticleQuery NOTIFY articleQueryChanged)
    // The offers for the article field's text: {code, name, detail}, detail
    // being "<code> · <target activity>".
    Q_PROPERTY(QVariantList articleOptions READ articleOptions NOTIFY articleOptionsChanged)
    Q_PROPERTY(QString selectedArticleName READ selectedArticleName NOTIFY selectedArticleChanged)
    Q_PROPERTY(QString selectedArticleCode READ selectedArticleCode NOTIFY selectedArticleChanged)
    Q_PROPERTY(QString prefix READ prefix WRITE setPrefix NOTIFY fieldsChanged)
    Q_PROPERTY(QString firstNumber READ firstNumber WRITE setFirstNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString lastNumber READ lastNumber WRITE setLastNumber NOTIFY fieldsChanged)
    // One row per station in the list's order: {id (as text), label,
    // subtitle, registered}.
    Q_PROPERTY(QVariantList stationRows READ stationRows NOTIFY stationRowsChanged)

public:
    // The container and the localizer must outlive the view model.
    ContractStationsViewModel(ProviderContainer &container, Localizer &localizer, Client client,
                              QObject *parent = nullptr);

    const Client &client() const { return m_client; }
    QString titleText() const;
    ProviderProperty *articles() const { return m_articles; }
    ProviderProperty *stations() const { return m_stations; }

    // The articles stations can be placed for (target activity rodent
    // control or monitoring), by name in UTF-16 code-unit order.
    static QList<ArticleCatalogItem> _eligibleArticles(const QList<ArticleCatalogItem> &articles);
    // The eligible articles whose name or code contains the text (trimmed,
    // any case); all of them for an empty text.
    static QList<ArticleCatalogItem> matchingArticles(const QList<ArticleCatalogItem> &eligible,
                                                      const QString &text);
    // The station's subtitle: activity, article name (when the articles hold
    // its code), station code and QR state, joined by " · ".
    static QString stationSubtitle(const AppLocalizations &texts, const ClientContractStation &station,
                                   const QList<ArticleCatalogItem> &articles);
    // Whether a sticker was registered for the station.
    static bool qrRegistered(const ClientContractStation &station);

    bool hasEligibleArticles() const { return !eligible().isEmpty(); }
    QString articleQuery() const { return m_articleQuery; }
    void setArticleQuery(const QString &text);
    QVariantList articleOptions() const;
    const std::optional<ArticleCatalogItem> &selectedArticle() const { return m_selectedArticle; }
    QString selectedArticleName() const { return m_selectedArticle ? m_selectedArticle->name : QString(); }
    QString selectedArticleCode() const { return m_selectedArticle ? m_selectedArticle->code : QString(); }
    // Chooses the eligible article with that code (the field then shows its name).
    Q_INVOKABLE void chooseArticle(const QString &code);

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &text);
    QString firstNumber() const { return m_firstNumber; }
    void setFirstNumber(const QString &text);
    QString lastNumber() const { return m_lastNumber; }
    void setLastNumber(const QString &text);

    QVariantList stationRows() const;

    // Checks the form and starts the generation without waiting; a second
    // call while one runs starts another.
    Q_INVOKABLE void _generate();
    // Asks for the confirmation of the QR reset of the station
    // (resetQrConfirmationRequested); resetQrCode follows a yes.
    Q_INVOKABLE void _confirmAndResetQrCode(const QString &stationId);
    Q_INVOKABLE void resetQrCode(const QString &stationId);
    // Deletes the station at once, without waiting.
    Q_INVOKABLE void deleteStation(const QString &stationId);

signals:
    void textsChanged();
    void articlesChanged();
    void articleQueryChanged();
    void articleOptionsChanged();
    void selectedArticleChanged();
    void fieldsChanged();
    void stationRowsChanged();
    void resetQrConfirmationRequested(const QString &stationId, const QString &title, const QString &body,
                                      const QString &confirmText);

private:
    QList<ArticleCatalogItem> allArticles() const;
    QList<ArticleCatalogItem> eligible() const { return _eligibleArticles(allArticles()); }
    QList<ClientContractStation> currentStations() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    Client m_client;
    ProviderProperty *m_articles;
    ProviderProperty *m_stations;
    QString m_articleQuery;
    std::optional<ArticleCatalogItem> m_selectedArticle;
    QString m_prefix = QStringLiteral("T");
    QString m_firstNumber = QStringLiteral("1");
    QString m_lastNumber = QStringLiteral("15");
};
