// The company deletion card: its two states, the confirmation and the two
// backend calls.
#include "company_deletion_card_view_model.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_sync_service_provider.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/database/app_database_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/view_dates.h"
#include "core/session/session_providers.h"
#include "core/tenant/company_license_by_code_provider.h"
#include "core/utils/scope_guard.h"
#include "l10n/generated/app_localizations.h"
#include "platform/clock.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>

#include <stdexcept>

namespace {

// Thirty days, as the backend schedules the deletion.
constexpr qint64 kDeletionDelaySeconds = 2'592'000;

// Runs one deletion procedure on the backend and brings the local company row up to date with it.
// The card only reads that row: request opens the dialog, confirmRequest and cancelDeletion go
// through _run, and _run raises the busy flag and detaches this coroutine. Nothing here sets the
// scheduled state directly; it changes when the refreshed row reaches m_row and rowChanged makes
// the properties read again.
QCoro::Task<> runProcedure(QPointer<CompanyCard> card, std::function<void(bool)> setBusy,
                           ProviderContainer &container, QPointer<Localizer> localizer, QString procedureName,
                           QString companyCode, std::function<QString(const AppLocalizations &)> message)
{
    // Declared first, so it runs last: the flag drops after the message below has been shown, and
    // also when something throws outside the try block.
    const ScopeGuard lower([&] {
        if (card) {
            setBusy(false);
        }
    });
    // Everything needed from the container is read before the first wait, and the shared pointers
    // keep the database and the sync service alive until the coroutine ends.
    const std::shared_ptr<AppDatabase> database = container.read(appDatabaseProvider);
    const std::shared_ptr<CloudSyncService> cloud = container.read(cloudSyncServiceProvider);
    const AsyncValue<std::shared_ptr<BackendClient>> client = container.read(supabaseClientProvider);
    bool done = false;
    QString failure;
    try {
        // A client that is still loading or absent takes the same failure path as a refused call.
        if (!client.hasValue() || !client.value()) {
            throw std::runtime_error("backend client not ready");
        }
        co_await client.value()->rpc(procedureName);
        // Reached only when the procedure succeeded. If this refresh throws, done stays false and
        // the failure text is shown, although the backend has already carried out the procedure.
        co_await cloud->refreshLicense(database, companyCode);
        done = true;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("errore sconosciuto");
    }
    if (!done) {
        qDebug().noquote()
            << QStringLiteral("[Cancellazione] %1 non riuscita: %2").arg(procedureName, failure);
    }
    // Only the localizer is needed here, so the outcome is reported even when the card has gone
    // meanwhile.
    if (localizer) {
        showAppSnackBar(done ? message(localizer->catalogue()) : localizer->catalogue().deletionFailed());
    }
}

} // namespace

// Only the typed side is trimmed: " ab12 " confirms "AB12", while "ab 12" does not.
bool deletionCodeConfirms(const QString &typed, const QString &companyCode)
{
    return typed.trimmed().toUpper() == companyCode.toUpper();
}

// Title and body are built once from the row and the language of that moment; neither a language
// change nor a new row alters an open dialog.
ConfirmDeletionDialogModel::ConfirmDeletionDialogModel(const AppLocalizations &texts, CompanyLicense row,
                                                       QObject *parent)
    : QObject(parent), m_title(texts.deletionConfirmTitle(row.companyName)),
      m_body(texts.deletionConfirmBody(row.companyCode)), m_companyCode(row.companyCode)
{
}

void ConfirmDeletionDialogModel::setTyped(const QString &text)
{
    if (text != m_typed) {
        m_typed = text;
        emit typedChanged();
    }
}

CompanyDeletionCardViewModel::CompanyDeletionCardViewModel(ProviderContainer &container, Localizer &localizer,
                                                           QObject *parent)
    : CompanyCard(container, localizer, parent)
{
    // The company code is read once, so the card watches the same company's row for its whole
    // life.
    m_row = new ProviderProperty(
        container, companyLicenseByCodeProvider(container.read(currentCompanyCodeProvider)), this);
    connect(m_row, &ProviderProperty::changed, this, &CompanyDeletionCardViewModel::rowChanged);
    // scheduledText contains translated text and a formatted date, so a language change has to
    // signal it as well.
    connect(this, &CompanyCard::textsChanged, this, &CompanyDeletionCardViewModel::rowChanged);
}

std::optional<CompanyLicense> CompanyDeletionCardViewModel::row() const
{
    if (!m_row->hasValue() || m_row->value().isNull()) {
        return std::nullopt;
    }
    return m_row->value().value<CompanyLicense>();
}

bool CompanyDeletionCardViewModel::scheduled() const
{
    const std::optional<CompanyLicense> license = row();
    return license && license->deletionScheduledFor.has_value();
}

QString CompanyDeletionCardViewModel::scheduledText() const
{
    const std::optional<CompanyLicense> license = row();
    if (!license || !license->deletionScheduledFor) {
        return {};
    }
    // Converted to local time first, since the calendar day can differ: 23:30 UTC on the 5th is
    // already the 6th at UTC+1.
    return texts().deletionScheduled(
        viewDates(localizer()).date(license->deletionScheduledFor->toLocalTime()));
}

void CompanyDeletionCardViewModel::request()
{
    const std::optional<CompanyLicense> license = row();
    if (busy() || !license || license->deletionScheduledFor) {
        return;
    }
    auto *dialog = new ConfirmDeletionDialogModel(texts(), *license, this);
    // Keeps the QML engine from deleting the model; it goes through dispose, or with the card as
    // its parent.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    emit confirmationRequested(dialog);
}

void CompanyDeletionCardViewModel::confirmRequest()
{
    // The stored date is not known yet, so the message uses the device's clock plus 2,592,000
    // seconds, which is 30 times 86,400. The card itself shows the date from the row.
    const QString date = viewDates(localizer()).date(Clock::instance().now().addSecs(kDeletionDelaySeconds));
    _run(kRequestProcedure, [date](const AppLocalizations &texts) { return texts.deletionScheduled(date); });
}

void CompanyDeletionCardViewModel::cancelDeletion()
{
    if (!scheduled()) {
        return;
    }
    _run(kCancelProcedure, [](const AppLocalizations &texts) { return texts.deletionCancelled(); });
}

// Checks the busy flag and the row again, because the row may have changed while the confirmation
// was open. The flag raised here is lowered by the guard in runProcedure.
void CompanyDeletionCardViewModel::_run(const QString &procedureName,
                                        std::function<QString(const AppLocalizations &)> message)
{
    const std::optional<CompanyLicense> license = row();
    if (busy() || !license) {
        return;
    }
    setBusy(true);
    UncaughtErrors::runDetached(runProcedure(
        QPointer<CompanyCard>(this), [this](bool busy) { setBusy(busy); }, container(),
        QPointer<Localizer>(&localizer()), procedureName, license->companyCode, std::move(message)));
}
