// The product of a tile (activity, custom activity, station): the chosen
// article code, else the default one, and the catalogue article it names,
// followed through articleCatalogItemProvider for its name, standard dose
// and unit; with them the discharge line ("Scaricato dal magazzino: 2 g di
// ...") that states what one discharge takes.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ActivityProduct : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a tile's view model")
    // The code of the product; empty when there is none.
    Q_PROPERTY(QString articleCode READ articleCode NOTIFY changed)
    // The catalogue has the article.
    Q_PROPERTY(bool known READ known NOTIFY changed)
    // The article's name; empty when the catalogue has no such article.
    Q_PROPERTY(QString articleName READ articleName NOTIFY changed)
    // The article has been looked up (or there is no code): the product
    // field may take its name as its first text.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // The discharge line; empty when the article is not known.
    Q_PROPERTY(QString dischargeText READ dischargeText NOTIFY changed)

public:
    // The container and the localizer must outlive the product.
    ActivityProduct(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    // Follows the article of this code (none: no product).
    void setArticleCode(const std::optional<QString> &code);

    QString articleCode() const { return m_code.value_or(QString()); }
    bool known() const;
    bool loaded() const { return !m_article || !m_article->loading(); }
    QString articleName() const;
    QString dischargeText() const;

signals:
    void changed();

private:
    std::optional<ArticleCatalogItem> article() const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    std::optional<QString> m_code;
    QPointer<ProviderProperty> m_article;
};
