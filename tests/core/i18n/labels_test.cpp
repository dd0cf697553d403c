// Every label in every language, the labels that reuse another key's text,
// and the reading of stored warehouse reasons.
#include "core/i18n/labels.h"

#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "l10n/qstring_printer.h"

#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

using LabelsOf = std::function<QStringList(const AppLocalizations &)>;

// Turns a label function into one that lists the labels of all values of E for given texts. E
// cannot be deduced from the argument, so the caller has to name it.
template <typename E, typename F> LabelsOf everyValue(F label)
{
    // The label function is captured by value because the returned closure is stored in a table
    // and called long after this function has returned.
    return [label](const AppLocalizations &texts) {
        QStringList labels;
        for (E value : enumValues<E>()) {
            labels << label(texts, value);
        }
        return labels;
    };
}

// For plain functions E is deduced from the pointer's type, so the table can write
// everyValue(&activityTypeLabel) without naming the enum. The other overload drops out of such a
// call because it cannot deduce E.
template <typename E> LabelsOf everyValue(QString (*label)(const AppLocalizations &, E))
{
    // The wrapping lambda has a capture and therefore does not convert to a function pointer, so
    // this call reaches the general overload instead of coming back here.
    return everyValue<E>([label](const AppLocalizations &texts, E value) { return label(texts, value); });
}

} // namespace

TEST(LabelsTest, EveryValueHasADistinctTextInEveryLanguage)
{
    // productAuthorizationLabel also takes a flag for the short form. A default argument is not
    // part of a function's type, so its address would not fit the two-parameter overload; lambdas
    // with the enum named explicitly are used instead. Both forms are checked, since short texts
    // could coincide where long ones differ.
    const std::pair<const char *, LabelsOf> functions[] = {
        {"activityTypeLabel", everyValue(&activityTypeLabel)},
        {"approvalStatusLabel", everyValue(&approvalStatusLabel)},
        {"trackingStatusLabel", everyValue(&trackingStatusLabel)},
        {"stationAnomalyLabel", everyValue(&stationAnomalyLabel)},
        {"ticketStatusLabel", everyValue(&ticketStatusLabel)},
        {"ticketSenderLabel", everyValue(&ticketSenderLabel)},
        {"movementDirectionLabel", everyValue(&movementDirectionLabel)},
        {"productAuthorizationLabel", everyValue<ProductAuthorizationScheme>([](const auto &t, auto v) {
             return productAuthorizationLabel(t, v);
         })},
        {"productAuthorizationLabel short", everyValue<ProductAuthorizationScheme>([](const auto &t, auto v) {
             return productAuthorizationLabel(t, v, true);
         })},
        {"importFieldLabel", everyValue(&importFieldLabel)},
        {"companyModuleLabel", everyValue(&companyModuleLabel)},
        {"officeSectionLabel", everyValue(&officeSectionLabel)},
        {"technicianSectionLabel", everyValue(&technicianSectionLabel)},
    };
    for (const QString &language : AppLocalizations::supportedLocales()) {
        const auto texts = localizationsFor(language);
        for (const auto &[name, labelsOf] : functions) {
            // The same checks run for all languages and functions, so a failure needs this trace
            // to tell which table is concerned.
            SCOPED_TRACE(language.toStdString() + " " + name);
            const QStringList labels = labelsOf(*texts);
            for (const QString &label : labels) {
                // Trimmed first, so that a text made of spaces counts as missing.
                EXPECT_FALSE(label.trimmed().isEmpty());
            }
            // Two values with one text would be a slip in a table.
            EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size())
                << labels.join(" | ").toStdString();
        }
    }
}

