/*
 * Walks the technician through location, battery and autostart permissions, one card at a time,
 * ending on a closing card. runAction() starts a coroutine for the current step; it marks the
 * wizard busy, asks the device, and moves on through endAction() whether the request succeeded or
 * not. Failures are logged and at most leave a note on the next card. The coroutines hold a
 * QPointer and test it after their last wait, since the wizard may be gone by then. finish()
 * records completion and emits finished, which the home answers by removing the wizard.
 */
#include "features/technician/presentation/screens/technician_permissions_wizard_view_model.h"

#include "core/diagnostics/uncaught_errors.h"
#include "features/technician/presentation/screens/technician_home_view_model.h"
#include "l10n/generated/app_localizations.h"
#include "platform/permission_service.h"

#include <QDebug>

namespace {

void logFailure(const char *step, std::exception_ptr error)
{
    qDebug().noquote() << QStringLiteral("[Permessi] passo %1 non riuscito: %2")
                              .arg(QLatin1String(step), UncaughtErrors::describe(error));
}

} // namespace

TechnicianPermissionsWizardViewModel::TechnicianPermissionsWizardViewModel(UserScope scope,
                                                                           Localizer &localizer,
                                                                           QObject *parent)
    : QObject(parent), m_scope(std::move(scope)), m_localizer(localizer)
{
    // The card texts are looked up on each read, so emitting changed is all a language switch
    // needs.
    connect(&m_localizer, &Localizer::languageChanged, this, &TechnicianPermissionsWizardViewModel::changed);
}

namespace {

// One card per step, in step order.
struct StepCard {
    const char *icon;
    QString (AppLocalizations::*title)() const;
    QString (AppLocalizations::*body)() const;
    QString (AppLocalizations::*action)() const;
};

const StepCard &cardOf(TechnicianPermissionsWizardViewModel::Step step)
{
    // Indexed by the step's numeric value, so the rows must stay in the order of Step, counting
    // from 0: location, battery, autostart, done. A new step needs its row at the same position.
    static const StepCard cards[] = {
        {"my_location", &AppLocalizations::wizardLocationTitle, &AppLocalizations::wizardLocationBody,
         &AppLocalizations::wizardLocationAction},
        {"battery_charging_full", &AppLocalizations::wizardBatteryTitle, &AppLocalizations::wizardBatteryBody,
         &AppLocalizations::wizardBatteryAction},
        {"rocket_launch", &AppLocalizations::wizardAutostartTitle, &AppLocalizations::wizardAutostartBody,
         &AppLocalizations::wizardAutostartAction},
        {"verified", &AppLocalizations::wizardDoneTitle, &AppLocalizations::wizardDoneBody,
         &AppLocalizations::wizardDoneAction},
    };
    return cards[int(step)];
}

} // namespace

QString TechnicianPermissionsWizardViewModel::icon() const
{
    return QString::fromLatin1(cardOf(m_step).icon);
}

QString TechnicianPermissionsWizardViewModel::title() const
{
    return (m_localizer.catalogue().*cardOf(m_step).title)();
}

QString TechnicianPermissionsWizardViewModel::body() const
{
    return (m_localizer.catalogue().*cardOf(m_step).body)();
}

QString TechnicianPermissionsWizardViewModel::actionLabel() const
{
    return (m_localizer.catalogue().*cardOf(m_step).action)();
}

QString TechnicianPermissionsWizardViewModel::note() const
{
    // The note is kept as a function of the catalogue, not as text, so one already on screen is
    // translated when the language changes.
    return m_noteBuilder ? m_noteBuilder(m_localizer.catalogue()) : QString();
}

QString TechnicianPermissionsWizardViewModel::skipLabel() const
{
    return m_localizer.catalogue().wizardSkipStep();
}

void TechnicianPermissionsWizardViewModel::runAction()
{
    // A second tap while a request is pending is ignored; otherwise two coroutines would run and
    // each would set the next step.
    if (m_busy || m_closed) {
        return;
    }
    switch (m_step) {
    case Step::location:
        UncaughtErrors::runDetached(runLocationStep(this));
        break;
    case Step::battery:
        UncaughtErrors::runDetached(runBatteryStep(this));
        break;
    case Step::autostart:
        UncaughtErrors::runDetached(runAutostartStep(this));
        break;
    case Step::done:
        finish();
        break;
    }
}

void TechnicianPermissionsWizardViewModel::skip()
{
    // The last step can't be skipped, which also keeps the increment below within the table of
    // cards.
    if (m_busy || m_closed || m_step == Step::done) {
        return;
    }
    m_noteBuilder = nullptr;
    // Moves on without asking the device for anything: skipping location leads to battery and
    // leaves its permissions as they are.
    m_step = Step(int(m_step) + 1);
    emit changed();
}

