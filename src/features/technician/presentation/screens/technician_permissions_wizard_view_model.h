// Backs the technician's permission wizard (TechnicianPermissionsWizard.qml):
// a full-screen page with four steps, one card each: location (with
// "always" where the system asks), the battery exemption, the maker's
// autostart setting, and done. Each of the first three runs its action or is
// skipped; the outcome of one step may leave a note on the next card (a
// denied location, the manual autostart instructions), which follows the
// language. Only the done card's action stores the per-user flag and closes
// the page; the back action is refused. A result that arrives after the page
// went away changes nothing.
//
// A permission, channel or preference call that fails ends its step as a
// refusal (logged): the location step leaves the denied note, the battery
// step leaves the maker undetected, the autostart step leaves the manual
// instructions; the busy state never stays.
#pragma once

#include "core/location/device_permissions_helper.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TechnicianPermissionsWizardViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the technician's home")
    // 0 location, 1 battery, 2 autostart, 3 done.
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    // The current card.
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY changed)
    Q_PROPERTY(QString skipLabel READ skipLabel NOTIFY changed)

public:
    enum class Step { location, battery, autostart, done };

    // The localizer must outlive the view model.
    TechnicianPermissionsWizardViewModel(UserScope scope, Localizer &localizer, QObject *parent = nullptr);

    int step() const { return int(m_step); }
    int stepCount() const { return 4; }
    bool busy() const { return m_busy; }
    bool closed() const { return m_closed; }
    QString icon() const;
    QString title() const;
    QString body() const;
    QString note() const;
    QString actionLabel() const;
    bool canSkip() const { return m_step != Step::done; }
    QString skipLabel() const;
    AggressiveOem detectedOem() const { return m_detectedOem; }

    // The current card's action; nothing while busy or closed.
    Q_INVOKABLE void runAction();
    // The skip button of the first three cards: the next step, nothing asked.
    Q_INVOKABLE void skip();

signals:
    void changed();
    // The page is to close (after the done card's action).
    void finished();

private:
    using NoteBuilder = std::function<QString(const AppLocalizations &)>;

    // Runs a step's action; the page's state changes only while it is shown.
    static QCoro::Task<void> runLocationStep(QPointer<TechnicianPermissionsWizardViewModel> self);
    static QCoro::Task<void> runBatteryStep(QPointer<TechnicianPermissionsWizardViewModel> self);
    static QCoro::Task<void> runAutostartStep(QPointer<TechnicianPermissionsWizardViewModel> self);
    void startAction();
    bool shown() const { return !m_closed; }
    void endAction(Step next, NoteBuilder note);
    void finish();

    UserScope m_scope;
    Localizer &m_localizer;
    Step m_step = Step::location;
    bool m_busy = false;
    bool m_closed = false;
    NoteBuilder m_noteBuilder;
    AggressiveOem m_detectedOem = AggressiveOem::other;
};
