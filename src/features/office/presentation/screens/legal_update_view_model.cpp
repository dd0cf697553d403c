// The legal-update gate's rows and its acceptance.
#include "features/office/presentation/screens/legal_update_view_model.h"

#include "core/cloud/supabase_client_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/i18n/language_providers.h"
#include "core/i18n/view_dates.h"
#include "core/legal/pending_legal_documents.h"
#include "l10n/generated/app_localizations.h"
#include "shared/widgets/scaffold_messenger.h"

#include <QDate>
#include <QDebug>
#include <QVariantMap>

namespace {

// Shared by nameOf and showsClauses, so the document titled as the terms is also the one that asks
// for the clauses.
const QString kTerms = QStringLiteral("terms");

} // namespace

LegalUpdateViewModel::LegalUpdateViewModel(ProviderContainer &container, Localizer &localizer,
                                           QList<LegalDocument> documents, QObject *parent)
    : QObject(parent), m_container(container), m_localizer(localizer), m_documents(std::move(documents))
{
    // Passing the signal on is enough, because documents() builds its texts at each read and keeps
    // none.
    connect(&m_localizer, &Localizer::languageChanged, this, &LegalUpdateViewModel::textsChanged);
}

QString LegalUpdateViewModel::nameOf(const AppLocalizations &texts, const QString &code)
{
    if (code == kTerms) {
        return texts.legalTermsName();
    }
    if (code == QLatin1String("privacy")) {
        return texts.legalPrivacyName();
    }
    if (code == QLatin1String("dpa")) {
        return texts.legalDpaName();
    }
    return code;
}

QVariantList LegalUpdateViewModel::documents() const
{
    const AppLocalizations &texts = m_localizer.catalogue();
    const AppDates dates = viewDates(m_localizer);
    QVariantList rows;
    for (const LegalDocument &document : m_documents) {
        // A version such as " 2024-05-01 " is trimmed and read as a day, while "v2" gives an
        // invalid date and so an empty subtitle.
        const QDate date = QDate::fromString(document.version.trimmed(), Qt::ISODate);
        rows.append(QVariantMap{
            {QStringLiteral("code"), document.code},
            {QStringLiteral("title"), nameOf(texts, document.code)},
            {QStringLiteral("subtitle"),
             date.isValid() ? texts.legalUpdateVersion(dates.date(date.startOfDay())) : QString()}});
    }
    return rows;
}

bool LegalUpdateViewModel::showsClauses() const
{
    // An empty list gives false. The list is not changed after construction, which is what lets
    // the property be constant.
    return std::any_of(m_documents.begin(), m_documents.end(),
                       [](const LegalDocument &document) { return document.code == kTerms; });
}

void LegalUpdateViewModel::setClausesApproved(bool approved)
{
    // The signal also announces canAccept, which is worked out from this flag and busy.
    if (approved != m_clausesApproved) {
        m_clausesApproved = approved;
        emit stateChanged();
    }
}

void LegalUpdateViewModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit stateChanged();
    }
}

void LegalUpdateViewModel::open(int index)
{
    if (index < 0 || index >= m_documents.size()) {
        return;
    }
    // Language, address and failure text are all settled at the tap. The task is static and gets
    // them by value, so it can finish after the view model is gone.
    const QString language = m_container.read(effectiveLanguageProvider).code();
    UncaughtErrors::runDetached(
        openTask(m_documents[index].url(language), m_localizer.catalogue().legalOpenFailed()));
}

QCoro::Task<> LegalUpdateViewModel::openTask(QUrl address, QString failedText)
{
    const bool opened = co_await openLegalDocument(std::move(address));
    if (!opened) {
        showAppSnackBar(failedText);
    }
}

void LegalUpdateViewModel::accept()
{
    // A second tap during a running acceptance ends here too, since canAccept is false while busy.
    if (!canAccept()) {
        return;
    }
    QStringList codes;
    for (const LegalDocument &document : m_documents) {
        codes.append(document.code);
    }
    // Busy must be set before the task starts. The task runs at once up to its first real wait and
    // could even finish inside the call; setting busy afterwards would then leave the screen
    // locked.
    setBusy(true);
    // The approval is sent as true only if the terms are listed, even if the flag was set without
    // them.
    UncaughtErrors::runDetached(acceptTask(QPointer<LegalUpdateViewModel>(this), m_container, codes,
                                           showsClauses() && m_clausesApproved,
                                           m_localizer.catalogue().legalUpdateAcceptFailed()));
}

QCoro::Task<> LegalUpdateViewModel::acceptTask(QPointer<LegalUpdateViewModel> screen,
                                               ProviderContainer &container, QStringList codes, bool clauses,
                                               QString failedText)
{
    bool accepted = false;
    try {
        // Reading the client inside the try block gives an exception thrown there the same message
        // as a failed request. The success flag is set only after the wait has ended without one.
        const AsyncValue<std::shared_ptr<BackendClient>> client = container.read(supabaseClientProvider);
        QCoro::Task<void> accepting = acceptLegalDocuments(client.value(), std::move(codes), clauses);
        co_await std::move(accepting);
        accepted = true;
    } catch (const std::exception &error) {
        qDebug().noquote()
            << QStringLiteral("[Legal] accettazione non registrata: %1").arg(QString::fromUtf8(error.what()));
    }
    if (accepted) {
        // The new list, empty once the backend has recorded the acceptance,
        // gives the office its sections back.
        container.invalidate(pendingLegalDocumentsProvider);
    } else {
        showAppSnackBar(failedText);
    }
    // The view model may have been destroyed during the wait or by the invalidation above, so it
    // is tested last. Busy is cleared after a failure as well, so the user can try again with the
    // approval still set.
    if (screen) {
        screen->setBusy(false);
    }
}
