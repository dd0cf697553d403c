/*
 * Feeds the version card and its licence page from the update provider, the localizer and the
 * build settings. Texts and flags are computed on each read, with nothing cached, and a single
 * changed signal tells QML to read them again. The licence notices are the exception: a detached
 * coroutine loads them on a worker thread into a member list, announced by a signal of their own.
 */
#include "app_version_card_view_model.h"

#include "build_settings.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/legal/license_notices.h"
#include "core/update/app_update_provider.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QClipboard>
#include <QCoro/QCoroFuture>
#include <QGuiApplication>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// Both an update change and a language change raise the same signal, since updateText depends on
// the two together. m_update has this object as its QObject parent, which deletes it.
AppVersionCardViewModel::AppVersionCardViewModel(ProviderContainer &container, Localizer &localizer,
                                                 QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer),
      m_update(new ProviderProperty(container, appUpdateProvider, this))
{
    connect(m_update, &ProviderProperty::changed, this, &AppVersionCardViewModel::changed);
    connect(&m_localizer, &Localizer::languageChanged, this, &AppVersionCardViewModel::changed);
}

AppVersionCardViewModel::~AppVersionCardViewModel() = default;

AppUpdateState AppVersionCardViewModel::state() const
{
    return m_update->value().value<AppUpdateState>();
}

QString AppVersionCardViewModel::versionText() const
{
    return m_localizer.catalogue().versionLabel(BuildSettings::version(), BuildSettings::buildNumber());
}

bool AppVersionCardViewModel::updateOffered() const
{
    return state().available.has_value();
}

QString AppVersionCardViewModel::updateText() const
{
    // Takes one copy of the state, so the test for an offer and the version shown come from the
    // same snapshot.
    const AppUpdateState s = state();
    const AppLocalizations &texts = m_localizer.catalogue();
    if (!s.available) {
        return texts.updateUpToDate();
    }
    return texts.updateAvailableTitle() + QStringLiteral(": ") +
           texts.versionLabel(s.available->version, s.available->build);
}

bool AppVersionCardViewModel::installEnabled() const
{
    const AppUpdateState s = state();
    return s.available && !isBusy(s.phase);
}

// Empty or blank parts are dropped before joining, so a lone notice gets no stray blank line.
// Takes its inputs as arguments, which lets it run without a view model, clock or build settings.
QString AppVersionCardViewModel::legalTextOf(const AppLocalizations &texts, int year, const QString &holder)
{
    QStringList parts;
    for (const QString &part :
         {texts.versionCopyright(year, holder), texts.versionProprietaryNotice(QStringLiteral("Vantoro"))}) {
        if (!part.trimmed().isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString AppVersionCardViewModel::legalText() const
{
    return legalTextOf(m_localizer.catalogue(), Clock::instance().now().date().year(),
                       BuildSettings::rightsHolder());
}

void AppVersionCardViewModel::copyVersion()
{
    const QString label = versionText();
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(label);
    }
    showAppSnackBar(m_localizer.catalogue().versionCopied(label));
}

void AppVersionCardViewModel::install()
{
    // Tests the condition again instead of relying on the button being off: a call with no offer,
    // or during a busy phase, does nothing.
    if (installEnabled()) {
        UncaughtErrors::runDetached(m_container.notifier(appUpdateProvider).install());
    }
}

void AppVersionCardViewModel::loadNotices()
{
    if (m_noticesRead || m_noticesLoading) {
        return;
    }
    m_noticesLoading = true;
    emit noticesChanged();
    UncaughtErrors::runDetached(readNotices());
}

QCoro::Task<> AppVersionCardViewModel::readNotices()
{
    // Taken before the suspension, because the view model may be destroyed while the worker reads.
    // m_alive dies with it, so an expired pointer after the co_await means that no member may be
    // touched. The worker's lambda captures nothing for the same reason.
    const std::weak_ptr<char> alive = m_alive;
    // The registry reads each notice's file on its first listing.
    const QFuture<QList<LicenseNotice>> listing =
        QtConcurrent::run(QThreadPool::globalInstance(), [] { return LicenseNotices::instance().list(); });
    const QList<LicenseNotice> notices = co_await listing;
    if (alive.expired()) {
        co_return;
    }
    m_notices.clear();
    for (const LicenseNotice &notice : notices) {
        m_notices.append(QVariantMap{{QStringLiteral("packageLabel"), notice.packageLabel},
                                     {QStringLiteral("text"), notice.text}});
    }
    // The list and both flags are settled before the one signal, so a binding that reacts to it
    // never sees the new notices while noticesLoading is still true.
    m_noticesRead = true;
    m_noticesLoading = false;
    emit noticesChanged();
}
