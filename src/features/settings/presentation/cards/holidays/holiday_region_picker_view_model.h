// Backs the country and region block of the holiday calendar card
// (HolidayRegionPicker): the company's country from its attendance settings
// row (companyAttendanceSettingsProvider) named in the language of the
// views, the picker that changes it, and the region drop-down of a set
// country.
#pragma once

#include "holiday_subdivision_field_view_model.h"

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class HolidayRegionPickerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the holiday calendar card's view model")

    // A row whose country the table knows.
    Q_PROPERTY(bool countrySet READ countrySet NOTIFY changed)
    // The country's name, or holidayRegionNotSet.
    Q_PROPERTY(QString countryText READ countryText NOTIFY changed)
    // countryPickerTitle without a country, else holidayRegionChange.
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(HolidaySubdivisionFieldViewModel *subdivisionField READ subdivisionField CONSTANT)

public:
    // The container and the localizer must outlive the model.
    HolidayRegionPickerViewModel(ProviderContainer &container, Localizer &localizer,
                                 QObject *parent = nullptr);

    bool countrySet() const;
    QString countryText() const;
    QString buttonText() const;
    HolidaySubdivisionFieldViewModel *subdivisionField() const { return m_subdivisionField; }
    // The stored country code and subdivision (empty when none).
    QString countryCode() const;
    QString subdivisionCode() const;

    // Opens the country picker over the window of `context`; a picked
    // country is stored national only (the last check time cleared), then
    // holidayRegionSaved shows in place of the current snack bar.
    Q_INVOKABLE void changeCountry(QQuickItem *context);
    QCoro::Task<> pickCountry(QPointer<QQuickItem> context);

signals:
    void changed();

private:
    void refresh();
    QString languageCode() const { return m_localizer.localeName(); }

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_settings;
    HolidaySubdivisionFieldViewModel *m_subdivisionField;
};

// Hides the current snack bar of the application's messenger and shows the
// text instead.
void replaceAppSnackBar(const QString &text);
