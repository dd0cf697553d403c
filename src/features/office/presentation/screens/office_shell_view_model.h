// Backs the office shell (OfficeShellScreen.qml), the home of an office
// session at "/office": the shown sections as navigation destinations (icon,
// label, tour anchor), the selected one from officeShellTabIndexProvider
// clamped to the shown sections, the user's name and company, and the view
// model of each section's page, as the program mounts it (the mounts given
// at construction; a section without one shows nothing). Creating it starts, without waiting, the
// report documents still owed for the session's company.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "features/office/presentation/screens/office_sections.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class OfficeShellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program for the office page")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    // [{icon, label, anchor, page}], in navigation order.
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY textsChanged)
    Q_PROPERTY(int sectionCount READ sectionCount CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY sessionChanged)
    Q_PROPERTY(QString companyCode READ companyCode NOTIFY sessionChanged)
    Q_PROPERTY(QString signOutText READ signOutText NOTIFY textsChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY textsChanged)
    // Legal documents wait for acceptance: the gate shows in place of the
    // sections (a list still loading or failed counts as empty).
    Q_PROPERTY(bool legalGate READ legalGate NOTIFY legalGateChanged)

public:
    // The container and the localizer must outlive the view model.
    OfficeShellViewModel(ProviderContainer &container, Localizer &localizer, OfficeSectionMounts mounts,
                         QObject *parent = nullptr);

    QString title() const;
    QVariantList destinations() const;
    int sectionCount() const;
    int selectedIndex() const;
    QString userName() const;
    QString companyCode() const;
    QString signOutText() const;
    QString moreText() const;

    // A destination was chosen.
    Q_INVOKABLE void select(int index);
    bool legalGate() const;
    // The gate's view model over the pending documents of now, owned by
    // `parent`.
    Q_INVOKABLE QObject *createLegalUpdateViewModel(QObject *parent);
    // The shell shows in `window`: it becomes the guided tour's section
    // switcher, and the office tour starts after the window's next frame
    // (once per run, unless the user finished or skipped it) once the
    // pending legal documents are known and none waits for acceptance.
    Q_INVOKABLE void shown(QQuickWindow *window);
    // The view model of the section's page at `index`, owned by `parent`.
    Q_INVOKABLE QObject *createSectionViewModel(int index, QObject *parent);
    // Gives the section's view model to the page made with it, so that the
    // two go together when the next section replaces the page; without a
    // page (it could not be made) the view model goes at once.
    Q_INVOKABLE void handOverSectionViewModel(QObject *viewModel, QObject *page);
    // The page of the section at `index`: a file of this module named
    // relative to the shell, or a "qrc:/" address; empty without a mount.
    Q_INVOKABLE QString sectionPage(int index) const;

signals:
    void legalGateChanged();
    void textsChanged();
    void selectedIndexChanged();
    void sessionChanged();

private:
    void startTourWhenNoGate();
    // Makes the report documents still owed for the session's company.
    static QCoro::Task<> generateOwedReports(ProviderContainer &container);
    const OfficeSectionMount *mountAt(int index) const;

    ProviderContainer &m_container;
    Localizer &m_localizer;
    OfficeSectionMounts m_mounts;
    ProviderProperty *m_tabIndex;
    ProviderProperty *m_session;
    ProviderProperty *m_pendingLegal;
    // shown() was called and the tour's start waits for the legal gate.
    bool m_tourWaits = false;
    QPointer<QQuickWindow> m_tourWindow;
};
