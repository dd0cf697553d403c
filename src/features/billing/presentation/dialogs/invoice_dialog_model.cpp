/*
 * Carries one invoice from loading through editing to issue. The loaded settings, profile, lines
 * and earlier invoices are kept as members; an edit changes them and calls rebuild(), which
 * refills both list models and emits changed. Tiles, totals and the issue do not store an invoice:
 * they derive it from the current state through _draft(), which gives none until settings are
 * present. The slow work runs in static coroutines holding a QPointer to the model, which they
 * check after a wait before touching it, as the dialog may be gone by then.
 */
#include "features/billing/presentation/dialogs/invoice_dialog_model.h"

#include "core/billing/fatturapa.h"
#include "core/billing/invoice_problem.h"
#include "core/billing/subscription_error.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/app_dates.h"
#include "core/i18n/describe_error.h"
#include "core/i18n/display_format.h"
#include "features/billing/presentation/dialogs/billing_profile_dialog_model.h"
#include "features/billing/presentation/dialogs/billing_settings_dialog_model.h"
#include "features/billing/presentation/providers/billing_providers.h"
#include "features/billing/presentation/widgets/billing_form_model.h"
#include "features/billing/presentation/widgets/billing_view_support.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QtDebug>

namespace {

// These names must match the keys of the maps rebuild() makes; "key" identifies a row across
// refills.
const QStringList kLineRoles{QStringLiteral("key"),         QStringLiteral("fromItem"),
                             QStringLiteral("description"), QStringLiteral("quantity"),
                             QStringLiteral("price"),       QStringLiteral("quantityLabel"),
                             QStringLiteral("included")};
const QStringList kIssuedRoles{QStringLiteral("id"), QStringLiteral("rowText"), QStringLiteral("detailText")};

QVariantMap tile(const QString &title, const QStringList &lines, bool complete)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("complete"), complete}};
}

} // namespace

