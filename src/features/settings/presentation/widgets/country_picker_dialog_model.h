// Backs the country picker (CountryPickerDialog, opened by
// showCountryPickerDialog): the search text, the matching countries named
// in the picker's language, the no-match line, and the choice the dialog
// closes with. The holiday calendar card and the sign-up open it.
#pragma once

#include "core/country/countries.h"
#include "l10n/localizer.h"
#include "shared/models/keyed_list_model.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class CountryPickerDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by showCountryPickerDialog")

    // The search field's text, as typed.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The matches of Countries::search, one row each: code, name.
    Q_PROPERTY(KeyedListModel *countries READ countries CONSTANT)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY queryChanged)
    // holidayRegionNoMatch with the typed text, untrimmed.
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY queryChanged)

public:
    // The localizer must outlive the model.
    CountryPickerDialogModel(Localizer &localizer, QString languageCode, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    KeyedListModel *countries() const { return m_countries; }
    bool noMatch() const { return m_countries->count() == 0; }
    QString noMatchText() const;

    // A row's tap: the dialog closes with that country (a code without a row
    // is no choice).
    Q_INVOKABLE void choose(const QString &code);
    const std::optional<Country> &choice() const { return m_choice; }

signals:
    void queryChanged();
    // The dialog closes after this.
    void chosen();

private:
    void search();

    Localizer &m_localizer;
    QString m_languageCode;
    QString m_query;
    KeyedListModel *m_countries;
    std::optional<Country> m_choice;
};

// Shows the country picker over the window of `context` (an item of a view
// whose engine imports Vantoro.Settings), the countries named in
// `languageCode`; the chosen country, or none when it was closed without a
// choice.
QCoro::Task<std::optional<Country>> showCountryPickerDialog(QQuickItem *context, Localizer &localizer,
                                                            QString languageCode);
