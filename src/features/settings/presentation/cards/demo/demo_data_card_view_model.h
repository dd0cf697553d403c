// Backs DemoDataCard: shown only while the signed-in company's registry row
// records created sample data ("seeded"); its button asks for a
// confirmation, then removes exactly the recorded sample rows through
// DemoDataService. The outcome is a snack bar: subscriptionDemoRemoved, the
// read-only text when the company may not change data, else
// subscriptionDemoRemoveFailed; what the removal stopped at stays as it is.
#pragma once

#include "../company/company_card.h"

#include "core/database/tables/database_tables.h"
#include "core/providers/provider_property.h"

#include <optional>

class DemoDataCardViewModel : public CompanyCard {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page")
    Q_PROPERTY(bool shown READ shown NOTIFY rowChanged)

public:
    DemoDataCardViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    bool shown() const;

    // The confirmed removal; nothing while busy or while the card is hidden.
    Q_INVOKABLE void remove();

signals:
    void rowChanged();

private:
    std::optional<CompanyLicense> row() const;
    QCoro::Task<> _remove(QString companyCode);

    ProviderProperty *m_row;
};
