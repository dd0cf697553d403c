// Backs the custom activity types card (CustomActivitiesCard) and its dialog
// (CustomActivityDialog).
//
// The card lists the company's active types in their order, each numbered
// after the ten built-in activities (the first shows 11) with its default
// product: the name of the stock article of that code, or the code itself
// when the warehouse no longer has it. Add and edit open the dialog; its
// result creates or updates the type. Remove asks first, then archives.
// Writes that fail (a read-only company) go to the application's
// uncaught-error handling; the list changes only through the stored rows.
//
// The dialog: the trimmed name is required (settingsCustomActivitiesNameRequired)
// and must not be the name of another active type of the company, compared
// trimmed and without regard to case (settingsCustomActivitiesNameTaken; the
// edited type is left out). While that check runs, Save and Enter do
// nothing, so a quick second press cannot create a second type of the name.
// The product selector lists "no product", then the stock articles by name;
// it shows the chosen code when an article has it, else "no product", and
// a saved dialog whose selector was not touched keeps the type's code.
#pragma once

#include "company_card.h"

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_property.h"
#include "shared/models/keyed_list_model.h"

#include <QStringList>

#include <functional>
#include <optional>

// What the dialog answers.
struct CustomActivityDialogResult {
    std::optional<QString> articleCode;
    QString name;
};

class CustomActivityDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the custom activities card")
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The error under the name field; empty for none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QStringList productEntries READ productEntries CONSTANT)
    Q_PROPERTY(int productIndex READ productIndex NOTIFY productChanged)
    // The name check runs: Save and Enter do nothing meanwhile.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    // Checks whether a name is taken (true: taken).
    using NameCheck = std::function<QCoro::Task<bool>(QString name, std::optional<qint64> exceptId)>;
    using Done = std::function<void(CustomActivityDialogResult)>;

    CustomActivityDialogModel(const AppLocalizations &texts, QList<WarehouseStockItem> stockItems,
                              std::optional<CustomActivityType> existing, NameCheck nameTaken, Done done,
                              QObject *parent = nullptr);

    QString titleText() const { return m_title; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString errorText() const { return m_errorText; }
    QStringList productEntries() const;
    int productIndex() const;
    bool checking() const { return m_checking; }
    const std::optional<QString> &articleCode() const { return m_articleCode; }

    // The entry chosen in the selector (0: no product).
    Q_INVOKABLE void chooseProduct(int index);
    // Save or Enter.
    Q_INVOKABLE void save();
    // The dialog has closed: the model goes.
    Q_INVOKABLE void dispose() { deleteLater(); }

signals:
    void nameChanged();
    void errorTextChanged();
    void productChanged();
    void checkingChanged();
    // The dialog is to close with its result (handed to `done` already).
    void closeRequested();

private:
    static QCoro::Task<> runSave(QPointer<CustomActivityDialogModel> dialog, NameCheck nameTaken,
                                 QString name, std::optional<qint64> exceptId);
    void setError(const QString &text);
    void setChecking(bool checking);

    QString m_title;
    QString m_nameRequired;
    QString m_nameTakenText;
    QString m_noProduct;
    // The stock articles by name: {code, name}.
    QList<std::pair<QString, QString>> m_products;
    std::optional<CustomActivityType> m_existing;
    NameCheck m_nameTaken;
    Done m_done;
    QString m_name;
    std::optional<QString> m_articleCode;
    QString m_errorText;
    bool m_checking = false;
};

class CustomActivitiesCardViewModel : public CompanyCard {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    // Rows {id, number, name, productText (empty without a product)}.
    Q_PROPERTY(KeyedListModel *types READ types CONSTANT)

public:
    CustomActivitiesCardViewModel(ProviderContainer &container, Localizer &localizer,
                                  QObject *parent = nullptr);

    KeyedListModel *types() const { return m_types; }

    // Opens the dialog for the type with that id, or for a new type (0).
    Q_INVOKABLE void edit(qint64 id);
    // Asks whether to archive the type (removeConfirmationRequested).
    Q_INVOKABLE void remove(qint64 id);
    // The confirmation answered yes.
    Q_INVOKABLE void confirmRemove(qint64 id);

signals:
    // Open the dialog over this model; it belongs to the card and goes with
    // the dialog (dispose it through deleteLater).
    void dialogRequested(CustomActivityDialogModel *dialog);
    void removeConfirmationRequested(qint64 id, const QString &title, const QString &body);

private:
    void refresh();
    QList<CustomActivityType> activeTypes() const;
    QList<WarehouseStockItem> stockItems() const;

    ProviderProperty *m_activeTypes;
    ProviderProperty *m_stock;
    KeyedListModel *m_types;
};
