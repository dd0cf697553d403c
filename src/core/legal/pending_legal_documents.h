// The legal documents the signed-in office still has to accept, as the
// backend's procedure "vantoro_legal_pending" lists them, and the
// acceptance that records them ("vantoro_accept_legal"). Only office
// sessions ask; before the backend sign-in is active the query gives an
// empty list and asks again 30 s later (on the injectable Clock).
#pragma once

#include "core/legal/legal_document.h"
#include "core/providers/providers.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

class BackendClient;

// Empty while loading or after a failure (one "[Legal]" line); disposed
// when nothing watches it.
extern const FutureProvider<QList<LegalDocument>> pendingLegalDocumentsProvider;

// Reads the procedure's answer: an array of objects, each with the members
// of a catalogue entry. Throws LegalDocumentFormatError for anything else.
QList<LegalDocument> pendingLegalDocumentsFromJson(const QJsonValue &answer);

// Records the acceptance of `codes` (list order) with the clauses' approval;
// the backend client's errors pass through.
QCoro::Task<void> acceptLegalDocuments(std::shared_ptr<BackendClient> client, QStringList codes,
                                       bool clausesApproved);
