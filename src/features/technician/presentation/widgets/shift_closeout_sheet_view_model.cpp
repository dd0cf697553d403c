// The close-out sheet's state, drafts and confirm.
#include "features/technician/presentation/widgets/shift_closeout_sheet_view_model.h"

#include "core/cloud/async_completion.h"
#include "core/company_settings/company_settings_providers.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/format_duration.h"
#include "core/utils/optional_text.h"
#include "features/technician/presentation/providers/attendance_providers.h"
#include "features/technician/presentation/widgets/deferred_finish.h"
#include "l10n/generated/app_localizations.h"

#include <QVariantMap>

// The container and the localizer are held by reference, so both must outlive the sheet. The
// repository may be null here: confirm() then reads one from the container when it runs.
ShiftCloseoutSheetViewModel::ShiftCloseoutSheetViewModel(ProviderContainer &container, Localizer &localizer,
                                                         TechnicianAttendance shift, QObject *parent,
                                                         std::shared_ptr<AttendanceRepository> repository)
    : QObject(parent), m_container(container), m_localizer(localizer), m_texts(container, localizer),
      m_shift(std::move(shift)), m_repository(std::move(repository)),
      m_currency(new ProviderProperty(container, companyCurrencyProvider, this)),
      m_closed(std::make_shared<AsyncCompletion>())
{
    // The text getters format on every read and keep nothing, so the view shows the new language
    // only after these signals. The break and the draft amounts are formatted too, hence all
    // three; the typed fields have no language and stay out.
    connect(&m_localizer, &Localizer::languageChanged, this, [this] {
        emit textsChanged();
        emit breakChanged();
        emit expensesChanged();
    });
    // The amount's label and the drafts show the currency.
    connect(m_currency, &ProviderProperty::changed, this, [this] {
        emit textsChanged();
        emit expensesChanged();
    });
}

ShiftCloseoutSheetViewModel::~ShiftCloseoutSheetViewModel()
{
    // Whoever waits for the sheet goes on when it is gone.
    finishLater(m_closed);
}

QString ShiftCloseoutSheetViewModel::titleText() const
{
    return m_texts.texts().shiftCloseoutShift(m_texts.time(m_shift.clockInRounded),
                                              m_texts.time(m_shift.clockOutRounded));
}

QString ShiftCloseoutSheetViewModel::breakQuestionText() const
{
    return m_texts.texts().shiftCloseoutBreakQuestion();
}

QString ShiftCloseoutSheetViewModel::expensesQuestionText() const
{
    return m_texts.texts().shiftCloseoutExpensesQuestion();
}

QString ShiftCloseoutSheetViewModel::amountLabel() const
{
    return m_texts.texts().shiftCloseoutAmountIn(m_texts.currencySymbol());
}

QString ShiftCloseoutSheetViewModel::descriptionLabel() const
{
    return m_texts.texts().shiftCloseoutDescription();
}

QString ShiftCloseoutSheetViewModel::confirmText() const
{
    return m_texts.texts().commonConfirm();
}

void ShiftCloseoutSheetViewModel::setBreakTaken(bool taken)
{
    if (taken == m_breakTaken) {
        return;
    }
    m_breakTaken = taken;
    // Switching off leaves the minutes as they were, because confirm() looks at the switch and
    // sends 0 by itself. Switching on starts over: with 90 chosen, off and on again gives 30.
    if (taken) {
        m_breakMinutes = kBreakStep;
    }
    emit breakChanged();
}

QString ShiftCloseoutSheetViewModel::breakText() const
{
    return formatDuration(m_texts.texts(), m_breakMinutes);
}

void ShiftCloseoutSheetViewModel::decreaseBreak()
{
    // The lower limit is one step, not 0: 60 goes to 30 and stops there. No break at all is
    // expressed by the switch.
    if (canDecreaseBreak()) {
        m_breakMinutes -= kBreakStep;
        emit breakChanged();
    }
}

void ShiftCloseoutSheetViewModel::increaseBreak()
{
    // The minutes start at 30 and move by 30, so they meet the limit exactly: 210 goes to 240, and
    // the next call does nothing.
    if (canIncreaseBreak()) {
        m_breakMinutes += kBreakStep;
        emit breakChanged();
    }
}

void ShiftCloseoutSheetViewModel::setExpensesOn(bool on)
{
    // While the reminder is open, switching in either direction is ignored;
    // receiptReminderClosed() settles the state.
    if (on == m_expensesOn || m_receiptReminderOpen) {
        return;
    }
    if (on && !m_receiptReminderShown) {
        // Set before the signal, so that a view which answers at once with receiptReminderClosed()
        // already finds the reminder open.
        m_receiptReminderOpen = true;
        const AppLocalizations &texts = m_texts.texts();
        emit receiptReminderRequested(texts.shiftCloseoutKeepReceiptTitle(),
                                      texts.shiftCloseoutKeepReceiptBody(), texts.commonUnderstood());
        return;
    }
    m_expensesOn = on;
    emit expensesChanged();
}

void ShiftCloseoutSheetViewModel::receiptReminderClosed()
{
    // Without this check a stray or repeated call would switch the expenses on with no reminder
    // pending.
    if (!m_receiptReminderOpen) {
        return;
    }
    m_receiptReminderOpen = false;
    m_receiptReminderShown = true;
    m_expensesOn = true;
    emit expensesChanged();
}

QVariantList ShiftCloseoutSheetViewModel::drafts() const
{
    // Built anew on each read, in the order of m_drafts, so a row's position in the view is the
    // index that removeDraft() expects.
    QVariantList list;
    for (const DraftExpense &draft : m_drafts) {
        list.append(QVariantMap{{QStringLiteral("amountText"), m_texts.money(draft.amountCents)},
                                {QStringLiteral("description"), draft.description.value_or(QString())}});
    }
    return list;
}

