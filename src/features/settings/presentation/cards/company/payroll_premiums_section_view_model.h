// Backs the payroll premiums card (PayrollPremiumsSection): the seven
// percentage fields, filled once from the first stored row the card sees
// (whole values without decimals, others with two: 12.5 shows as 12.50) and
// never overwritten afterwards, and the save. Save reads every field as a
// decimal with a comma or a point (text that does not read, and an empty
// field, count as 0; no other check) and stores the seven values; the snack
// bar payrollSaved follows.
#pragma once

#include "company_card.h"

#include "core/providers/provider_property.h"

#include <QStringList>

#include <array>

class PayrollPremiumsSectionViewModel : public CompanyCard {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")

    // The field texts, by Field.
    Q_PROPERTY(QStringList fields READ fields NOTIFY fieldsChanged)

public:
    // The fields in the order of the card's lines.
    enum Field {
        Overtime,
        Night,
        NightOvertime,
        Holiday,
        HolidayOvertime,
        NightHoliday,
        NightHolidayOvertime,
    };
    Q_ENUM(Field)
    static constexpr int kFieldCount = 7;

    PayrollPremiumsSectionViewModel(ProviderContainer &container, Localizer &localizer,
                                    QObject *parent = nullptr);

    QStringList fields() const;
    Q_INVOKABLE void setField(int field, const QString &text);
    Q_INVOKABLE void save();

signals:
    void fieldsChanged();

private:
    void fillOnce();

    ProviderProperty *m_row;
    std::array<QString, kFieldCount> m_fields;
    bool m_filled = false;
};
