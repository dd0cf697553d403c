// A chargeable item waiting to be invoiced: a row of the backend table
// billing_items (an activation, a renewal or a change of package).
#pragma once

#include "core/billing/billing_amount.h"
#include "core/database/sql/enum_traits.h"
#include "core/i18n/label_enums.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

enum class BillingItemKind { activation, renewal, change };
template <> struct EnumTraits<BillingItemKind> {
    static constexpr std::string_view typeName = "BillingItemKind";
    static constexpr std::array<std::string_view, 3> names{"activation", "renewal", "change"};
};

struct BillingItem {
    QString id;
    QString companyCode;
    BillingItemKind kind = BillingItemKind::renewal;
    std::optional<QString> planCode;
    // The add-on modules, in order of first appearance.
    QList<CompanyModule> addonModules;
    std::optional<QString> previousPlanCode;
    std::optional<QDate> periodFrom;
    std::optional<QDate> periodTo;
    // Held at the two decimals an invoice line prints, halves away from zero.
    Hundredths quantity = 100;
    Cents unitPrice = 0;
    Cents amount = 0;

    // A billing_items row. Throws BillingRowError without id, company code
    // or a readable created_at, or for a value that does not fit. An unknown
    // kind reads as a renewal.
    static BillingItem fromJson(const QJsonObject &row);
};
