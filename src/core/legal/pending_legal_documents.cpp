// The pending legal documents of the office and their acceptance.
#include "core/legal/pending_legal_documents.h"

#include "core/cloud/backend_client.h"
#include "core/cloud/supabase_client_provider.h"
#include "core/session/session_providers.h"
#include "platform/clock.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Asks the backend which documents an office session still has to accept, and sends the
// acceptance. The query watches the session and the client, so a change in either runs it again;
// while the backend sign-in is missing, a timer invalidates the provider instead. The answer is
// parsed by a function that throws on a malformed shape, and the query turns that, like a failed
// call, into an empty list. Accepting does not invalidate the provider, so the watched list stays
// as it was until the query runs again.
constexpr qint64 kRetryWithoutSignInMs = 30 * 1000;

QCoro::Task<QList<LegalDocument>> queryPendingLegalDocuments(Ref ref)
{
    const std::optional<AppSession> session = ref.watch(sessionProvider);
    if (!session || session->role != AppRole::office) {
        co_return QList<LegalDocument>{};
    }
    const AsyncValue<std::shared_ptr<BackendClient>> clientValue = ref.watch(supabaseClientProvider);
    // A client still loading and one that failed to build both become null here and so take the
    // retry path below.
    const std::shared_ptr<BackendClient> client = clientValue.hasValue() ? clientValue.value() : nullptr;
    if (!client || !client->currentSession()) {
        // Not signed in at the backend yet: ask again later. The timer is
        // this run's; a rebuild or the disposal stops it.
        std::shared_ptr<ClockTimer> timer =
            Clock::instance().createTimer([ref] { ref.invalidate(pendingLegalDocumentsProvider); });
        // The disposal callback shares ownership of the timer, because this coroutine's own
        // pointer goes when it returns just below.
        ref.onDispose([timer] { timer->stop(); });
        timer->start(kRetryWithoutSignInMs);
        co_return QList<LegalDocument>{};
    }
    try {
        const QJsonValue answer = co_await client->rpc(QStringLiteral("vantoro_legal_pending"));
        co_return pendingLegalDocumentsFromJson(answer);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Legal] verifica dei documenti non riuscita: %1")
                                  .arg(QString::fromUtf8(error.what()));
    }
    co_return QList<LegalDocument>{};
}

} // namespace

const FutureProvider<QList<LegalDocument>>
    pendingLegalDocumentsProvider(queryPendingLegalDocuments,
                                  {.name = "pendingLegalDocumentsProvider", .autoDispose = true});

QList<LegalDocument> pendingLegalDocumentsFromJson(const QJsonValue &answer)
{
    if (!answer.isArray()) {
        throw LegalDocumentFormatError("the pending documents are not a list");
    }
    QList<LegalDocument> documents;
    for (const QJsonValue &element : answer.toArray()) {
        if (!element.isObject()) {
            throw LegalDocumentFormatError("a pending document is not an object");
        }
        QJsonObject object = element.toObject();
        // Overwrites whatever the answer holds under this key before parsing, since a document
        // listed as pending needs acceptance by definition.
        object.insert(QStringLiteral("requires_acceptance"), true);
        documents.append(LegalDocument::fromJson(object));
    }
    return documents;
}

QCoro::Task<void> acceptLegalDocuments(std::shared_ptr<BackendClient> client, QStringList codes,
                                       bool clausesApproved)
{
    const QJsonObject arguments{{QStringLiteral("p_codes"), QJsonArray::fromStringList(codes)},
                                {QStringLiteral("p_clauses"), clausesApproved}};
    co_await client->rpc(QStringLiteral("vantoro_accept_legal"), arguments);
}
