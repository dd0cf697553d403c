// The warehouse page: the movement card and the stock table.
#include "features/office/presentation/screens/warehouse_view_model.h"

#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/labels.h"
#include "core/interventions/intervention_providers.h"
#include "core/session/session_providers.h"
#include "features/office/presentation/providers/office_providers.h"
#include "features/office/presentation/widgets/article_numbers.h"
#include "features/office/presentation/widgets/master_data_form.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

// The page shows the product search field of the field-work module: its
// module is registered wherever the page is linked.
Q_IMPORT_QML_PLUGIN(Vantoro_TechnicianPlugin)

namespace {

// Returns a copy, so a caller may pass a temporary hash, as previewItems() does.
std::optional<WarehouseStockItem> stockOf(const QHash<QString, WarehouseStockItem> &stockByCode,
                                          const QString &code)
{
    const auto found = stockByCode.constFind(code);
    return found == stockByCode.cend() ? std::nullopt : std::optional(found.value());
}

QVariantMap previewItem(const QString &label, const QString &value, bool critical = false)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("critical"), critical}};
}

} // namespace

// An article without a stock row shows a dash, which keeps "no record" apart from a recorded
// quantity of zero.
QString stockQuantityText(const ArticleCatalogItem &article, const std::optional<WarehouseStockItem> &stock,
                          const QString &localeName)
{
    return stock ? quantityText(stock->quantityOnHand, localeName) + QLatin1Char(' ') + article.unit
                 : QStringLiteral("—");
}

// Strictly below the threshold: with a threshold of 5, a stock of 4.9 is critical and 5 is not.
// Without a stock row an article is not critical, whatever its threshold.
bool isCriticalStock(const ArticleCatalogItem &article, const std::optional<WarehouseStockItem> &stock)
{
    return stock && stock->quantityOnHand < article.criticalStockThreshold;
}

// Takes the articles by value, because it sorts them in place and returns them.
QList<ArticleCatalogItem> stockTableOrder(QList<ArticleCatalogItem> articles,
                                          const QHash<QString, WarehouseStockItem> &stockByCode)
{
    // Stable, so articles that compare equal (same critical flag, names differing at most in
    // letter case) keep the provider's order and do not swap places between refreshes.
    std::stable_sort(articles.begin(), articles.end(),
                     [&](const ArticleCatalogItem &a, const ArticleCatalogItem &b) {
                         const bool aCritical = isCriticalStock(a, stockOf(stockByCode, a.code));
                         const bool bCritical = isCriticalStock(b, stockOf(stockByCode, b.code));
                         // The critical flag outweighs the name: "Zeta" with 2 on hand and a
                         // threshold of 5 comes before "Alpha" with 9 on hand and the same
                         // threshold.
                         if (aCritical != bCritical) {
                             return aCritical;
                         }
                         // Compares character codes, not the language's alphabet, so a name
                         // starting with "é" comes after one starting with "z".
                         return a.name.toLower() < b.name.toLower();
                     });
    return articles;
}

WarehouseViewModel::WarehouseViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    const ProviderProperty::ErrorText errorText = localizedErrorText(localizer);
    m_articles = new ProviderProperty(
        container, articlesProvider, this,
        [](const QList<ArticleCatalogItem> &rows) { return QVariant::fromValue(rows); }, errorText);
    m_stockItems = new ProviderProperty(
        container, warehouseStockItemsProvider, this,
        [](const QList<WarehouseStockItem> &rows) { return QVariant::fromValue(rows); }, errorText);
    // Carried as an int, which previewItems() casts back to the enum.
    m_scheme = new ProviderProperty(
        container, productAuthorizationSchemeProvider, this,
        [](ProductAuthorizationScheme scheme) { return QVariant(static_cast<int>(scheme)); });
    connect(m_articles, &ProviderProperty::changed, this, &WarehouseViewModel::refresh);
    connect(m_stockItems, &ProviderProperty::changed, this, &WarehouseViewModel::refresh);
    // The scheme affects just one label of the preview, so the table is not built again.
    connect(m_scheme, &ProviderProperty::changed, this, &WarehouseViewModel::selectionChanged);
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit selectionChanged();
    });
    refresh();
}

