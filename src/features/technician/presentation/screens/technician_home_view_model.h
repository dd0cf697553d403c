// Backs the technician's home (TechnicianHomeScreen.qml), the page of
// "/technician": the shown sections as destinations of the bottom bar (their
// icon for the selection state, label and tour anchor), the selected one from
// technicianShellTabIndexProvider clamped to the shown sections, the view
// model of each section's page (every page stays mounted), and the start-up
// sequence that runs once the home has drawn its first frame.
//
// Start-up: the device-permission wizard comes first, at most once per run
// of the program (the wizard-handled flag lives for the whole process and
// survives logout): without a signed-in user it counts as handled; otherwise
// the device is asked whether the signed-in user may skip it
// (DevicePermissionsHelper::shouldSkipOnboarding), and when not, and the
// home is still shown, the wizard is offered as a full-screen page
// (permissionsWizard) until it closes. A check that fails counts as handled
// for this run. Then the guided tour may start (tourMayStart): the home,
// still shown, offers the technician's tour once per run (TourAutoStart).
// From its first frame on the home is the tour's section switcher. The
// desktop holds every permission, so it never offers the wizard.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/technician/presentation/screens/technician_sections.h"
#include "l10n/localizer.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TechnicianHomeViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the technician's home")
    // [{icon, label, anchor, page}], in navigation order; the icon is the
    // selected one for the selected section.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY destinationsChanged)
    // The attendance section, kept on the bar when it folds: clocking in and
    // out is the action of every start and end of the day.
    Q_PROPERTY(QVariantList pinnedDestinations READ pinnedDestinations CONSTANT)
    // The permission wizard's view model while the wizard is shown, else null.
    Q_PROPERTY(QObject *permissionsWizard READ permissionsWizard NOTIFY permissionsWizardChanged)

public:
    // The container and the localizer must outlive the view model.
    TechnicianHomeViewModel(ProviderContainer &container, Localizer &localizer,
                            TechnicianSectionMounts mounts, QObject *parent = nullptr);

    QVariantList destinations() const;
    int sectionCount() const;
    int selectedIndex() const;
    QString moreText() const;
    QVariantList pinnedDestinations() const;
    QObject *permissionsWizard() const { return m_wizard; }

    // A destination was chosen.
    Q_INVOKABLE void select(int index);
    // The view model of the section's page at `index`, owned by `parent`.
    Q_INVOKABLE QObject *createSectionViewModel(int index, QObject *parent);
    // The page of the section at `index`: a file of this module named
    // relative to the home, or a "qrc:/" address; empty without a mount.
    Q_INVOKABLE QString sectionPage(int index) const;

    // The start-up sequence of this home, after its first frame: the home
    // becomes the guided tour's section switcher, then the wizard and the
    // tour follow; later calls do nothing.
    Q_INVOKABLE void startUp();

    // Whether the permission wizard was handled in this run of the program.
    static bool permissionsWizardHandled() { return s_wizardHandled; }
    static void markPermissionsWizardHandled() { s_wizardHandled = true; }
    // A fresh run of the program, for tests.
    static void resetPermissionsWizardHandledForTests() { s_wizardHandled = false; }

signals:
    void destinationsChanged();
    void selectedIndexChanged();
    void permissionsWizardChanged();
    // The start-up sequence is through; the guided tour may start.
    void tourMayStart();

private:
    const TechnicianSectionMount *mountAt(int index) const;
    static QCoro::Task<void> runStartUp(QPointer<TechnicianHomeViewModel> self);
    void wizardClosed();
    void startTour();

    // Set once per process run, on the UI thread; never cleared.
    static inline bool s_wizardHandled = false;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    TechnicianSectionMounts m_mounts;
    ProviderProperty *m_tabIndex;
    bool m_started = false;
    QPointer<QObject> m_wizard;
};
