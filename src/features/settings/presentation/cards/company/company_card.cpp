// The busy flag and the texts of the company settings cards.
#include "company_card.h"

#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/scope_guard.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QPointer>

namespace {

// Wraps a card's asynchronous action in its busy flag: startBusy raises the flag, starts the
// action and detaches this coroutine, which waits and lowers the flag. The inner scope ends before
// the message, so the card is idle again when the snack bar appears. An exception from the action
// leaves that scope too, skips the message and reaches runDetached.
QCoro::Task<> runBusy(QPointer<CompanyCard> card, std::function<void(bool)> setBusy, QCoro::Task<> action,
                      Localizer *localizer, std::function<QString(const AppLocalizations &)> done)
{
    const QPointer<Localizer> texts(localizer);
    {
        const ScopeGuard lower([&] {
            // The callback holds a bare pointer to the card, so it may run only while this
            // QPointer is set.
            if (card) {
                setBusy(false);
            }
        });
        co_await std::move(action);
    }
    if (card && texts && done) {
        showAppSnackBar(done(texts->catalogue()));
    }
}

} // namespace

CompanyCard::CompanyCard(ProviderContainer &container, Localizer &localizer, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer)
{
    connect(&m_localizer, &Localizer::languageChanged, this, &CompanyCard::textsChanged);
}

bool CompanyCard::startBusy(const std::function<QCoro::Task<>()> &action,
                            std::function<QString(const AppLocalizations &)> done)
{
    if (m_busy) {
        return false;
    }
    setBusy(true);
    UncaughtErrors::runDetached(runBusy(
        QPointer<CompanyCard>(this), [this](bool busy) { setBusy(busy); }, action(), &m_localizer,
        std::move(done)));
    return true;
}

void CompanyCard::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}
