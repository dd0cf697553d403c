/*
 * Filters the countries by the typed text and hands back the one the user taps. A changed query
 * refills a single row model that stays the same object for the dialog's whole life. A tap stores
 * the country first and then signals, and the opening coroutine copies it out on that signal, to
 * return it once the dialog has ended.
 */
#include "country_picker_dialog_model.h"

#include "shared/widgets/module_dialogs.h"

#include <QPointer>
#include <QVariantMap>

#include <memory>

CountryPickerDialogModel::CountryPickerDialogModel(Localizer &localizer, QString languageCode,
                                                   QObject *parent)
    : QObject(parent), m_localizer(localizer), m_languageCode(std::move(languageCode)),
      m_countries(
          new KeyedListModel({QStringLiteral("code"), QStringLiteral("name")}, QStringLiteral("code"), this))
{
    // Fills the rows for the empty query; without it noMatch would be true until the first
    // keystroke.
    search();
}

void CountryPickerDialogModel::setQuery(const QString &query)
{
    if (query == m_query) {
        return;
    }
    m_query = query;
    // The rows are replaced before the signal, because noMatch is notified by queryChanged and
    // reads the row count.
    search();
    emit queryChanged();
}

QString CountryPickerDialogModel::noMatchText() const
{
    return m_localizer.catalogue().holidayRegionNoMatch(m_query);
}

void CountryPickerDialogModel::choose(const QString &code)
{
    std::optional<Country> country = Countries::byCode(code);
    if (!country) {
        return;
    }
    // Stored before chosen() is emitted, since the connected lambda reads choice() at that moment.
    m_choice = std::move(country);
    emit chosen();
}

void CountryPickerDialogModel::search()
{
    QList<QVariantMap> rows;
    for (const Country &country : Countries::search(m_query, m_languageCode)) {
        rows.append(
            {{QStringLiteral("code"), country.code}, {QStringLiteral("name"), country.name(m_languageCode)}});
    }
    m_countries->setRows(rows);
}

QCoro::Task<std::optional<Country>> showCountryPickerDialog(QQuickItem *context, Localizer &localizer,
                                                            QString languageCode)
{
    auto *model = new CountryPickerDialogModel(localizer, std::move(languageCode));
    // The model goes with the dialog; the choice outlives both.
    const auto choice = std::make_shared<std::optional<Country>>();
    QObject::connect(model, &CountryPickerDialogModel::chosen, model,
                     [model, choice] { *choice = model->choice(); });
    QCoro::Task<> dialog =
        runModuleDialog(QPointer<QQuickItem>(context), QStringLiteral("Vantoro.Settings"),
                        QStringLiteral("CountryPickerDialog"), model, localizer, QStringLiteral("Paesi"));
    co_await std::move(dialog);
    co_return *choice;
}
