// The clock card's texts and its guarded button.
#include "features/technician/presentation/widgets/clock_card_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/technician/presentation/providers/attendance_providers.h"
#include "l10n/generated/app_localizations.h"

// The card announces its texts and duty state through the single signal cardChanged, because they
// depend on both the open shift and the language.
ClockCardViewModel::ClockCardViewModel(ProviderContainer &container, Localizer &localizer, Action action,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_texts(container, localizer), m_action(std::move(action)),
      m_openShift(new ProviderProperty(container, openShiftProvider, this))
{
    connect(m_openShift, &ProviderProperty::changed, this, &ClockCardViewModel::cardChanged);
    connect(&localizer, &Localizer::languageChanged, this, &ClockCardViewModel::cardChanged);
}

std::optional<TechnicianAttendance> ClockCardViewModel::openShift() const
{
    // While the provider has no value yet, the card counts as off duty: the button offers clock-in
    // and a press hands none to the action.
    const AsyncValue<std::optional<TechnicianAttendance>> value = m_container.read(openShiftProvider);
    return value.hasValue() ? value.value() : std::nullopt;
}

QString ClockCardViewModel::statusText() const
{
    const std::optional<TechnicianAttendance> shift = openShift();
    return shift ? m_texts.texts().attendanceOnDutySince(m_texts.time(shift->clockInRounded))
                 : m_texts.texts().attendanceNoOpenShift();
}

QString ClockCardViewModel::buttonText() const
{
    return onDuty() ? m_texts.texts().attendanceClockOut() : m_texts.texts().attendanceClockIn();
}

void ClockCardViewModel::press()
{
    if (m_busy) {
        return;
    }
    // Set before the action starts, so a press arriving during the action's first synchronous
    // steps is already ignored.
    setBusy(true);
    UncaughtErrors::runDetached(runAction(this, m_action, openShift()));
}

// Static, with its arguments taken by value: the coroutine may outlive the card, so it holds its
// own copy of the action and only a guarded pointer to the card.
QCoro::Task<> ClockCardViewModel::runAction(QPointer<ClockCardViewModel> card, Action action,
                                            std::optional<TechnicianAttendance> openShift)
{
    std::exception_ptr failure;
    try {
        // The call itself sits inside the try, so an action that throws before returning its task
        // also releases the button.
        QCoro::Task<> running = action(openShift);
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (card) {
        card->setBusy(false);
    }
    // Rethrown only after busy is cleared, so the button works again after a failed action.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ClockCardViewModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
