// What the company settings cards share: their texts, and the busy flag of
// an action that waits for a repository or the backend (the button is
// disabled and shows a spinner for the whole action; a press meanwhile does
// nothing).
#pragma once

#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

class AppLocalizations;

class CompanyCard : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY textsChanged)
    Q_PROPERTY(QString localeName READ localeName NOTIFY textsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // The container and the localizer must outlive the card.
    CompanyCard(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString localeName() const { return m_localizer.localeName(); }
    bool busy() const { return m_busy; }

signals:
    void textsChanged();
    void busyChanged();

protected:
    ProviderContainer &container() const { return m_container; }
    Localizer &localizer() const { return m_localizer; }
    const AppLocalizations &texts() const { return m_localizer.catalogue(); }

    // Starts `action` (made only once the card is not busy) with the busy
    // flag raised until it ends; when it succeeds and the card is still
    // shown, the snack bar `done` gives. A failure goes to the
    // application's uncaught-error handling once the flag is down. False
    // when the card was busy (nothing started).
    bool startBusy(const std::function<QCoro::Task<>()> &action,
                   std::function<QString(const AppLocalizations &)> done);
    void setBusy(bool busy);

private:
    ProviderContainer &m_container;
    Localizer &m_localizer;
    bool m_busy = false;
};
