// Backs the warehouse page (WarehouseScreen): the movement card (the article
// chosen through the product search field or the stock table, its preview,
// load or discharge, quantity, reason, the submit) and the stock table of
// every catalogue article, critical ones first.
//
// An article is critical when its company's stock row exists and holds less
// than the article's threshold; an article without a stock row never is.
// The table and the preview follow the articles, the stock rows and the
// company's authorisation scheme.
//
// Submit: the quantity reads as a finite decimal (a comma allowed) above 0
// and the reason, trimmed, is not empty, else the snack bar
// warehouseCheckInput and nothing is written. The movement is recorded for
// the current company; once written, the snack bar
// warehouseMovementRecorded(name) and the form starts again (no article,
// empty fields, load). A failure keeps the form as it is, ends the busy
// state and reaches the uncaught-error hook.
#pragma once

#include "core/database/tables/database_tables.h"
#include "core/i18n/label_enums.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The quantity on hand of the stock row as "<quantity> <unit>" (the
// article's unit), or "—" without a row.
QString stockQuantityText(const ArticleCatalogItem &article, const std::optional<WarehouseStockItem> &stock,
                          const QString &localeName);

// Whether the article is below its threshold in its stock row (none: never).
bool isCriticalStock(const ArticleCatalogItem &article, const std::optional<WarehouseStockItem> &stock);

// The stock table's order: critical articles first, then by the names in
// lower case.
QList<ArticleCatalogItem> stockTableOrder(QList<ArticleCatalogItem> articles,
                                          const QHash<QString, WarehouseStockItem> &stockByCode);

class WarehouseViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the page that opens the warehouse")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    // The company's articles (opaque rows); error is commonErrorWithDetail.
    Q_PROPERTY(ProviderProperty *articles READ articles CONSTANT)
    // The company's stock rows, as the product search field takes them.
    Q_PROPERTY(ProviderProperty *stockItems READ stockItems CONSTANT)
    // "loading", "error" or "list".
    Q_PROPERTY(QString listState READ listState NOTIFY tableChanged)
    // One row per article in table order, keyed by code: code, name, subtitle
    // ("<code> · <category>"), quantityText ("<quantity> <unit>" or "—") and
    // critical.
    Q_PROPERTY(KeyedListModel *stockRows READ stockRows CONSTANT)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedCode READ selectedCode NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    // The preview's items: {label, value, critical}, in their order.
    Q_PROPERTY(QVariantList previewItems READ previewItems NOTIFY selectionChanged)
    // 0: load, 1: discharge.
    Q_PROPERTY(int direction READ direction WRITE setDirection NOTIFY formChanged)
    Q_PROPERTY(QString quantity READ quantity WRITE setQuantity NOTIFY formChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY formChanged)
    Q_PROPERTY(QString quantityLabel READ quantityLabel NOTIFY selectionChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY submittingChanged)

public:
    // The container and the localizer must outlive the view model.
    WarehouseViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    ProviderProperty *articles() const { return m_articles; }
    ProviderProperty *stockItems() const { return m_stockItems; }
    QString listState() const;
    KeyedListModel *stockRows() const { return m_stockRows; }
    bool hasSelection() const { return m_selected.has_value(); }
    QString selectedCode() const { return m_selected ? m_selected->code : QString(); }
    QString selectedName() const { return m_selected ? m_selected->name : QString(); }
    QVariantList previewItems() const;
    int direction() const { return static_cast<int>(m_direction); }
    void setDirection(int direction);
    QString quantity() const { return m_quantity; }
    void setQuantity(const QString &text);
    QString reason() const { return m_reason; }
    void setReason(const QString &text);
    QString quantityLabel() const;
    bool submitting() const { return m_submitting; }
    bool canSubmit() const { return m_selected.has_value() && !m_submitting; }

    // _selectArticle: the first article of the list with that code (from the
    // search field or the stock table); nothing changes when none has it.
    Q_INVOKABLE void selectArticle(const QString &articleCode);
    Q_INVOKABLE void submit();

signals:
    void textsChanged();
    void tableChanged();
    void selectionChanged();
    void formChanged();
    void submittingChanged();
    // A movement was recorded and the form started again.
    void formReset();

private:
    QList<ArticleCatalogItem> articleRows() const;
    QHash<QString, WarehouseStockItem> stockByCode() const;
    void refresh();
    void setSubmitting(bool submitting);
    static QCoro::Task<> _submit(QPointer<WarehouseViewModel> page, ProviderContainer &container,
                                 ArticleCatalogItem article, WarehouseMovementDirection direction,
                                 QString reason, double quantity);

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_articles;
    ProviderProperty *m_stockItems;
    // Followed so that the preview's registration label follows the country.
    ProviderProperty *m_scheme;
    KeyedListModel *m_stockRows =
        new KeyedListModel({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("subtitle"),
                            QStringLiteral("quantityText"), QStringLiteral("critical")},
                           QStringLiteral("code"), this);
    std::optional<ArticleCatalogItem> m_selected;
    WarehouseMovementDirection m_direction = WarehouseMovementDirection::load;
    QString m_quantity;
    QString m_reason;
    bool m_submitting = false;
};