void TechnicianPermissionsWizardViewModel::startAction()
{
    m_busy = true;
    m_noteBuilder = nullptr;
    emit changed();
}

// The note describes the step just run but appears on the card of the next one. All three fields
// are set before the single signal, so the page never sees the new step with the old note.
void TechnicianPermissionsWizardViewModel::endAction(Step next, NoteBuilder note)
{
    m_busy = false;
    m_noteBuilder = std::move(note);
    m_step = next;
    emit changed();
}

QCoro::Task<void>
TechnicianPermissionsWizardViewModel::runLocationStep(QPointer<TechnicianPermissionsWizardViewModel> self)
{
    // The pointer needs no test here: the task runs at once, up to its first co_await, inside
    // runAction().
    self->startAction();
    bool granted = false;
    std::exception_ptr failure;
    try {
        granted = co_await DevicePermissionsHelper::ensureFineLocation();
        // Background location is requested only after fine location was granted, and its answer is
        // not used.
        if (granted) {
            co_await DevicePermissionsHelper::ensureBackgroundLocationAlways();
        }
    } catch (...) {
        failure = std::current_exception();
        // An exception from the background request lands here too, so the denied note then appears
        // even though fine location was granted.
        granted = false;
    }
    if (failure) {
        logFailure("posizione", failure);
        // Cleared so that the test after the notification request sees only that request's
        // failure.
        failure = nullptr;
    }
    try {
        // Asked whatever became of location, in its own try block, so that one failure doesn't
        // cancel the other request.
        co_await DevicePermissionsHelper::ensureNotificationPermission();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure("notifiche", failure);
    }
    // The requests above suspend, and the wizard may have been destroyed or hidden meanwhile; the
    // result is then dropped.
    if (!self || !self->shown()) {
        co_return;
    }
    NoteBuilder note;
    if (!granted) {
        note = [](const AppLocalizations &texts) { return texts.wizardLocationDeniedNote(); };
    }
    self->endAction(Step::battery, std::move(note));
}

QCoro::Task<void>
TechnicianPermissionsWizardViewModel::runBatteryStep(QPointer<TechnicianPermissionsWizardViewModel> self)
{
    self->startAction();
    AggressiveOem oem = AggressiveOem::other;
    std::exception_ptr failure;
    try {
        PermissionService &permissions = PermissionService::instance();
        const PermissionStatus exemption = co_await permissions.status(DevicePermission::batteryExemption);
        // An exemption already granted is not requested again. The answer to the request is not
        // examined: the wizard moves on either way.
        if (exemption != PermissionStatus::granted) {
            co_await permissions.request(DevicePermission::batteryExemption);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure("batteria", failure);
        failure = nullptr;
    }
    try {
        // Detected in this step because the next one needs it for its manual instructions. If
        // detection fails, the value falls back to other.
        oem = co_await DevicePermissionsHelper::detectOem();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure("produttore", failure);
        oem = AggressiveOem::other;
    }
    if (!self || !self->shown()) {
        co_return;
    }
    self->m_detectedOem = oem;
    self->endAction(Step::autostart, nullptr);
}

QCoro::Task<void>
TechnicianPermissionsWizardViewModel::runAutostartStep(QPointer<TechnicianPermissionsWizardViewModel> self)
{
    self->startAction();
    bool opened = false;
    std::exception_ptr failure;
    try {
        opened = co_await DevicePermissionsHelper::openAutostartSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure("avvio automatico", failure);
        opened = false;
    }
    if (!self || !self->shown()) {
        co_return;
    }
    NoteBuilder note;
    if (!opened) {
        // Copied into the lambda, because the note is built later, each time the page reads it,
        // long after this coroutine has ended.
        const AggressiveOem oem = self->m_detectedOem;
        note = [oem](const AppLocalizations &texts) {
            return DevicePermissionsHelper::manualAutostartInstructions(texts, oem);
        };
    }
    self->endAction(Step::done, std::move(note));
}

// A failure to store the completion is only logged, so it can't keep the technician stuck in the
// wizard.
void TechnicianPermissionsWizardViewModel::finish()
{
    try {
        DevicePermissionsHelper::markOnboardingCompleted(m_scope);
    } catch (...) {
        logFailure("fine", std::current_exception());
    }
    TechnicianHomeViewModel::markPermissionsWizardHandled();
    // Closed before the signals go out, so a tap arriving while the page is being removed does
    // nothing. finished comes last, since the home schedules this object's deletion in response.
    m_closed = true;
    emit changed();
    emit finished();
}
