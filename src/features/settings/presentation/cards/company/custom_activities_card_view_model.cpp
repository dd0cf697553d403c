// The custom activity types card: its list, the dialog and the writes.
#include "custom_activities_card_view_model.h"

#include "core/company_lists/company_list_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/interventions/intervention_providers.h"
#include "core/session/session_providers.h"
#include "core/utils/scope_guard.h"
#include "l10n/generated/app_localizations.h"

#include <QHash>
#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace {

// Custom types are numbered after the ten built-in activities.
constexpr int kFirstCustomNumber = 11;

} // namespace

// Edits the list of custom activity types through a dialog model that knows no repository. The
// card builds each dialog with a copy of the stock articles and two callbacks, one that checks a
// name and one that writes the result; save runs the check, then the write callback, then asks the
// view to close. The card's rows are never edited in place: refresh rebuilds them whenever the
// types, the stock or the language change. Texts and articles are copied at construction, so an
// open dialog does not follow later changes.
CustomActivityDialogModel::CustomActivityDialogModel(const AppLocalizations &texts,
                                                     QList<WarehouseStockItem> stockItems,
                                                     std::optional<CustomActivityType> existing,
                                                     NameCheck nameTaken, Done done, QObject *parent)
    : QObject(parent), m_title(existing ? texts.settingsCustomActivitiesEditTitle()
                                        : texts.settingsCustomActivitiesNewTitle()),
      m_nameRequired(texts.settingsCustomActivitiesNameRequired()),
      m_nameTakenText(texts.settingsCustomActivitiesNameTaken()),
      m_noProduct(texts.settingsCustomActivitiesNoProduct()), m_existing(std::move(existing)),
      m_nameTaken(std::move(nameTaken)), m_done(std::move(done))
{
    for (const WarehouseStockItem &item : stockItems) {
        m_products.append({item.articleCode, item.articleName});
    }
    // Plain text order of the names (code units, not the locale's collation).
    std::stable_sort(m_products.begin(), m_products.end(),
                     [](const auto &a, const auto &b) { return a.second < b.second; });
    if (m_existing) {
        m_name = m_existing->name;
        m_articleCode = m_existing->defaultArticleCode;
    }
}

void CustomActivityDialogModel::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        emit nameChanged();
    }
}

// Entry 0 is "no product", so the article at position i of m_products is entry i + 1. productIndex
// and chooseProduct rely on the same shift.
QStringList CustomActivityDialogModel::productEntries() const
{
    QStringList entries{m_noProduct};
    for (const auto &[code, name] : m_products) {
        entries.append(name);
    }
    return entries;
}

int CustomActivityDialogModel::productIndex() const
{
    if (!m_articleCode) {
        return 0;
    }
    // With the chosen code at position 2 the selector shows entry 3; should two articles share a
    // code, the first one is shown.
    for (int i = 0; i < m_products.size(); ++i) {
        if (m_products.at(i).first == *m_articleCode) {
            return i + 1;
        }
    }
    // The code is not in stock. Only the display falls back to entry 0; m_articleCode keeps its
    // value until chooseProduct is called.
    return 0;
}

void CustomActivityDialogModel::chooseProduct(int index)
{
    std::optional<QString> code;
    // Any index outside the list, such as -1 for no selection, counts as "no product". The last
    // valid index equals the size, because of the extra first entry.
    if (index > 0 && index <= m_products.size()) {
        code = m_products.at(index - 1).first;
    }
    if (code != m_articleCode) {
        m_articleCode = code;
        emit productChanged();
    }
}

void CustomActivityDialogModel::save()
{
    if (m_checking) {
        return;
    }
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        setError(m_nameRequired);
        return;
    }
    // The old error is cleared before the check starts, so it does not stay on view beside a name
    // that is still being checked.
    setError(QString());
    setChecking(true);
    // The callback and the trimmed name are copied into the coroutine, which can then finish the
    // check after the dialog is gone. The id of an edited type goes along so that its own
    // unchanged name is not reported as taken.
    UncaughtErrors::runDetached(runSave(QPointer<CustomActivityDialogModel>(this), m_nameTaken, name,
                                        m_existing ? std::optional<qint64>(m_existing->id) : std::nullopt));
}

QCoro::Task<> CustomActivityDialogModel::runSave(QPointer<CustomActivityDialogModel> dialog,
                                                 NameCheck nameTaken, QString name,
                                                 std::optional<qint64> exceptId)
{
    // Also lowers the flag when the check throws; the dialog then stays open and Save works again.
    const ScopeGuard lower([&] {
        if (dialog) {
            dialog->setChecking(false);
        }
    });
    QCoro::Task<bool> check = nameTaken(name, exceptId);
    const bool taken = co_await std::move(check);
    if (!dialog) {
        co_return;
    }
    if (taken) {
        dialog->setError(dialog->m_nameTakenText);
        co_return;
    }
    if (dialog->m_done) {
        // The name is the one that was checked, whatever has been typed since, while the product
        // is the one chosen at this moment. The result is handed over before closeRequested, as
        // the view may dispose of the model on closing.
        dialog->m_done({dialog->m_articleCode, name});
    }
    emit dialog->closeRequested();
}

