// The articles section: sections by category, cards, drops and deletions.
#include "features/office/presentation/screens/articles_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/labels.h"
#include "core/interventions/intervention_providers.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/screens/warehouse_view_model.h"
#include "features/office/presentation/widgets/article_numbers.h"
#include "features/office/presentation/widgets/office_dialogs.h"
#include "features/office/presentation/widgets/schedule_texts.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QQuickItem>

// The hash holds positions rather than pointers, because appending to the list can move its
// elements. With categories A and B and articles in B, C and C, the result is A (empty), B with
// one article and C with two, where C has no id.
QList<ArticleSection> buildArticleSections(const QList<ArticleCategoryRow> &categories,
                                           const QList<ArticleCatalogItem> &articles)
{
    QList<ArticleSection> sections;
    QHash<QString, qsizetype> indexByName;
    for (const ArticleCategoryRow &category : categories) {
        // When two rows share a name, the first one gives the section its place and its id; the
        // second adds nothing.
        if (!indexByName.contains(category.name)) {
            indexByName.insert(category.name, sections.size());
            sections.append({category.name, category.id, {}});
        }
    }
    for (const ArticleCatalogItem &article : articles) {
        auto found = indexByName.constFind(article.category);
        if (found == indexByName.cend()) {
            // The size is read before the append, so it is the index the new section is about to
            // get.
            found = indexByName.insert(article.category, sections.size());
            sections.append({article.category, std::nullopt, {}});
        }
        sections[found.value()].articles.append(article);
    }
    return sections;
}

// Builds the card as a plain map, so that ArticleCardTile::setCard() can tell by comparison
// whether anything shown has changed. The id entry also supplies the key by which a tile is found
// again.
QVariantMap articleCardTexts(const AppLocalizations &texts, ProductAuthorizationScheme scheme,
                             const ArticleCatalogItem &article,
                             const std::optional<WarehouseStockItem> &stock)
{
    return {
        {QStringLiteral("id"), article.id},
        {QStringLiteral("name"), article.name},
        {QStringLiteral("code"), article.code},
        {QStringLiteral("category"), article.category},
        {QStringLiteral("registration"),
         productAuthorizationLabel(texts, scheme, true) + QStringLiteral(": ") + article.registrationNumber},
        {QStringLiteral("ingredient"),
         article.activeIngredient.isEmpty() ? QStringLiteral("-") : article.activeIngredient},
        {QStringLiteral("dose"),
         texts.articlesStandardDose(quantityText(article.standardDose, texts.localeName()), article.unit)},
        {QStringLiteral("stock"), texts.articlesStock(stockQuantityText(article, stock, texts.localeName()))},
        {QStringLiteral("critical"), isCriticalStock(article, stock)},
    };
}

ArticleSectionTile::ArticleSectionTile(QString name, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_cards(new TileListModel(this))
{
    // count is read straight from the card model, so the model's own signal has to be passed on
    // for bindings on count to update.
    connect(m_cards, &TileListModel::countChanged, this, &ArticleSectionTile::changed);
}

void ArticleSectionTile::update(std::optional<qint64> categoryId, const QString &dropHint,
                                const QList<QVariantMap> &cards)
{
    // Keys and cards share one order, and both callbacks below use the index of a key to pick its
    // card. The keys are article ids, so an edited name or dose updates the tile in place.
    QStringList keys;
    for (const QVariantMap &card : cards) {
        keys.append(card.value(QStringLiteral("id")).toString());
    }
    m_cards->reconcile(
        keys,
        [&](int index) {
            auto *tile = new ArticleCardTile;
            tile->setCard(cards.at(index));
            return tile;
        },
        [&](QObject *tile, int index) { static_cast<ArticleCardTile *>(tile)->setCard(cards.at(index)); });
    // The cards report their own changes, so this signal is sent only when the row id or the hint
    // differs.
    if (categoryId != m_categoryId || dropHint != m_dropHint) {
        m_categoryId = categoryId;
        m_dropHint = dropHint;
        emit changed();
    }
}

void ArticleCardTile::setCard(const QVariantMap &card)
{
    // Every refresh passes through here for cards that stay, and the comparison keeps unchanged
    // ones from re-evaluating their bindings.
    if (card != m_card) {
        m_card = card;
        emit cardChanged();
    }
}

// All four properties are created before the first refresh(), which reads each of them once the
// list can be shown.
ArticlesViewModel::ArticlesViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_sections(new TileListModel(this))
{
    const ProviderProperty::ErrorText errorText = schedule_texts::errorText(localizer);
    m_articles = new ProviderProperty(
        container, articlesProvider, this,
        [](const QList<ArticleCatalogItem> &rows) { return QVariant::fromValue(rows); }, errorText);
    m_categories = new ProviderProperty(
        container, articleCategoriesProvider, this,
        [](const QList<ArticleCategoryRow> &rows) { return QVariant::fromValue(rows); }, errorText);
    m_stockItems = new ProviderProperty(
        container, warehouseStockItemsProvider, this,
        [](const QList<WarehouseStockItem> &rows) { return QVariant::fromValue(rows); }, errorText);
    // The scheme travels as an int and is cast back in refresh(). It gets no error text, since
    // only the articles and the categories decide the error state.
    m_scheme = new ProviderProperty(
        container, productAuthorizationSchemeProvider, this,
        [](ProductAuthorizationScheme scheme) { return QVariant(static_cast<int>(scheme)); });
    for (ProviderProperty *watched : {m_articles, m_categories, m_stockItems, m_scheme}) {
        connect(watched, &ProviderProperty::changed, this, &ArticlesViewModel::refresh);
    }
    // Card texts and drop hints are finished strings, so a new language needs a rebuild besides
    // the signal for tr.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        refresh();
    });
    refresh();
}