TEST(LabelsTest, LabelsThatShowTheTextOfAnotherKey)
{
    for (const QString &language : AppLocalizations::supportedLocales()) {
        SCOPED_TRACE(language.toStdString());
        const auto texts = localizationsFor(language);
        // A reference into texts, which must stay alive for as long as t is used.
        const AppLocalizations &t = *texts;
        // Both sides are built from the same language, so the pairs state a relation between texts
        // and need no change when a translation is reworded. The last two expect fixed
        // abbreviations, which must be identical in every language.
        const std::pair<QString, QString> cases[] = {
            {ticketSenderLabel(t, TicketMessageSender::client), t.pdfClient()},
            {importFieldLabel(t, ClientImportField::name), t.signupCompanyName()},
            {importFieldLabel(t, ClientImportField::address), t.pdfAddress()},
            {importFieldLabel(t, ClientImportField::phone), t.commonPhone()},
            {officeSectionLabel(t, OfficeScreenId::ticket), t.moduleTickets()},
            {officeSectionLabel(t, OfficeScreenId::campagne), t.tourClientCampagneTitle()},
            {officeSectionLabel(t, OfficeScreenId::compliance), t.moduleCompliance()},
            {officeSectionLabel(t, OfficeScreenId::impostazioni), t.tourClientImpostazioniTitle()},
            {technicianSectionLabel(t, TechnicianScreenId::campagne), t.tourClientCampagneTitle()},
            {technicianSectionLabel(t, TechnicianScreenId::compliance), t.moduleCompliance()},
            {technicianSectionLabel(t, TechnicianScreenId::presenze), t.attendanceTitle()},
            {technicianSectionLabel(t, TechnicianScreenId::impostazioni), t.tourClientImpostazioniTitle()},
            {productAuthorizationLabel(t, ProductAuthorizationScheme::usEpa, true), QStringLiteral("EPA")},
            {productAuthorizationLabel(t, ProductAuthorizationScheme::italianPmc, true),
             QStringLiteral("PMC")},
        };
        for (const auto &[label, expected] : cases) {
            EXPECT_EQ(label, expected);
        }
    }
    // The checks above compare labels with one another; these two pin actual Italian words, so a
    // value mapped to the wrong text is noticed.
    const auto italian = localizationsFor(QStringLiteral("it"));
    EXPECT_EQ(technicianSectionLabel(*italian, TechnicianScreenId::oggi), QStringLiteral("Oggi"));
    EXPECT_EQ(approvalStatusLabel(*italian, ReportApprovalStatus::pendingApproval),
              QStringLiteral("Da approvare"));
}

TEST(LabelsTest, StoredWarehouseReasons)
{
    // The stored reasons are Italian whatever language is shown, so Italian prefixes must also be
    // recognised under English and German texts.
    for (const char *language : {"it", "en", "de"}) {
        SCOPED_TRACE(language);
        const auto texts = localizationsFor(QString::fromLatin1(language));
        const AppLocalizations &t = *texts;
        // "Monitoraggio" is also the beginning of "Monitoraggio Insetti Volanti", so the part
        // before the colon has to be matched as a whole for the two activities to get different
        // labels.
        const QString flying = activityTypeLabel(t, TechnicianActivityType::monitoraggioVolanti);
        // Only the leading prefix is translated and the rest is kept as typed: in "Attività
        // personalizzata: Carico: x" the inner "Carico: " stays. A prefix needs the colon and the
        // space, so "Carico:senza spazio" comes back unchanged, while "Carico: " with nothing
        // after it is translated. An unknown activity such as "Potatura" leaves the entire reason
        // as it was stored.
        const std::pair<const char *, QString> cases[] = {
            {"Monitoraggio Insetti Volanti: P3", flying + ": P3"},
            {"Monitoraggio: P1", activityTypeLabel(t, TechnicianActivityType::monitoraggio) + ": P1"},
            {"Attività: Disinfezione/Sanificazione",
             t.warehouseReasonActivity(activityTypeLabel(t, TechnicianActivityType::disinfezione))},
            {"Attività personalizzata: Pulizia grondaie", t.warehouseReasonActivity("Pulizia grondaie")},
            {"Attività personalizzata: Carico: x", t.warehouseReasonActivity("Carico: x")},
            {"Scarico: rotto durante il trasporto", t.movementDischarge() + ": rotto durante il trasporto"},
            {"Carico: ", t.movementLoad() + ": "},
            {"Carico:senza spazio", "Carico:senza spazio"},
            {"Attività: Potatura", "Attività: Potatura"},
            {"Derattizzazione", "Derattizzazione"},
            {"Inventario annuale", "Inventario annuale"},
            {"", ""},
        };
        for (const auto &[reason, expected] : cases) {
            // The reasons contain accented letters, so they are decoded as UTF-8.
            EXPECT_EQ(warehouseReasonLabel(t, QString::fromUtf8(reason)), expected) << reason;
        }
    }
}