InvoiceDialogModel::InvoiceDialogModel(ProviderContainer &container, Localizer &localizer,
                                       CompanyLicense company, QPointer<QQuickItem> context, bool load,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_company(std::move(company)),
      m_context(std::move(context)), m_date(Clock::instance().now().date()),
      m_linesModel(new KeyedListModel(kLineRoles, QStringLiteral("key"), this)),
      m_issuedModel(new KeyedListModel(kIssuedRoles, QStringLiteral("id"), this))
{
    // The texts are made in the current language when read, so a language change needs the rows
    // made again and the properties announced as changed.
    connect(&m_localizer, &Localizer::languageChanged, this, &InvoiceDialogModel::rebuild);
    if (load) {
        // Set before the coroutine starts, because it runs at once up to its first wait; set
        // afterwards, it could overwrite the end of a load that never had to wait.
        m_loading = true;
        UncaughtErrors::runDetached(_load(this));
    }
}

// Defined here, where AppLocalizations is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
InvoiceDialogModel::~InvoiceDialogModel() = default;

QString InvoiceDialogModel::titleText() const
{
    return texts().invoiceTitle(m_company.companyName);
}

// Loading wins over a failure, and a failure is known only by its text. A model made without
// loading therefore counts as "loaded" from the start.
QString InvoiceDialogModel::state() const
{
    if (m_loading) {
        return QStringLiteral("loading");
    }
    return m_failureText.isEmpty() ? QStringLiteral("loaded") : QStringLiteral("failed");
}

QCoro::Task<> InvoiceDialogModel::_load(QPointer<InvoiceDialogModel> self)
{
    const std::shared_ptr<BillingService> service = self->m_container.read(billingServiceProvider);
    // A copy, since the reads below may still be running when the model is gone.
    const QString code = self->m_company.companyCode;
    self->m_italian = localizationsFor(QStringLiteral("it"));
    try {
        // Started together; each runs up to its first wait on creation.
        QCoro::Task<BillingSettings> settings = service->settings();
        QCoro::Task<std::optional<CompanyBillingProfile>> profile = service->profile(code);
        const std::optional<QString> company = code;
        QCoro::Task<QList<BillingItem>> items = service->pendingItems(company);
        QCoro::Task<QList<IssuedInvoice>> invoices = service->invoices(code);
        Loaded loaded;
        // The reads are already under way, so awaiting them in turn costs about as long as the
        // slowest, not the sum. The first that throws sends the whole load to the handler below,
        // and nothing partial is shown.
        loaded.settings = co_await std::move(settings);
        loaded.profile = co_await std::move(profile);
        loaded.items = co_await std::move(items);
        loaded.invoices = co_await std::move(invoices);
        if (!self) {
            co_return;
        }
        self->m_loading = false;
        self->takeLoaded(std::move(loaded));
    } catch (...) {
        if (!self) {
            co_return;
        }
        // Must be cleared along with setting the text, or state() would go on answering "loading".
        self->m_loading = false;
        self->m_failureText = billingFailureText(self->texts(), std::current_exception());
        emit self->changed();
    }
}

void InvoiceDialogModel::takeLoaded(Loaded loaded)
{
    // Still unset when the data is given directly, without _load() having run.
    if (!m_italian) {
        m_italian = localizationsFor(QStringLiteral("it"));
    }
    const AppDates italianDates = AppDates::forDocument(QStringLiteral("it"), QStringLiteral("IT"));
    m_loading = false;
    m_failureText.clear();
    m_settings = std::move(loaded.settings);
    m_profile = std::move(loaded.profile);
    m_invoices = std::move(loaded.invoices);
    m_lines.clear();
    for (const BillingItem &item : loaded.items) {
        const InvoiceLine line = invoiceLineFor(item, italianDates, *m_italian);
        _Line edited;
        // Keys come from a counter that only grows, so the key of a removed line is not given to a
        // later one.
        edited.key = m_nextKey++;
        edited.itemId = item.id;
        edited.description = line.description;
        edited.quantity = DisplayFormat::storedAmount(line.quantity);
        // A zero price is shown as an empty field, to be filled in, rather than as a zero amount.
        edited.price = line.unitPrice != 0 ? DisplayFormat::storedAmount(line.unitPrice) : QString();
        edited.unit = line.unit;
        edited.periodFrom = line.periodFrom;
        edited.periodTo = line.periodTo;
        m_lines.append(edited);
    }
    // Needs the settings assigned above. The year is the invoice date's, not necessarily the
    // current one.
    m_number = m_settings->formattedNumberFor(m_date.year());
    // The number has its own signal; rebuild() does not announce it.
    emit numberChanged();
    rebuild();
}

// Builds the invoice anew on each call, so it reflects the latest edit. Only missing settings
// prevent a draft; a missing profile does not, so the totals can be shown before the customer is
// known.
std::optional<InvoiceDraft> InvoiceDialogModel::_draft() const
{
    if (!m_settings) {
        return std::nullopt;
    }
    InvoiceDraft draft;
    draft.issuer = m_settings->party();
    if (m_profile) {
        draft.customer = m_profile->party();
        draft.sdiCode = m_profile->sdiCode;
        draft.pec = m_profile->pec;
    } else {
        draft.customer.name = QString();
        draft.customer.country = QStringLiteral("IT");
    }
    draft.number = m_number;
    draft.date = m_date;
    draft.progressive = m_settings->nextProgressive;
    for (const _Line &line : m_lines) {
        // An excluded line stays in m_lines with its edits but counts for neither the totals nor
        // the checks nor the XML.
        if (!line.included) {
            continue;
        }
        InvoiceLine invoiceLine;
        invoiceLine.description = line.description.trimmed();
        // Amounts are kept as the operator typed them and become numbers only here.
        invoiceLine.quantity = readInvoiceAmount(line.quantity);
        invoiceLine.unitPrice = readInvoiceAmount(line.price);
        invoiceLine.unit = line.unit;
        invoiceLine.periodFrom = line.periodFrom;
        invoiceLine.periodTo = line.periodTo;
        draft.lines.append(invoiceLine);
    }
    draft.iban = m_settings->iban;
    draft.paymentDays = m_settings->paymentDays;
    draft.chargeStampDuty = m_settings->chargeStampDuty;
    return draft;
}

QVariantMap InvoiceDialogModel::issuerTile() const
{
    QStringList lines;
    bool complete = false;
    if (m_settings) {
        lines << m_settings->legalName.value_or(QString());
        if (m_settings->vatNumber && !m_settings->vatNumber->trimmed().isEmpty()) {
            lines << texts().invoiceVat(*m_settings->vatNumber);
        }
        // _draft() has a value here because m_settings is set. The check covers the whole invoice,
        // so only the issuer's own problems are counted; a missing customer does not mark this
        // tile incomplete.
        const QList<InvoiceProblem> problems = FatturaPa::validate(*_draft());
        complete = std::none_of(problems.cbegin(), problems.cend(), isIssuerProblem);
    }
    // Drops the empty entry a missing legal name leaves, so the tile shows no blank line.
    lines.removeAll(QString());
    return tile(texts().invoiceIssuer(), lines, complete);
}

QVariantMap InvoiceDialogModel::customerTile() const
{
    QStringList lines;
    // Without a profile, a blank one with just the company code and country is judged, so both
    // cases go through the same customer checks.
    CompanyBillingProfile judged;
    if (m_profile) {
        judged = *m_profile;
        lines << m_profile->legalName.value_or(QString());
        if (m_profile->vatNumber && !m_profile->vatNumber->trimmed().isEmpty()) {
            lines << texts().invoiceVat(*m_profile->vatNumber);
        }
        QStringList recipient;
        for (const std::optional<QString> &part : {m_profile->sdiCode, m_profile->pec}) {
            if (part && !part->trimmed().isEmpty()) {
                recipient << *part;
            }
        }
        // With both parts present they are joined by the dot, with one it stands alone, and with
        // none the result is empty and is removed below.
        lines << recipient.join(QStringLiteral(" · "));
    } else {
        judged.companyCode = m_company.companyCode;
        judged.country = QStringLiteral("IT");
        lines << texts().invoiceCustomerMissing();
    }
    lines.removeAll(QString());
    return tile(texts().invoiceCustomer(), lines, customerProblems(judged).isEmpty());
}

void InvoiceDialogModel::setNumber(const QString &number)
{
    // Stops a bound text field from setting off another round with the value it has just received.
    if (number == m_number) {
        return;
    }
    m_number = number;
    emit numberChanged();
    // The number is part of the draft, so whatever is derived from the draft must be read again.
    rebuild();
}

QString InvoiceDialogModel::dateText() const
{
    return AppDates::of(m_localizer.localeName(), m_localizer.devicePreferredLocales())
        .date(m_date.startOfDay());
}

QString InvoiceDialogModel::taxableText() const
{
    const std::optional<InvoiceDraft> draft = _draft();
    // Before the settings are loaded there is no draft, and default totals stand in; the other two
    // total texts do the same.
    const InvoiceTotals totals = draft ? FatturaPa::totals(*draft) : InvoiceTotals{};
    return texts().invoiceTaxable(DisplayFormat::euro(m_localizer.localeName(), totals.taxable));
}

QString InvoiceDialogModel::stampText() const
{
    const std::optional<InvoiceDraft> draft = _draft();
    const InvoiceTotals totals = draft ? FatturaPa::totals(*draft) : InvoiceTotals{};
    if (totals.stampDuty <= 0) {
        return QString();
    }
    const QString amount = DisplayFormat::euro(m_localizer.localeName(), totals.stampDuty);
    // The duty is named in both cases; the text tells whether the customer is charged for it or
    // the issuer bears it.
    return totals.stampCharged ? texts().invoiceStampCharged(amount) : texts().invoiceStampAbsorbed(amount);
}

QString InvoiceDialogModel::totalText() const
{
    const std::optional<InvoiceDraft> draft = _draft();
    const InvoiceTotals totals = draft ? FatturaPa::totals(*draft) : InvoiceTotals{};
    return texts().invoiceTotal(DisplayFormat::euro(m_localizer.localeName(), totals.total()));
}

// The pointer leads into m_lines and holds only until the list changes, so use it at once and do
// not keep it across a wait. Null when no line has the key, which the setters take as nothing to
// do.
InvoiceDialogModel::_Line *InvoiceDialogModel::lineOf(int key)
{
    for (_Line &line : m_lines) {
        if (line.key == key) {
            return &line;
        }
    }
    return nullptr;
}

// Refills both lists from the members, then emits changed last, so that whoever reacts finds rows
// and properties in step. It leaves m_errors alone: messages stay until the next issue or error
// replaces them.
void InvoiceDialogModel::rebuild()
{
    QList<QVariantMap> rows;
    for (const _Line &line : m_lines) {
        QString quantityLabel = texts().invoiceLineQuantity();
        // A line with the unit "mesi" gets the usual label followed by " (mesi)"; a line without a
        // unit gets the label alone.
        if (line.unit) {
            quantityLabel += QStringLiteral(" (") + *line.unit + QLatin1Char(')');
        }
        rows.append({{QStringLiteral("key"), line.key},
                     {QStringLiteral("fromItem"), line.itemId.has_value()},
                     {QStringLiteral("description"), line.description},
                     {QStringLiteral("quantity"), line.quantity},
                     {QStringLiteral("price"), line.price},
                     {QStringLiteral("quantityLabel"), quantityLabel},
                     {QStringLiteral("included"), line.included}});
    }
    m_linesModel->setRows(rows);
    QList<QVariantMap> issued;
    const AppDates dates = AppDates::of(m_localizer.localeName(), m_localizer.devicePreferredLocales());
    // At most the first 50 are listed, in the order they were loaded: of 120 invoices 70 stay out,
    // of 8 all are shown.
    for (const IssuedInvoice &invoice : m_invoices.mid(0, 50)) {
        issued.append(
            {{QStringLiteral("id"), invoice.id},
             {QStringLiteral("rowText"),
              texts().invoiceIssuedRow(invoice.number, dates.date(invoice.invoiceDate.startOfDay()))},
             {QStringLiteral("detailText"), DisplayFormat::euro(m_localizer.localeName(), invoice.total) +
                                                QStringLiteral(" · ") + invoice.fileName}});
    }
    m_issuedModel->setRows(issued);
    emit changed();
}

void InvoiceDialogModel::showError(const QString &text)
{
    // Replaces earlier messages instead of adding to them. The rows are not affected, so no
    // rebuild is needed.
    m_errors = {text};
    emit changed();
}

void InvoiceDialogModel::setLineDescription(int key, const QString &text)
{
    if (_Line *line = lineOf(key)) {
        line->description = text;
        rebuild();
    }
}

void InvoiceDialogModel::setLineQuantity(int key, const QString &text)
{
    if (_Line *line = lineOf(key)) {
        line->quantity = text;
        rebuild();
    }
}

void InvoiceDialogModel::setLinePrice(int key, const QString &text)
{
    if (_Line *line = lineOf(key)) {
        line->price = text;
        rebuild();
    }
}

void InvoiceDialogModel::setLineIncluded(int key, bool included)
{
    if (_Line *line = lineOf(key)) {
        // The line keeps its place and its edits and can be included again. While excluded, its
        // billing item is not passed on by _issue().
        line->included = included;
        rebuild();
    }
}

void InvoiceDialogModel::addLine()
{
    _Line line;
    line.key = m_nextKey++;
    line.description = QString();
    line.quantity = QStringLiteral("1");
    // It has no itemId, which marks it as added by hand and lets removeLine() take it away.
    m_lines.append(line);
    rebuild();
}

void InvoiceDialogModel::removeLine(int key)
{
    const _Line *line = lineOf(key);
    // A line from a billing item is refused here: it can be excluded, or dismissed together with
    // its item.
    if (!line || line->itemId) {
        return;
    }
    m_lines.removeIf([key](const _Line &l) { return l.key == key; });
    rebuild();
}

void InvoiceDialogModel::pickDate(const QString &iso)
{
    const QDate picked = QDate::fromString(iso, Qt::ISODate);
    // An unreadable date is ignored, and so is a change during an issue, whose draft has already
    // been taken.
    if (!picked.isValid() || m_issuing) {
        return;
    }
    // Compared before m_date is replaced below. Going from 2025-12-30 to 2026-01-02 replaces the
    // number, even one typed by hand; going to 2025-12-01 keeps it.
    if (picked.year() != m_date.year() && m_settings) {
        m_number = m_settings->formattedNumberFor(picked.year());
        emit numberChanged();
    }
    m_date = picked;
    rebuild();
}

void InvoiceDialogModel::issue()
{
    UncaughtErrors::runDetached(_issue(this));
}

QCoro::Task<> InvoiceDialogModel::_issue(QPointer<InvoiceDialogModel> self)
{
    // A second click during an issue ends here, because m_issuing is set before the first wait.
    if (!self || self->m_issuing) {
        co_return;
    }
    const std::optional<InvoiceDraft> draft = self->_draft();
    if (!draft) {
        co_return;
    }
    // The same draft is checked, turned into XML and sent, so later edits in the dialog cannot
    // slip in unchecked.
    const QList<InvoiceProblem> problems = FatturaPa::validate(*draft);
    if (!problems.isEmpty()) {
        QStringList lines;
        for (const InvoiceProblem problem : problems) {
            lines << invoiceProblemText(self->texts(), problem);
        }
        self->m_errors = lines;
        emit self->changed();
        co_return;
    }
    self->m_issuing = true;
    self->m_errors.clear();
    emit self->changed();

    // Everything needed after the wait is worked out now and kept in locals, since by then the
    // model may have changed or be gone.
    const QString xml = FatturaPa::buildXml(*draft);
    const QString fileName = FatturaPa::fileName(draft->issuer, draft->progressive);
    QStringList itemIds;
    for (const _Line &line : self->m_lines) {
        // Lines added by hand have no item to report, and items of excluded lines are left out.
        if (line.included && line.itemId) {
            itemIds << *line.itemId;
        }
    }
    const std::optional<int> sequence = self->m_settings->sequenceOf(draft->number, draft->date.year());
    const QString saveTitle = self->texts().invoiceSaveTitle();
    // Taken as a reference of its own, because it is used after the wait even when self is null;
    // the container outlives the model.
    ProviderContainer &container = self->m_container;
    const std::shared_ptr<BillingService> service = container.read(billingServiceProvider);
    try {
        QCoro::Task<void> issuing =
            service->issueInvoice(self->m_company.companyCode, *draft, itemIds, sequence, xml);
        co_await std::move(issuing);
    } catch (const SubscriptionError &error) {
        if (self) {
            // Reset before showError(), whose changed signal then also makes the dialog read
            // issuing and canIssue again. No file is offered after this failure.
            self->m_issuing = false;
            self->showError(billingErrorText(self->texts(), error.error()));
        }
        co_return;
    }
    // The invoice is recorded at this point, so the waiting items are out of date whether or not
    // the dialog still exists.
    container.invalidate(pendingBillingItemsProvider);
    // m_issuing stays true after a success, so this model cannot issue a second invoice.
    if (self) {
        self->m_issuedInvoice = true;
    }
    try {
        QCoro::Task<bool> saving = saveInvoiceFile(fileName, xml, saveTitle);
        co_await std::move(saving);
    } catch (const std::exception &error) {
        // Only logged: the invoice is already recorded, so a file that could not be written must
        // not look like a failed issue. The dialog still reports success and closes.
        qWarning().noquote() << QStringLiteral("[Fatturazione] salvataggio del file non riuscito: %1")
                                    .arg(QString::fromUtf8(error.what()));
    }
    // The model can outlive its dialog for a while; m_open tells whether there is still a dialog
    // to close.
    if (self && self->m_open) {
        showAppSnackBar(self->texts().invoiceIssued(draft->number.trimmed(), fileName));
        emit self->closeRequested();
    }
}

void InvoiceDialogModel::dismiss(int key, const QString &note)
{
    UncaughtErrors::runDetached(_dismiss(this, key, note));
}

// The note is taken by value, because the caller's text may be gone while the coroutine waits.
QCoro::Task<> InvoiceDialogModel::_dismiss(QPointer<InvoiceDialogModel> self, int key, QString note)
{
    const _Line *line = self ? self->lineOf(key) : nullptr;
    if (!line || !line->itemId || !self->m_open) {
        co_return;
    }
    // Copied before the wait; the line pointer may no longer hold once m_lines has changed.
    const QString itemId = *line->itemId;
    ProviderContainer &container = self->m_container;
    const std::shared_ptr<BillingService> service = container.read(billingServiceProvider);
    try {
        QCoro::Task<void> dismissing = service->dismissItem(itemId, note);
        co_await std::move(dismissing);
    } catch (const SubscriptionError &error) {
        if (self) {
            self->showError(billingErrorText(self->texts(), error.error()));
        }
        co_return;
    }
    container.invalidate(pendingBillingItemsProvider);
    if (self) {
        // Found again by item id, as the list may have been edited meanwhile. Lines added by hand
        // have no id and never match.
        self->m_lines.removeIf([&itemId](const _Line &l) { return l.itemId == itemId; });
        self->rebuild();
    }
}

void InvoiceDialogModel::download(const QString &invoiceId)
{
    UncaughtErrors::runDetached(_download(this, invoiceId));
}

QCoro::Task<> InvoiceDialogModel::_download(QPointer<InvoiceDialogModel> self, QString invoiceId)
{
    QString fileName;
    // Searches all the loaded invoices, not just the rows shown. An unknown id leaves the name
    // empty and the download ends without a message.
    for (const IssuedInvoice &invoice : self->m_invoices) {
        if (invoice.id == invoiceId) {
            fileName = invoice.fileName;
        }
    }
    if (fileName.isEmpty()) {
        co_return;
    }
    const QString saveTitle = self->texts().invoiceSaveTitle();
    const std::shared_ptr<BillingService> service = self->m_container.read(billingServiceProvider);
    QString xml;
    try {
        QCoro::Task<QString> reading = service->invoiceXml(invoiceId);
        xml = co_await std::move(reading);
    } catch (const SubscriptionError &error) {
        if (self) {
            self->showError(billingErrorText(self->texts(), error.error()));
        }
        co_return;
    }
    // Separate from the reading above because the failures differ: that one comes from the
    // service, this one from writing the file. The saving goes on even if the dialog has closed
    // meanwhile.
    try {
        QCoro::Task<bool> saving = saveInvoiceFile(fileName, xml, saveTitle);
        co_await std::move(saving);
    } catch (const std::exception &error) {
        // The file chosen could not be written: said in the dialog, which
        // stays as it was.
        if (self) {
            self->showError(self->texts().commonErrorWithDetail(QString::fromUtf8(error.what())));
        }
    }
}

void InvoiceDialogModel::editProfile()
{
    UncaughtErrors::runDetached(_editProfile(this));
}

QCoro::Task<> InvoiceDialogModel::_editProfile(QPointer<InvoiceDialogModel> self)
{
    CompanyBillingProfile profile;
    if (self->m_profile) {
        profile = *self->m_profile;
    } else {
        // A first profile starts from what is known of the company, so the operator does not type
        // its name again.
        profile.companyCode = self->m_company.companyCode;
        profile.legalName = self->m_company.companyName;
        profile.country = QStringLiteral("IT");
    }
    QCoro::Task<std::optional<CompanyBillingProfile>> editing =
        showBillingProfileDialog(self->m_context, self->m_container, self->m_localizer, profile);
    const std::optional<CompanyBillingProfile> saved = co_await std::move(editing);
    // None means the dialog was cancelled, and the profile stays as it was.
    if (self && saved) {
        self->m_profile = saved;
        self->rebuild();
    }
}

void InvoiceDialogModel::editSettings()
{
    // _editSettings() reads the settings right away, so it must not start before they are loaded.
    if (m_settings) {
        UncaughtErrors::runDetached(_editSettings(this));
    }
}

QCoro::Task<> InvoiceDialogModel::_editSettings(QPointer<InvoiceDialogModel> self)
{
    QCoro::Task<std::optional<BillingSettings>> editing =
        showBillingSettingsDialog(self->m_context, self->m_container, self->m_localizer, *self->m_settings);
    const std::optional<BillingSettings> saved = co_await std::move(editing);
    if (self && saved) {
        self->m_settings = saved;
        // The numbering may have changed, so the number is made again for the invoice date's year,
        // replacing one typed by hand.
        self->m_number = saved->formattedNumberFor(self->m_date.year());
        emit self->numberChanged();
        self->rebuild();
    }
}

QCoro::Task<std::optional<bool>> showInvoiceDialog(QQuickItem *context, ProviderContainer &container,
                                                   Localizer &localizer, CompanyLicense company)
{
    auto *model = new InvoiceDialogModel(container, localizer, std::move(company), context);
    // Shared with the handler below, so the answer can be read after the dialog has ended without
    // touching the model.
    const auto issued = std::make_shared<bool>(false);
    QObject::connect(model, &InvoiceDialogModel::closeRequested, model, [issued] { *issued = true; });
    QCoro::Task<> showing =
        runBillingDialog(QPointer<QQuickItem>(context), QStringLiteral("InvoiceDialog"), model, localizer);
    co_await std::move(showing);
    // An unset flag gives none rather than false, so callers only have to tell true from no
    // result.
    co_return *issued ? std::optional<bool>(true) : std::nullopt;
}