std::optional<ArticleCatalogItem> ArticlesViewModel::article(qint64 id) const
{
    // If the variant holds no such list, value() gives an empty one and the loop finds nothing.
    // The result is a copy, so it stays valid when the provider's value is replaced.
    for (const ArticleCatalogItem &row : m_articles->value().value<QList<ArticleCatalogItem>>()) {
        if (row.id == id) {
            return row;
        }
    }
    return std::nullopt;
}

// Settles the state first and lays out the sections only when both lists are there. The stock rows
// and the scheme are left out of that test, so a slow or failed stock query does not hide the
// catalogue.
void ArticlesViewModel::refresh()
{
    QString state = QStringLiteral("list");
    QString error;
    // The loop stops at the first property that is not ready, so the order counts: articles still
    // loading show "loading" even if the categories have already failed.
    for (ProviderProperty *watched : {m_articles, m_categories}) {
        if (watched->hasError()) {
            state = QStringLiteral("error");
            error = watched->error();
            break;
        }
        if (!watched->hasValue()) {
            state = QStringLiteral("loading");
            break;
        }
    }
    if (state != m_state || error != m_errorText) {
        m_state = state;
        m_errorText = error;
        emit stateChanged();
    }
    // The sections are left as they are while loading or after an error, so the next good value is
    // reconciled with the existing tiles instead of starting from none.
    if (state != QLatin1String("list")) {
        return;
    }
    QHash<QString, WarehouseStockItem> stockByCode;
    for (const WarehouseStockItem &item : m_stockItems->value().value<QList<WarehouseStockItem>>()) {
        // Stock is matched to articles by code, not by id. If two stock rows have the same code,
        // the later one replaces the earlier.
        stockByCode.insert(item.articleCode, item);
    }
    // A variant without a number reads as 0, so until the scheme arrives the label is that of the
    // enumerator with value 0; the scheme's changed signal then corrects it.
    const auto scheme = static_cast<ProductAuthorizationScheme>(m_scheme->value().toInt());
    const AppLocalizations &texts = m_localizer.catalogue();
    const QList<ArticleSection> sections =
        buildArticleSections(m_categories->value().value<QList<ArticleCategoryRow>>(),
                             m_articles->value().value<QList<ArticleCatalogItem>>());
    // Section names can serve as keys because buildArticleSections() gives each name one section
    // only.
    QStringList keys;
    QList<QList<QVariantMap>> cards;
    for (const ArticleSection &section : sections) {
        keys.append(section.name);
        QList<QVariantMap> sectionCards;
        for (const ArticleCatalogItem &article : section.articles) {
            const auto stock = stockByCode.constFind(article.code);
            sectionCards.append(
                articleCardTexts(texts, scheme, article,
                                 stock == stockByCode.cend() ? std::nullopt : std::optional(stock.value())));
        }
        cards.append(sectionCards);
    }
    // Shared by new and existing tiles, so a new section has its cards and hint before it is
    // handed to the model.
    const auto update = [&](QObject *tile, int index) {
        static_cast<ArticleSectionTile *>(tile)->update(
            sections.at(index).categoryId, texts.articlesDropHere(sections.at(index).name), cards.at(index));
    };
    m_sections->reconcile(
        keys,
        [&](int index) {
            // The name is set only here: it is the tile's key, and QML reads it as a constant
            // property. A renamed category therefore gets a new tile.
            auto *tile = new ArticleSectionTile(sections.at(index).name);
            update(tile, index);
            return tile;
        },
        update);
}

