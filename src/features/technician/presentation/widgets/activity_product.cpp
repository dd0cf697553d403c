// Following the catalogue article of a tile's product.
#include "features/technician/presentation/widgets/activity_product.h"

#include "core/interventions/intervention_providers.h"
#include "features/technician/presentation/widgets/product_options_model.h"
#include "l10n/generated/app_localizations.h"

ActivityProduct::ActivityProduct(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &ActivityProduct::changed);
}

void ActivityProduct::setArticleCode(const std::optional<QString> &code)
{
    // An empty code counts as no code, so both take the same path below.
    const std::optional<QString> next = code && !code->isEmpty() ? code : std::nullopt;
    // Nothing to do when the code is the same and its article is already followed, or when there
    // is still no code. This spares a new lookup and a needless changed() on each emission of the
    // tile's row.
    if (next == m_code && (m_article || !next)) {
        return;
    }
    m_code = next;
    // Deleting clears the QPointer, so without a code m_article reads as null and loaded() answers
    // true.
    delete m_article;
    if (m_code) {
        m_article = new ProviderProperty(m_container, articleCatalogItemProvider(*m_code), this);
        connect(m_article, &ProviderProperty::changed, this, &ActivityProduct::changed);
    }
    emit changed();
}

std::optional<ArticleCatalogItem> ActivityProduct::article() const
{
    // Three cases give no article: no code is followed, the lookup has no value yet, or it
    // answered with a null value. The other getters rely on this one test.
    if (!m_article || !m_article->hasValue() || m_article->value().isNull()) {
        return std::nullopt;
    }
    return m_article->value().value<ArticleCatalogItem>();
}

bool ActivityProduct::known() const
{
    return article().has_value();
}

QString ActivityProduct::articleName() const
{
    const auto item = article();
    return item ? item->name : QString();
}

QString ActivityProduct::dischargeText() const
{
    const auto item = article();
    if (!item) {
        return {};
    }
    return m_localizer.catalogue().activityDischarged(roundedQuantityText(item->standardDose), item->unit,
                                                      item->name);
}
