// Backs the close-out sheet of one closed shift: the break question with its
// 30-minute steps, the expenses question with its one receipt reminder, the
// draft expenses (amounts in cents, parsed strictly), and confirm, which
// stores the break and each draft once. The sheet closes only through a
// confirm that stored everything; a failed confirm leaves the drafts that
// were not stored yet, ready for another confirm. The amounts follow the
// company currency while the sheet is open.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/domain/repositories/attendance_repository.h"
#include "features/technician/presentation/widgets/attendance_texts.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AsyncCompletion;

// One expense entered in the sheet and not yet stored.
struct DraftExpense {
    qint64 amountCents = 0;
    std::optional<QString> description;

    bool operator==(const DraftExpense &) const = default;
};

class ShiftCloseoutSheetViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the attendance screen after a clock-out")

    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString breakQuestionText READ breakQuestionText NOTIFY textsChanged)
    Q_PROPERTY(QString expensesQuestionText READ expensesQuestionText NOTIFY textsChanged)
    Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY textsChanged)
    Q_PROPERTY(QString descriptionLabel READ descriptionLabel NOTIFY textsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY textsChanged)

    Q_PROPERTY(bool breakTaken READ breakTaken WRITE setBreakTaken NOTIFY breakChanged)
    Q_PROPERTY(int breakMinutes READ breakMinutes NOTIFY breakChanged)
    Q_PROPERTY(QString breakText READ breakText NOTIFY breakChanged)
    Q_PROPERTY(bool canDecreaseBreak READ canDecreaseBreak NOTIFY breakChanged)
    Q_PROPERTY(bool canIncreaseBreak READ canIncreaseBreak NOTIFY breakChanged)

    Q_PROPERTY(bool expensesOn READ expensesOn NOTIFY expensesChanged)
    // Each draft as {amountText, description} (description "" when none).
    Q_PROPERTY(QVariantList drafts READ drafts NOTIFY expensesChanged)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY fieldsChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY fieldsChanged)

    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static constexpr int kBreakStep = 30;
    static constexpr int kMaxBreak = 240;

    // Stores through attendanceRepositoryProvider's repository, or the one
    // given.
    ShiftCloseoutSheetViewModel(ProviderContainer &container, Localizer &localizer,
                                TechnicianAttendance shift, QObject *parent = nullptr,
                                std::shared_ptr<AttendanceRepository> repository = {});
    ~ShiftCloseoutSheetViewModel() override;

    const TechnicianAttendance &shift() const { return m_shift; }

    QString titleText() const;
    QString breakQuestionText() const;
    QString expensesQuestionText() const;
    QString amountLabel() const;
    QString descriptionLabel() const;
    QString confirmText() const;

    bool breakTaken() const { return m_breakTaken; }
    // Turning it on sets the break to 30 minutes, each time.
    void setBreakTaken(bool taken);
    int breakMinutes() const { return m_breakMinutes; }
    QString breakText() const;
    bool canDecreaseBreak() const { return m_breakMinutes > kBreakStep; }
    bool canIncreaseBreak() const { return m_breakMinutes < kMaxBreak; }
    Q_INVOKABLE void decreaseBreak();
    Q_INVOKABLE void increaseBreak();

    bool expensesOn() const { return m_expensesOn; }
    // The expenses switch. Turning it on the first time asks for the receipt
    // reminder (receiptReminderRequested) and turns on only once
    // receiptReminderClosed() is called; later changes switch at once.
    Q_INVOKABLE void setExpensesOn(bool on);
    Q_INVOKABLE void receiptReminderClosed();
    bool receiptReminderShown() const { return m_receiptReminderShown; }

    QVariantList drafts() const;
    const QList<DraftExpense> &draftExpenses() const { return m_drafts; }
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString &text);
    // Adds the typed amount and description as a draft and clears both
    // fields; an amount that is not a number above 0 asks for the snack bar
    // shiftCloseoutInvalidAmount and changes nothing.
    Q_INVOKABLE void addDraft();
    Q_INVOKABLE void removeDraft(int index);

    bool saving() const { return m_saving; }
    // Stores the break (0 while the break switch is off) and every draft, in
    // order, each draft leaving the list once stored (also while the expenses
    // switch is off), then closes the sheet. Ignored while saving. A failure
    // clears saving and goes on to the uncaught-error hook.
    Q_INVOKABLE void confirm();

    // The view reports that the sheet has closed (after closed(), once its
    // closing has ended) or is gone.
    Q_INVOKABLE void viewClosed();
    // Done once the view has closed the sheet (or the view model is gone);
    // the clock-out that opened it waits for it.
    std::shared_ptr<AsyncCompletion> closedCompletion() const { return m_closed; }

signals:
    void textsChanged();
    void breakChanged();
    void expensesChanged();
    void fieldsChanged();
    void savingChanged();
    void receiptReminderRequested(const QString &title, const QString &body, const QString &buttonText);
    void snackBarRequested(const QString &text);
    // The sheet is to close: everything was stored. The view closes it and
    // then calls viewClosed().
    void closed();

private:
    // The stores of confirm; touches the sheet only while it exists.
    static QCoro::Task<> runConfirm(QPointer<ShiftCloseoutSheetViewModel> sheet,
                                    std::shared_ptr<AttendanceRepository> repository, qint64 shiftId,
                                    qint64 breakMinutes, QString companyCode, qint64 technicianId);
    void setSaving(bool saving);
    void dropFirstDraft();
    void finishClosed();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    AttendanceTexts m_texts;
    TechnicianAttendance m_shift;
    std::shared_ptr<AttendanceRepository> m_repository;
    // Keeps the company currency followed while the sheet is shown.
    ProviderProperty *m_currency;
    bool m_breakTaken = false;
    int m_breakMinutes = kBreakStep;
    bool m_expensesOn = false;
    bool m_receiptReminderShown = false;
    bool m_receiptReminderOpen = false;
    QList<DraftExpense> m_drafts;
    QString m_amountText;
    QString m_descriptionText;
    bool m_saving = false;
    bool m_confirmed = false;
    std::shared_ptr<AsyncCompletion> m_closed;
};