QList<ArticleCatalogItem> WarehouseViewModel::articleRows() const
{
    return m_articles->value().value<QList<ArticleCatalogItem>>();
}

QHash<QString, WarehouseStockItem> WarehouseViewModel::stockByCode() const
{
    QHash<QString, WarehouseStockItem> byCode;
    for (const WarehouseStockItem &item : m_stockItems->value().value<QList<WarehouseStockItem>>()) {
        // insert() replaces, so if a code occurs twice the later row counts.
        byCode.insert(item.articleCode, item);
    }
    return byCode;
}

// Only the articles decide. Missing stock rows leave the table in place with dashes as quantities,
// and an empty catalogue still counts as "list".
QString WarehouseViewModel::listState() const
{
    if (m_articles->hasError()) {
        return QStringLiteral("error");
    }
    return m_articles->hasValue() ? QStringLiteral("list") : QStringLiteral("loading");
}

// Joins articles and stock from scratch whenever either provider changes, since a new quantity can
// also move an article up or down in the order.
void WarehouseViewModel::refresh()
{
    const QHash<QString, WarehouseStockItem> stock = stockByCode();
    QList<QVariantMap> rows;
    for (const ArticleCatalogItem &article : stockTableOrder(articleRows(), stock)) {
        const std::optional<WarehouseStockItem> row = stockOf(stock, article.code);
        rows.append(QVariantMap{
            {QStringLiteral("code"), article.code},
            {QStringLiteral("name"), article.name},
            {QStringLiteral("subtitle"), article.code + QStringLiteral(" · ") + article.category},
            {QStringLiteral("quantityText"), stockQuantityText(article, row, m_localizer.localeName())},
            {QStringLiteral("critical"), isCriticalStock(article, row)},
        });
    }
    m_stockRows->setRows(rows);
    // Sent on each run, even for equal rows, because listState() is worked out from the provider
    // at reading and may have changed without them.
    emit tableChanged();
    // The preview shows the stock row as it is now.
    emit selectionChanged();
}

QVariantList WarehouseViewModel::previewItems() const
{
    if (!m_selected) {
        return {};
    }
    const AppLocalizations &texts = m_localizer.catalogue();
    const ArticleCatalogItem &article = *m_selected;
    // m_selected is a copy made when the article was chosen, while the stock is looked up again by
    // its code. The quantity thus follows later movements; the article's own fields, the threshold
    // included, stay as chosen.
    const std::optional<WarehouseStockItem> stock = stockOf(stockByCode(), article.code);
    // toInt() gives 0 for an empty QVariant, so without a scheme the label is that of the enum's
    // value 0.
    const auto scheme = static_cast<ProductAuthorizationScheme>(m_scheme->value().toInt());
    QVariantList items{
        previewItem(texts.warehouseCode(), article.code),
        previewItem(texts.articleFormCategory(), article.category),
        previewItem(productAuthorizationLabel(texts, scheme, true), article.registrationNumber),
    };
    // Left out when empty, so the preview has five or six items and those after the third have no
    // fixed position.
    if (!article.activeIngredient.isEmpty()) {
        items.append(previewItem(texts.articleFormActiveIngredient(), article.activeIngredient));
    }
    items.append(
        previewItem(texts.articleFormStandardDose(), quantityText(article.standardDose, texts.localeName()) +
                                                         QLatin1Char(' ') + article.unit));
    items.append(previewItem(texts.warehouseCurrentStock(),
                             stockQuantityText(article, stock, texts.localeName()),
                             isCriticalStock(article, stock)));
    return items;
}

void WarehouseViewModel::setDirection(int direction)
{
    // 1 means discharge; any other number, negative ones included, means load.
    const auto chosen =
        direction == 1 ? WarehouseMovementDirection::discharge : WarehouseMovementDirection::load;
    if (chosen != m_direction) {
        m_direction = chosen;
        emit formChanged();
    }
}

