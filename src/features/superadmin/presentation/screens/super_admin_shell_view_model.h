// Backs the operator's shell (SuperAdminShellScreen.qml), the home of an
// operator session at "/superadmin": the four sections as navigation
// destinations (icon, label, tour anchor "superAdmin.nav.<section>"), the
// selected one from superAdminShellTabIndexProvider clamped to them, and the
// view model of each section's page as the program mounts it (a section
// without a mount shows nothing). After its first frame the shell becomes
// the guided tour's section switcher and starts the operator's tour, once
// per run.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "core/router/shell_navigation.h"
#include "l10n/localizer.h"

#include <QList>
#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One section of the shell: its value and the Material icon of its entry.
struct SuperAdminScreenEntry {
    SuperAdminScreenId id;
    QString icon;
};

// What a section shows, as the program mounts it.
struct SuperAdminSectionMount {
    SuperAdminScreenId id;
    // Its page, which takes a required property `viewModel`: a QML file of
    // this module named relative to the shell, or a "qrc:/Vantoro/..."
    // address of another module's page.
    QString page;
    // The view model of its page, owned by `parent`; none gives the page a
    // null view model.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> viewModel;
};
using SuperAdminSectionMounts = QList<SuperAdminSectionMount>;

// The four sections in navigation order, made once per process.
const QList<SuperAdminScreenEntry> &superAdminEntries();

// The tour's section switcher of the operator's shell: a SuperAdminScreenId
// target selects its section and answers true; any other target (another
// role's section, anything else) answers false and changes nothing.
bool navigateSuperAdminTour(ProviderContainer &container, const QVariant &target);

class SuperAdminShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the operator's page")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // [{icon, label, anchor, page}], in navigation order.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY textsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY textsChanged)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY textsChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY textsChanged)

public:
    // The container and the localizer must outlive the view model.
    SuperAdminShellViewModel(ProviderContainer &container, Localizer &localizer,
                             SuperAdminSectionMounts mounts, QObject *parent = nullptr);

    QString title() const;
    QVariantList destinations() const;
    int sectionCount() const;
    int selectedIndex() const;
    QString userName() const;
    QString signOutText() const;
    QString moreText() const;

    // A destination was chosen.
    Q_INVOKABLE void select(int index);
    // The shell shows in `window`: after the window's next frame, while this
    // view model still lives, the shell becomes the tour's section switcher
    // and the operator's tour starts (once per run, unless the operator
    // finished or skipped it).
    Q_INVOKABLE void shown(QQuickWindow *window);
    // The view model of the section's page at `index`, owned by `parent`.
    Q_INVOKABLE QObject *createSectionViewModel(int index, QObject *parent);
    // Gives the section's view model to the page made with it, so that the
    // two go together; without a page the view model goes at once.
    Q_INVOKABLE void handOverSectionViewModel(QObject *viewModel, QObject *page);
    // The page of the section at `index`; empty without a mount.
    Q_INVOKABLE QString sectionPage(int index) const;

signals:
    void textsChanged();
    void selectedIndexChanged();

private:
    const SuperAdminSectionMount *mountAt(int index) const;
    // The shell's first frame came.
    void startTour();

    ProviderContainer &m_container;
    Localizer &m_localizer;
    SuperAdminSectionMounts m_mounts;
    ProviderProperty *m_tabIndex;
};