bool ArticlesViewModel::acceptsDrop(qint64 articleId, const QString &sectionName) const
{
    const std::optional<ArticleCatalogItem> dragged = article(articleId);
    // The comparison is exact, so names that differ only in case count as different sections.
    return dragged && dragged->category != sectionName;
}

void ArticlesViewModel::dropArticle(qint64 articleId, const QString &sectionName)
{
    const std::optional<ArticleCatalogItem> dropped = article(articleId);
    // Tests again what acceptsDrop() tested, because the list may have changed while the card was
    // being dragged.
    if (dropped && dropped->category != sectionName) {
        UncaughtErrors::runDetached(moveArticle(this, m_container, *dropped, sectionName));
    }
}

// Static, with what it needs passed in, because the view model may be destroyed while the write
// runs. The article and the name are copied into the coroutine; the container is only referenced
// and must outlive it.
QCoro::Task<> ArticlesViewModel::moveArticle(QPointer<ArticlesViewModel> page, ProviderContainer &container,
                                             ArticleCatalogItem article, QString sectionName)
{
    // Held in a local so that the repository handle lives on across the suspension below.
    const auto repository = container.read(articleRepositoryProvider);
    co_await repository->updateCategory(article.id, sectionName);
    // Announced only once the move is written, and only while the screen
    // that started it is still shown.
    if (!page) {
        // The QPointer turns null when the view model is destroyed, and the message below needs
        // its localizer. The move itself is already written at this point.
        co_return;
    }
    showAppSnackBar(page->m_localizer.catalogue().articlesMovedTo(article.name, sectionName));
}

void ArticlesViewModel::createCategory(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty()) {
        return;
    }
    // The company code is read at the moment of the call. Nothing is added to the sections here;
    // they change only through refresh(), when a followed property changes.
    UncaughtErrors::runDetached(m_container.read(articleCategoryRepositoryProvider)
                                    ->create(m_container.read(currentCompanyCodeProvider), name));
}

QString ArticlesViewModel::deleteCategoryMessage(int count) const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return count > 0 ? texts.articlesDeleteCategoryWithItems(count) : texts.articlesDeleteCategoryEmpty();
}

void ArticlesViewModel::deleteCategory(qint64 categoryId)
{
    // Only the category id is passed on. If articles still carry the name once the row has gone,
    // buildArticleSections() gives them a section without an id.
    UncaughtErrors::runDetached(m_container.read(articleCategoryRepositoryProvider)->remove(categoryId));
}

QString ArticlesViewModel::deleteArticleMessage(qint64 articleId) const
{
    const std::optional<ArticleCatalogItem> shown = article(articleId);
    // The name and code come from the current list, so the question shows the article as it is
    // when asked.
    return shown ? m_localizer.catalogue().articlesDeleteArticleBody(shown->name, shown->code) : QString();
}

void ArticlesViewModel::deleteArticle(qint64 articleId)
{
    UncaughtErrors::runDetached(m_container.read(articleRepositoryProvider)->remove(articleId));
}

void ArticlesViewModel::openArticleForm(QQuickItem *context, qint64 articleId)
{
    // Id 0 means a new article and is never looked up in the list.
    UncaughtErrors::runDetached(showArticleFormDialog(context, m_container, m_localizer,
                                                      articleId != 0 ? article(articleId) : std::nullopt));
}

WarehouseViewModel *ArticlesViewModel::createWarehouseViewModel(QObject *page)
{
    // The page becomes the QObject parent, so the view model is deleted with it. Having a parent
    // also keeps the QML engine from taking ownership of the returned object.
    return new WarehouseViewModel(m_container, m_localizer, page);
}