void WarehouseViewModel::setQuantity(const QString &text)
{
    // Kept as typed and not parsed before submit(), so a half-typed number is no error yet.
    if (text != m_quantity) {
        m_quantity = text;
        emit formChanged();
    }
}

void WarehouseViewModel::setReason(const QString &text)
{
    if (text != m_reason) {
        m_reason = text;
        emit formChanged();
    }
}

QString WarehouseViewModel::quantityLabel() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    return m_selected ? texts.warehouseQuantityWithUnit(m_selected->unit) : texts.warehouseQuantity();
}

void WarehouseViewModel::selectArticle(const QString &articleCode)
{
    const QList<ArticleCatalogItem> articles = articleRows();
    const auto found =
        std::find_if(articles.cbegin(), articles.cend(),
                     [&](const ArticleCatalogItem &article) { return article.code == articleCode; });
    // An unknown code leaves the earlier selection as it is and announces nothing.
    if (found == articles.cend()) {
        return;
    }
    m_selected = *found;
    emit selectionChanged();
    // Sent although m_submitting has not changed: whether submit() goes ahead depends on the
    // selection too.
    emit submittingChanged();
}

void WarehouseViewModel::submit()
{
    // While a movement is being recorded a second press is ignored, so it is not recorded twice.
    if (!m_selected || m_submitting) {
        return;
    }
    const std::optional<double> quantity = parseFiniteDecimal(m_quantity);
    const QString reason = m_reason.trimmed();
    // The direction says which way the stock moves, so the quantity must be positive: taking out 5
    // is a discharge of 5, not a load of -5. A reason made of blanks counts as missing.
    if (!quantity || *quantity <= 0 || reason.isEmpty()) {
        showAppSnackBar(m_localizer.catalogue().warehouseCheckInput());
        return;
    }
    // Must come before the task starts: a recording that finishes without suspending clears the
    // flag within the next call. Set afterwards, it would stay on and block further submits.
    setSubmitting(true);
    UncaughtErrors::runDetached(_submit(this, m_container, *m_selected, m_direction, reason, *quantity));
}

// Works on copies of the input and reaches the page through a QPointer, so during the wait the
// user may edit the form or leave the page. The container is a reference and has to outlive the
// task.
QCoro::Task<> WarehouseViewModel::_submit(QPointer<WarehouseViewModel> page, ProviderContainer &container,
                                          ArticleCatalogItem article, WarehouseMovementDirection direction,
                                          QString reason, double quantity)
{
    const std::shared_ptr<WarehouseMovementRepository> repository =
        container.read(warehouseMovementRepositoryProvider);
    std::exception_ptr failure;
    try {
        // The call itself stands inside the try, so an exception thrown before there is a task to
        // await is handled like a failed recording.
        QCoro::Task<void> recording = repository->recordManualMovement(
            article.code, container.read(currentCompanyCodeProvider), direction, reason, quantity);
        co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    // Without the page there is no form to reset and no message to show, but a failure is still
    // passed on to runDetached().
    if (!page) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    if (failure) {
        // Before the rethrow, as nothing after it runs. Selection, quantity and reason are kept,
        // so the user can submit again.
        page->setSubmitting(false);
        std::rethrow_exception(failure);
    }
    // Names the article that was recorded, from the task's own copy; m_selected may be another one
    // by now.
    showAppSnackBar(page->m_localizer.catalogue().warehouseMovementRecorded(article.name));
    // The fields are cleared before the first signal, so a handler that reads several of them does
    // not see a half-reset form.
    page->m_selected.reset();
    page->m_quantity.clear();
    page->m_reason.clear();
    page->m_direction = WarehouseMovementDirection::load;
    emit page->selectionChanged();
    emit page->formChanged();
    emit page->formReset();
    // Comes last: until here submit() refuses, so a handler of the signals above cannot start
    // another recording.
    page->setSubmitting(false);
}

void WarehouseViewModel::setSubmitting(bool submitting)
{
    if (submitting != m_submitting) {
        m_submitting = submitting;
        emit submittingChanged();
    }
}
