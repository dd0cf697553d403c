// Backs the update overlay and its panel: whether the panel shows over the
// page, and every text, bar and button of it in the current language, from
// appUpdateProvider (followed through one ProviderProperty) and the
// Localizer. The buttons act on the controller in the provider.
#pragma once

#include "core/providers/provider_container.h"
#include "core/providers/provider_property.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

struct AppUpdateState;

class AppUpdateViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the root view")
    Q_PROPERTY(ProviderProperty *update READ update CONSTANT)
    // The overlay stacks the panel over its page: an offer is held and it
    // was not put off, or a download or installation runs.
    Q_PROPERTY(bool panelShown READ panelShown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    // The offer's notes in the UI language (else English, else Italian).
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(bool notesShown READ notesShown NOTIFY changed)
    // The "what's new" button: only when there are notes.
    Q_PROPERTY(bool whatsNewShown READ whatsNewShown NOTIFY changed)
    Q_PROPERTY(QString whatsNewText READ whatsNewText NOTIFY changed)
    // The status area: a bar while downloading or installing, a line of text.
    Q_PROPERTY(bool progressShown READ progressShown NOTIFY changed)
    Q_PROPERTY(bool progressIndeterminate READ progressIndeterminate NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // The status is a failure (failed or corrupted): the warning colour.
    Q_PROPERTY(bool statusIsWarning READ statusIsWarning NOTIFY changed)
    // "Later" and the install button, absent while downloading or installing.
    Q_PROPERTY(bool actionsShown READ actionsShown NOTIFY changed)
    Q_PROPERTY(QString laterText READ laterText NOTIFY changed)
    Q_PROPERTY(QString installText READ installText NOTIFY changed)

public:
    // The container and the localizer must outlive the view model.
    AppUpdateViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    ProviderProperty *update() const { return m_update; }
    bool panelShown() const;
    QString title() const;
    QString versionText() const;
    QString notes() const;
    bool notesShown() const;
    bool whatsNewShown() const;
    QString whatsNewText() const;
    bool progressShown() const;
    bool progressIndeterminate() const;
    double progressValue() const;
    QString statusText() const;
    bool statusIsWarning() const;
    bool actionsShown() const;
    QString laterText() const;
    QString installText() const;

    // Shows or hides the notes.
    Q_INVOKABLE void toggleNotes();
    // Puts the offer off.
    Q_INVOKABLE void dismiss();
    // Starts (or retries) the download and installation.
    Q_INVOKABLE void install();

signals:
    void changed();

private:
    AppUpdateState state() const;
    const AppLocalizations &texts() const { return m_localizer.catalogue(); }

    ProviderContainer &m_container;
    Localizer &m_localizer;
    ProviderProperty *m_update;
    bool m_notesExpanded = false;
};
