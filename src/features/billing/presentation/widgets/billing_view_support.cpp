/*
 * Converts what the billing screens hold (typed text, settings, billing items, caught failures)
 * into the values and texts that invoicing needs. The functions are independent of each other,
 * except that issuerProblems filters the result of the full invoice check through isIssuerProblem.
 * Malformed field text is never an error here: it ends as 0 or as a clamped fallback.
 */
#include "features/billing/presentation/widgets/billing_view_support.h"

#include "core/billing/fatturapa.h"
#include "core/billing/subscription_error.h"
#include "core/i18n/labels.h"
#include "l10n/generated/app_localizations.h"
#include "platform/file_picker.h"

#include <QRegularExpression>
#include <QStringList>

qint64 readInvoiceAmount(const QString &text)
{
    // Both digit groups may be empty, so the pattern also matches "" and a lone ","; the test of
    // the two captures below sorts those out. Nine whole digits keep the result under
    // 100,000,000,000 hundredths, far inside qint64.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{0,9})(?:[.,]([0-9]{0,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return 0;
    }
    const QString whole = match.captured(1);
    const QString fraction = match.captured(2);
    if (whole.isEmpty() && fraction.isEmpty()) {
        return 0;
    }
    // Padding with "00" and cutting to two digits scales the fraction: "5" becomes "500", then
    // "50", so "12,5" gives 1200 + 50, while "12.05" gives 1200 + 5. An empty whole part converts
    // to 0.
    return whole.toLongLong() * 100 + (fraction + QStringLiteral("00")).left(2).toLongLong();
}

int readWholeNumber(const QString &text, int fallback, int min, int max)
{
    const QString digits = text.trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    qint64 value = fallback;
    if (pattern.match(digits).hasMatch()) {
        // Any number of eighteen digits fits qint64, so the conversion cannot overflow; longer
        // runs are not converted at all.
        value = digits.size() > 18 ? qint64(max) : digits.toLongLong();
    }
    // The fallback is clamped too, so one outside the range comes back as the nearest bound. min
    // must not exceed max, or std::clamp is undefined.
    return static_cast<int>(std::clamp<qint64>(value, min, max));
}

bool isIssuerProblem(InvoiceProblem problem)
{
    // The decision rests on the enumerator's name, looked up by its numeric value. Renaming an
    // enumerator so that it gains or loses the "issuer" prefix changes which problems count.
    return EnumTraits<InvoiceProblem>::names[static_cast<size_t>(problem)].starts_with("issuer");
}

QList<InvoiceProblem> issuerProblems(const BillingSettings &settings)
{
    // Only the issuer and the IBAN come from the settings; the other values are fillers for the
    // check. Whatever it still reports about them is dropped by the name filter below.
    InvoiceDraft test;
    test.issuer = settings.party();
    test.customer.name = QStringLiteral("x");
    test.number = QStringLiteral("1");
    test.date = QDate(2000, 1, 1);
    test.progressive = 1;
    test.iban = settings.iban;
    test.paymentDays = 30;
    test.chargeStampDuty = true;
    QList<InvoiceProblem> found;
    for (const InvoiceProblem problem : FatturaPa::validate(test)) {
        if (isIssuerProblem(problem)) {
            found.append(problem);
        }
    }
    return found;
}

InvoiceLine invoiceLineFor(const BillingItem &item, const AppDates &dates, const AppLocalizations &l10n)
{
    // A missing date becomes empty text, so an item without a period still gets a description.
    const auto day = [&dates](const std::optional<QDate> &date) {
        return date ? dates.date(date->startOfDay()) : QString();
    };
    const QString from = day(item.periodFrom);
    const QString to = day(item.periodTo);
    const QString package = item.planCode.value_or(QString());
    QString description;
    switch (item.kind) {
    case BillingItemKind::activation:
        description = l10n.invoiceLineActivation(package, from, to);
        break;
    case BillingItemKind::renewal:
        description = l10n.invoiceLineRenewal(package, from, to);
        break;
    case BillingItemKind::change:
        description = l10n.invoiceLineChange(item.previousPlanCode.value_or(QString()), package, from, to);
        break;
    }
    if (!item.addonModules.isEmpty()) {
        QStringList labels;
        for (const CompanyModule module : item.addonModules) {
            labels << companyModuleLabel(l10n, module);
        }
        // No separator is added here, so any spacing before the modules has to come from the
        // localized text.
        description += l10n.invoiceLineModules(labels.join(QStringLiteral(", ")));
    }
    InvoiceLine line;
    line.description = description;
    line.quantity = item.quantity;
    line.unitPrice = item.unitPrice;
    if (item.kind != BillingItemKind::change) {
        line.unit = l10n.invoiceUnitMonths();
    }
    line.periodFrom = item.periodFrom;
    line.periodTo = item.periodTo;
    return line;
}

// The strings are taken by value because the coroutine may outlive the caller's own copies while
// the dialog is open.
QCoro::Task<bool> saveInvoiceFile(QString fileName, QString xml, QString title)
{
    FileSaveRequest request;
    request.title = title;
    request.fileName = fileName;
    request.filterName = QStringLiteral("FatturaPA XML");
    request.extensions = {QStringLiteral("xml")};
    request.bytes = xml.toUtf8();
    QCoro::Task<std::optional<QString>> saving = FilePicker::instance().saveFile(std::move(request));
    const std::optional<QString> path = co_await std::move(saving);
    co_return path.has_value();
}

QString billingFailureText(const AppLocalizations &texts, std::exception_ptr error)
{
    // An exception_ptr can only be examined by rethrowing it. It must not be null, which
    // std::rethrow_exception does not allow.
    try {
        std::rethrow_exception(error);
    } catch (const SubscriptionError &failure) {
        return billingErrorText(texts, failure.error());
    } catch (...) {
        return texts.billingOffline();
    }
}
