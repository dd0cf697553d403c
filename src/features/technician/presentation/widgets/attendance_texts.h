// The formats the attendance views share: dates and times of the UI's
// language (refined by the device's region), shift bounds, amounts in the
// company currency, and the strict reading of a typed amount.
#pragma once

#include "core/i18n/app_dates.h"
#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QDateTime>
#include <QString>

#include <optional>

class AttendanceTexts {
public:
    AttendanceTexts(ProviderContainer &container, const Localizer &localizer);

    const AppLocalizations &texts() const { return m_localizer.catalogue(); }
    AppDates dates() const;
    // Hours and minutes; "-" for none.
    QString time(const std::optional<QDateTime> &dateTime) const;
    // Day and month, a blank, hours and minutes; "-" for none.
    QString dayMonthTime(const std::optional<QDateTime> &dateTime) const;
    // The company currency, and an amount of it in the UI's language.
    QString currencyCode() const;
    QString currencySymbol() const;
    QString money(qint64 cents) const;

private:
    ProviderContainer &m_container;
    const Localizer &m_localizer;
};

// An amount typed by the user, in cents: digits with at most one decimal
// separator ("," or ".") followed by one or two decimals, surrounding blanks
// ignored; greater than 0 and at most 999,999,999.99. No sign, exponent,
// grouping, "inf" or "nan". None for anything else.
std::optional<qint64> parseExpenseAmountCents(const QString &text);
