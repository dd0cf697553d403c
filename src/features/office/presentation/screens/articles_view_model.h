// Backs the articles section (ArticlesScreen): the company's catalogue from
// articlesProvider, laid out in one section per category of
// articleCategoriesProvider, with the stock rows of
// warehouseStockItemsProvider on the cards; the drop of a card on another
// section, the new category, the deletions, the article form and the
// warehouse page.
//
// Sections and cards are list models keyed by category name and article id
// and brought to each new value row by row, so that a value arriving while
// a card is dragged keeps the dragged card's delegate (and the drag).
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/label_enums.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/screens/warehouse_view_model.h"
#include "l10n/localizer.h"
#include "shared/models/tile_list_model.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class AppLocalizations;

// One section of the screen: a category name, the id of its row (none for a
// name that only articles carry) and its articles in their order.
struct ArticleSection {
    QString name;
    std::optional<qint64> categoryId;
    QList<ArticleCatalogItem> articles;

    bool operator==(const ArticleSection &) const = default;
};

// The sections: one per category row in the rows' order (possibly empty),
// then one per category name that no row carries, in the order of the first
// article (in the articles' order) that carries it.
QList<ArticleSection> buildArticleSections(const QList<ArticleCategoryRow> &categories,
                                           const QList<ArticleCatalogItem> &articles);

// The texts of an article's card: id, name, code, category, registration
// ("<short scheme label>: <number>"), ingredient (or "-"), dose
// (articlesStandardDose), stock (articlesStock with "<quantity> <unit>" or
// "—") and critical.
QVariantMap articleCardTexts(const AppLocalizations &texts, ProductAuthorizationScheme scheme,
                             const ArticleCatalogItem &article, const std::optional<WarehouseStockItem> &stock);

// A section as QML shows it: name (as stored), title (in capitals), hasId,
// categoryId (0 without a row), count, dropHint and the cards, one
// ArticleCardTile per article.
class ArticleSectionTile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ArticlesViewModel")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasId READ hasId NOTIFY changed)
    Q_PROPERTY(qint64 categoryId READ categoryId NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString dropHint READ dropHint NOTIFY changed)
    Q_PROPERTY(TileListModel *cards READ cards CONSTANT)

public:
    explicit ArticleSectionTile(QString name, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString title() const { return m_name.toUpper(); }
    bool hasId() const { return m_categoryId.has_value(); }
    qint64 categoryId() const { return m_categoryId.value_or(0); }
    int count() const { return m_cards->count(); }
    QString dropHint() const { return m_dropHint; }
    TileListModel *cards() const { return m_cards; }

    // Brings the section to the new values; the cards keep their tiles.
    void update(std::optional<qint64> categoryId, const QString &dropHint, const QList<QVariantMap> &cards);

signals:
    void changed();

private:
    QString m_name;
    std::optional<qint64> m_categoryId;
    QString m_dropHint;
    TileListModel *m_cards;
};

// A card as QML shows it: the map of articleCardTexts.
class ArticleCardTile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ArticlesViewModel")
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)

public:
    using QObject::QObject;

    QVariantMap card() const { return m_card; }
    void setCard(const QVariantMap &card);

signals:
    void cardChanged();

private:
    QVariantMap m_card;
};

class ArticlesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the office shell")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // "loading", "error" or "list": the articles first, then the categories.
    Q_PROPERTY(QString listState READ listState NOTIFY stateChanged)
    // commonErrorWithDetail of the provider that failed.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // One ArticleSectionTile per section, in their order.
    Q_PROPERTY(TileListModel *sections READ sections CONSTANT)

public:
    // The container and the localizer must outlive the view model.
    ArticlesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString listState() const { return m_state; }
    QString errorText() const { return m_errorText; }
    TileListModel *sections() const { return m_sections; }

    // Whether a section takes the article: one listed whose category is not
    // exactly the section's name.
    Q_INVOKABLE bool acceptsDrop(qint64 articleId, const QString &sectionName) const;
    // The drop of a card on a section it is accepted by: moves the article
    // there; once the local write has completed, the snack bar
    // articlesMovedTo (a failed write shows none and reaches the
    // uncaught-error hook).
    Q_INVOKABLE void dropArticle(qint64 articleId, const QString &sectionName);
    // The new-category dialog's answer: a name that is blank after trimming
    // does nothing; else the category is created for the current company
    // (the repository ignores an existing name).
    Q_INVOKABLE void createCategory(const QString &text);
    // The delete-category confirmation's text for a section of `count`
    // articles.
    Q_INVOKABLE QString deleteCategoryMessage(int count) const;
    Q_INVOKABLE void deleteCategory(qint64 categoryId);
    // The delete-article confirmation's text ("" for an article not listed).
    Q_INVOKABLE QString deleteArticleMessage(qint64 articleId) const;
    Q_INVOKABLE void deleteArticle(qint64 articleId);
    // The article form over the window of `context`: for the listed article
    // with that id, or for a new one (id 0).
    Q_INVOKABLE void openArticleForm(QQuickItem *context, qint64 articleId);
    // The warehouse page's view model, owned by the page.
    Q_INVOKABLE WarehouseViewModel *createWarehouseViewModel(QObject *page);

signals:
    void textsChanged();
    void stateChanged();

private:
    std::optional<ArticleCatalogItem> article(qint64 id) const;
    void refresh();
    static QCoro::Task<> moveArticle(QPointer<ArticlesViewModel> page, ProviderContainer &container,
                                     ArticleCatalogItem article, QString sectionName);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_articles;
    ProviderProperty *m_categories;
    ProviderProperty *m_stockItems;
    // Followed so that the registration label follows the company's country.
    ProviderProperty *m_scheme;
    QString m_state;
    QString m_errorText;
    TileListModel *m_sections;
};
