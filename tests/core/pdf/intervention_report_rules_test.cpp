// The content rules of the intervention report: order, stations, products,
// quantities and the letterhead's texts.
#include "core/pdf/intervention_report_rules.h"

#include "core/i18n/app_language.h"
#include "l10n/generated/app_localizations.h"
#include "shared/models/custom_activity_reason.h"
#include "shared/models/technician_activity_type_x.h"

#include <gtest/gtest.h>

namespace {

using T = TechnicianActivityType;

// Sets only the code, quantity and reason, leaving the other fields at their defaults. In these
// tests the reason alone decides which activity a movement belongs to.
WarehouseMovement movement(const QString &code, double quantity, const QString &reason)
{
    WarehouseMovement m;
    m.articleCode = code;
    m.quantity = quantity;
    m.reason = reason;
    return m;
}

ArticleCatalogItem article(const QString &code, const QString &name, const QString &unit)
{
    ArticleCatalogItem a;
    a.code = code;
    a.name = name;
    a.unit = unit;
    return a;
}

TEST(InterventionReportRules, ActivitiesByNumberThenCustomByNameIgnoringCase)
{
    QList<InterventionActivity> activities;
    // The types go in as altro, monitoraggio, derattizzazione, antilarvale, so a function that
    // returned its input untouched would fail the comparison below.
    for (T type : {T::altro, T::monitoraggio, T::derattizzazione, T::antilarvale}) {
        InterventionActivity a;
        a.activityType = type;
        activities.append(a);
    }
    QList<T> order;
    for (const auto &a : reportActivitiesInOrder(activities)) {
        order.append(a.activityType);
    }
    EXPECT_EQ(order, (QList<T>{T::derattizzazione, T::antilarvale, T::monitoraggio, T::altro}));

    QList<InterventionCustomActivity> custom;
    // A plain case-sensitive sort would give Alpha, Beta, Zeta, alpha, beta. The expected list
    // keeps each pair of equal names together instead, with the spelling that came first in the
    // input ahead: alpha before Alpha, beta before Beta.
    for (const char *name : {"beta", "Zeta", "alpha", "Beta", "Alpha"}) {
        InterventionCustomActivity c;
        c.name = QString::fromLatin1(name);
        custom.append(c);
    }
    QStringList names;
    for (const auto &c : reportCustomActivitiesInOrder(custom)) {
        names.append(c.name);
    }
    EXPECT_EQ(names, (QStringList{"alpha", "Alpha", "beta", "Beta", "Zeta"}));
}

TEST(InterventionReportRules, StationsOnlyForRodentControlAndMonitoring)
{
    QList<InterventionStation> stations;
    // D1 and D2 are separated by stations of other types, so the expected D1, D2 shows that
    // filtering keeps the input order.
    for (auto [type, label] : {std::pair{T::derattizzazione, "D1"},
                               {T::adulticida, "A1"},
                               {T::monitoraggio, "M1"},
                               {T::derattizzazione, "D2"},
                               {T::monitoraggioStriscianti, "S1"}}) {
        InterventionStation s;
        s.activityType = type;
        s.label = QString::fromLatin1(label);
        stations.append(s);
    }
    // Reduces the selected stations to their labels, so a failed comparison prints readable names.
    const auto labels = [&](T type) {
        QStringList out;
        for (const auto &s : reportStationsOf(type, stations)) {
            out.append(s.label);
        }
        return out;
    };
    EXPECT_EQ(labels(T::derattizzazione), (QStringList{"D1", "D2"}));
    EXPECT_EQ(labels(T::monitoraggio), QStringList{"M1"});
    // The list does hold stations of these last two types, A1 and S1. The empty results therefore
    // come from the type being excluded, not from a lack of data.
    EXPECT_TRUE(labels(T::adulticida).isEmpty());
    EXPECT_TRUE(labels(T::monitoraggioStriscianti).isEmpty());
}

TEST(InterventionReportRules, MovementsFollowTheirReason)
{
    // One movement for each kind of reason: A names the activity itself, B and C name a station of
    // an activity, D names a custom activity, and E is a reason that belongs to no activity.
    const QList<WarehouseMovement> movements{
        movement("A", 1, TechnicianActivityTypeX::activityReason(T::derattizzazione)),
        movement("B", 1, TechnicianActivityTypeX::stationReasonPrefix(T::derattizzazione) + "Esca 4"),
        movement("C", 1, TechnicianActivityTypeX::stationReasonPrefix(T::monitoraggioStriscianti) + "S1"),
        movement("D", 1, CustomActivityReason::of("Pulizia")),
        movement("E", 1, "Carico: fornitore"),
    };
    struct Case {
        T type;
        QStringList codes;
    };
    // derattizzazione collects both its direct movement and the one of its station. C must appear
    // under monitoraggioStriscianti and not under monitoraggio, and altro must not act as a
    // catch-all for D and E.
    for (const Case &c : {Case{T::derattizzazione, {"A", "B"}}, Case{T::monitoraggio, {}},
                          Case{T::monitoraggioStriscianti, {"C"}}, Case{T::altro, {}}}) {
        QStringList codes;
        for (const auto &m : reportMovementsOf(c.type, movements)) {
            codes.append(m.articleCode);
        }
        EXPECT_EQ(codes, c.codes) << TechnicianActivityTypeX::number(c.type);
    }
    // Custom activities are matched by exact name: "Pulizia" finds D, while "pulizia" finds
    // nothing. This differs from their ordering, which ignores case.
    ASSERT_EQ(reportMovementsOfCustom("Pulizia", movements).size(), 1);
    EXPECT_TRUE(reportMovementsOfCustom("pulizia", movements).isEmpty());
}

TEST(InterventionReportRules, ProductsSummedPerArticleInFirstOrder)
{
    // GEL has an empty unit and XYZ-9 has no entry, which gives the last case below its two
    // fallbacks.
    const QHash<QString, ArticleCatalogItem> catalogue{{"RAT", article("RAT", "Esca ratticida", "kg")},
                                                       {"GEL", article("GEL", "Gel", "")}};
    struct Case {
        const char *name;
        QList<WarehouseMovement> movements;
        QStringList expected;
    };
    QList<WarehouseMovement> tenths;
    // Thirty additions of 0.1 do not land exactly on 3 in binary floating point. Testing the raw
    // sum for a whole number would print "3.00", so the check has to be made after rounding to two
    // decimals.
    for (int i = 0; i < 30; ++i) {
        tenths.append(movement("RAT", 0.1, {}));
    }
    // In the last case XYZ-9 adds up to 0.5 + 1 = 1.5 and prints as "1.50" under its bare code. It
    // stays ahead of GEL because it was seen first, and neither text ends in a unit or a stray
    // space.
    const QList<Case> cases{
        {"whole sum", {movement("RAT", 1.5, {}), movement("RAT", 2.5, {})}, {"Esca ratticida - 4 kg"}},
        {"decimal sum", {movement("RAT", 1.25, {}), movement("RAT", 1, {})}, {"Esca ratticida - 2.25 kg"}},
        {"whole at two decimals", tenths, {"Esca ratticida - 3 kg"}},
        {"unknown code, empty unit, first-seen order",
         {movement("XYZ-9", 0.5, {}), movement("GEL", 2, {}), movement("XYZ-9", 1, {})},
         {"XYZ-9 - 1.50", "Gel - 2"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(reportProductTexts(c.movements, catalogue), c.expected) << c.name;
    }
    // 0.004 rounds to 0.00 and 2.999 to 3.00, so both lose their decimals. A value that is still
    // fractional keeps two digits, and the sign is preserved.
    EXPECT_EQ(reportQuantityText(0.004), "0");
    EXPECT_EQ(reportQuantityText(2.999), "3");
    EXPECT_EQ(reportQuantityText(-1.5), "-1.50");
}

TEST(InterventionReportRules, StationLineDetails)
{
    // The language is fixed to Italian because the expected lines spell out Italian words.
    const auto texts = localizationsFor(AppLanguage::italian);
    InterventionStation station;
    station.label = "Esca 1";
    // An unverified station shows just its label and state, with no bait or anomaly part.
    EXPECT_EQ(reportStationLine(*texts, station), "- Esca 1 - Non verificata");
    station.verified = true;
    station.baitConsumption = BaitConsumption::p50;
    station.anomaly = StationAnomaly::damaged;
    EXPECT_EQ(reportStationLine(*texts, station),
              QStringLiteral("- Esca 1 - Verificata · Consumo esca: 50% · Anomalia: ") +
                  texts->stationAnomalyDamaged());
}

TEST(InterventionReportRules, CompanyNameAndContactFallbacks)
{
    // One branding object is edited step by step, so each expectation depends on the assignments
    // above it and the lines cannot be reordered freely.
    CompanyBrandingSetting branding;
    EXPECT_EQ(reportCompanyName(std::nullopt, "Registro Srl"), "Registro Srl");
    // An empty display name counts as absent, so the registered name is used just as it is with no
    // branding at all.
    branding.displayName = "";
    EXPECT_EQ(reportCompanyName(branding, "Registro Srl"), "Registro Srl");
    branding.displayName = "Marchio";
    EXPECT_EQ(reportCompanyName(branding, "Registro Srl"), "Marchio");

    EXPECT_EQ(reportContactLine(std::nullopt), "");
    // An empty address must not leave a leading separator before the phone number. The dot appears
    // once both parts have text.
    branding.address = "";
    branding.phone = "+39 02 1234";
    EXPECT_EQ(reportContactLine(branding), "+39 02 1234");
    branding.address = "Via Roma 1";
    EXPECT_EQ(reportContactLine(branding), QStringLiteral("Via Roma 1 · +39 02 1234"));
    // Clearing the phone has the same effect as an empty string: the address stands alone.
    branding.phone.reset();
    EXPECT_EQ(reportContactLine(branding), "Via Roma 1");
}

} // namespace