void ShiftCloseoutSheetViewModel::setAmountText(const QString &text)
{
    if (text != m_amountText) {
        m_amountText = text;
        emit fieldsChanged();
    }
}

void ShiftCloseoutSheetViewModel::setDescriptionText(const QString &text)
{
    if (text != m_descriptionText) {
        m_descriptionText = text;
        emit fieldsChanged();
    }
}

void ShiftCloseoutSheetViewModel::addDraft()
{
    // After a successful confirm nothing would store a new draft any more, so the list takes none.
    if (m_saving || m_confirmed) {
        return;
    }
    const std::optional<qint64> cents = parseExpenseAmountCents(m_amountText);
    // The typed text stays in the fields, so the user can correct it and try again.
    if (!cents) {
        emit snackBarRequested(m_texts.texts().shiftCloseoutInvalidAmount());
        return;
    }
    // A description of spaces alone is empty after trimming and is stored as no description.
    const QString description = m_descriptionText.trimmed();
    m_drafts.append({*cents, noneIfEmpty(description)});
    // Cleared directly and not through the setters, so that fieldsChanged goes out once, after
    // both fields are empty.
    m_amountText.clear();
    m_descriptionText.clear();
    emit expensesChanged();
    emit fieldsChanged();
}

void ShiftCloseoutSheetViewModel::removeDraft(int index)
{
    // The saving check protects the order runConfirm() relies on. With drafts A and B and A being
    // stored, removing A now would make dropFirstDraft() remove B, which was not stored yet. The
    // index comes from the view and may be out of date, so it is checked as well.
    if (m_saving || m_confirmed || index < 0 || index >= m_drafts.size()) {
        return;
    }
    m_drafts.removeAt(index);
    emit expensesChanged();
}

void ShiftCloseoutSheetViewModel::confirm()
{
    // Three states end a confirm early: one is running, one has succeeded, or the view has already
    // reported the sheet closed.
    if (m_saving || m_confirmed || m_closed->isDone()) {
        return;
    }
    const std::optional<AppSession> session = m_container.read(sessionProvider);
    // Checked before saving is set, so the sheet stays usable and keeps its drafts when there is
    // no technician session.
    if (!session || !session->technicianId) {
        UncaughtErrors::report(std::make_exception_ptr(NoTechnicianSessionError()));
        return;
    }
    // Set before the coroutine starts, so a second tap during the first wait is turned away by the
    // check above.
    setSaving(true);
    std::shared_ptr<AttendanceRepository> repository =
        m_repository ? m_repository : m_container.read(attendanceRepositoryProvider);
    // The coroutine gets its own copies of the ids, the break and the repository pointer, so none
    // of them depends on the sheet staying alive during the waits.
    UncaughtErrors::runDetached(runConfirm(this, std::move(repository), m_shift.id,
                                           m_breakTaken ? m_breakMinutes : 0, session->companyCode,
                                           *session->technicianId));
}

QCoro::Task<> ShiftCloseoutSheetViewModel::runConfirm(QPointer<ShiftCloseoutSheetViewModel> sheet,
                                                      std::shared_ptr<AttendanceRepository> repository,
                                                      qint64 shiftId, qint64 breakMinutes,
                                                      QString companyCode, qint64 technicianId)
{
    std::exception_ptr failure;
    try {
        // The break goes first, also when it is 0. A retry after a failed expense sends it again,
        // with the value chosen by then.
        co_await repository->setBreakMinutes(shiftId, breakMinutes);
        // Each draft leaves the list once stored: a confirm after a failure
        // stores only the ones still listed.
        while (sheet && !sheet->m_drafts.isEmpty()) {
            // A copy, since the list or the whole sheet can go away during the wait. The amount is
            // handed over in whole currency units: 1250 cents become 12.5.
            const DraftExpense draft = sheet->m_drafts.first();
            // Made in a named local: no temporary of the call lives across the wait.
            QCoro::Task<void> storing = repository->addExpense(
                shiftId, companyCode, technicianId, double(draft.amountCents) / 100.0, draft.description);
            co_await std::move(storing);
            // The sheet may have been destroyed during the wait; the loop then ends and the
            // remaining drafts are not sent.
            if (sheet) {
                sheet->dropFirstDraft();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Saving is cleared before the exception goes on to runDetached(), so the user can confirm
    // again with the drafts still listed.
    if (failure) {
        if (sheet) {
            sheet->setSaving(false);
        }
        std::rethrow_exception(failure);
    }
    if (sheet) {
        sheet->finishClosed();
    }
}

void ShiftCloseoutSheetViewModel::setSaving(bool saving)
{
    if (saving != m_saving) {
        m_saving = saving;
        emit savingChanged();
    }
}

void ShiftCloseoutSheetViewModel::dropFirstDraft()
{
    if (!m_drafts.isEmpty()) {
        m_drafts.removeFirst();
        emit expensesChanged();
    }
}

void ShiftCloseoutSheetViewModel::finishClosed()
{
    // Set before closed() so that a handler of the signal already sees a finished confirm. Saving
    // is cleared last; from then on m_confirmed alone keeps confirm(), addDraft() and
    // removeDraft() blocked.
    m_confirmed = true;
    emit closed();
    setSaving(false);
}

void ShiftCloseoutSheetViewModel::viewClosed()
{
    // From the event loop: the view calls this from its own signal handler.
    finishLater(m_closed);
}