void CustomActivityDialogModel::setError(const QString &text)
{
    if (text != m_errorText) {
        m_errorText = text;
        emit errorTextChanged();
    }
}

void CustomActivityDialogModel::setChecking(bool checking)
{
    if (checking != m_checking) {
        m_checking = checking;
        emit checkingChanged();
    }
}

CustomActivitiesCardViewModel::CustomActivitiesCardViewModel(ProviderContainer &container,
                                                             Localizer &localizer, QObject *parent)
    : CompanyCard(container, localizer, parent)
{
    m_types = new KeyedListModel({QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("name"),
                                  QStringLiteral("productText")},
                                 QStringLiteral("id"), this);
    m_activeTypes = new ProviderProperty(container, customActivityTypesProvider, this);
    m_stock = new ProviderProperty(container, warehouseStockItemsProvider, this);
    connect(m_activeTypes, &ProviderProperty::changed, this, &CustomActivitiesCardViewModel::refresh);
    connect(m_stock, &ProviderProperty::changed, this, &CustomActivitiesCardViewModel::refresh);
    connect(this, &CompanyCard::textsChanged, this, &CustomActivitiesCardViewModel::refresh);
    // Shows rows the providers already hold; later ones arrive through the connections above.
    refresh();
}

// Types that are not loaded yet read as an empty list, so callers need no separate loading case.
QList<CustomActivityType> CustomActivitiesCardViewModel::activeTypes() const
{
    return rowsOf<CustomActivityType>(m_activeTypes).value_or(QList<CustomActivityType>());
}

QList<WarehouseStockItem> CustomActivitiesCardViewModel::stockItems() const
{
    return rowsOf<WarehouseStockItem>(m_stock).value_or(QList<WarehouseStockItem>());
}

// Joins the types with the stock by article code. A change of language also leads here, because
// productText is a translated label.
void CustomActivitiesCardViewModel::refresh()
{
    QHash<QString, QString> articleNames;
    for (const WarehouseStockItem &item : stockItems()) {
        articleNames.insert(item.articleCode, item.articleName);
    }
    QList<QVariantMap> rows;
    const QList<CustomActivityType> types = activeTypes();
    for (int i = 0; i < types.size(); ++i) {
        const CustomActivityType &type = types.at(i);
        QString product;
        if (type.defaultArticleCode) {
            product = texts().settingsCustomActivitiesProductLabel(
                articleNames.value(*type.defaultArticleCode, *type.defaultArticleCode));
        }
        rows.append({{QStringLiteral("id"), type.id},
                     {QStringLiteral("number"), kFirstCustomNumber + i},
                     {QStringLiteral("name"), type.name},
                     {QStringLiteral("productText"), product}});
    }
    m_types->setRows(rows);
}

void CustomActivitiesCardViewModel::edit(qint64 id)
{
    std::optional<CustomActivityType> existing;
    for (const CustomActivityType &type : activeTypes()) {
        if (type.id == id) {
            existing = type;
        }
    }
    // An id that is no longer among the active types opens nothing; 0 goes on as a new type.
    if (id != 0 && !existing) {
        return;
    }
    ProviderContainer &providers = container();
    const QString companyCode = providers.read(currentCompanyCodeProvider);
    const auto repository = providers.read(customActivityRepositoryProvider);
    // Both callbacks hold the repository and the company code by value, so neither refers back to
    // the card.
    auto nameTaken = [repository, companyCode](QString name, std::optional<qint64> exceptId) {
        return repository->nameTaken(companyCode, std::move(name), exceptId);
    };
    // Taken out now because existing is moved into the dialog below. It also decides between
    // update and create.
    const std::optional<qint64> editedId = existing ? std::optional<qint64>(existing->id) : std::nullopt;
    auto done = [repository, companyCode, editedId](CustomActivityDialogResult result) {
        // The write is detached: the dialog closes without waiting for it.
        if (editedId) {
            UncaughtErrors::runDetached(repository->update(*editedId, result.name, result.articleCode));
        } else {
            UncaughtErrors::runDetached(repository->create(companyCode, result.name, result.articleCode));
        }
    };
    auto *dialog = new CustomActivityDialogModel(texts(), stockItems(), std::move(existing),
                                                 std::move(nameTaken), std::move(done), this);
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    emit dialogRequested(dialog);
}

// Only asks; the id travels with the signal and comes back through confirmRemove. An unknown id
// raises no question.
void CustomActivitiesCardViewModel::remove(qint64 id)
{
    for (const CustomActivityType &type : activeTypes()) {
        if (type.id == id) {
            emit removeConfirmationRequested(id, texts().settingsCustomActivitiesRemoveTitle(type.name),
                                             texts().settingsCustomActivitiesRemoveBody());
        }
    }
}

void CustomActivitiesCardViewModel::confirmRemove(qint64 id)
{
    UncaughtErrors::runDetached(container().read(customActivityRepositoryProvider)->archive(id));
}
