/*
 * Collects pen strokes, turns them into a stored PNG and decodes a stored signature for showing.
 * Pointer input builds the strokes through begin, extend and end; confirm() then starts a
 * coroutine that exports, compresses, writes the file and queues its upload. The pad does not
 * adopt its own result: saved() hands the path out, and the picture changes when the owner sets
 * the stored value again. Decoding runs on a worker, and a generation number decides whether its
 * result still counts. Both coroutines hold the pad through a QPointer, since it may be destroyed
 * during a wait.
 */
#include "features/technician/presentation/widgets/signature_pad_model.h"

#include "core/cloud/local_file_paths.h"
#include "core/cloud/remote_paths.h"
#include "core/cloud/supabase_storage_service_provider.h"
#include "core/diagnostics/uncaught_errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/image_compression.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace {

// The two parts can differ: bytes that are no picture give a null image with the bytes present,
// and hasSignature() goes by the bytes.
struct DecodedSignature {
    std::optional<QByteArray> bytes;
    QImage image;
};

// Reads (a local file) or unpacks (a "data:" address) the stored value and
// decodes its picture. Runs on a worker.
DecodedSignature decodeSignature(const QString &value)
{
    DecodedSignature decoded;
    decoded.bytes = _decodeSavedSignature(value);
    if (decoded.bytes) {
        decoded.image = QImage::fromData(*decoded.bytes);
    }
    return decoded;
}

} // namespace

SignaturePadModel::SignaturePadModel(StorageSource storage, QString companyCode, qint64 interventionId,
                                     bool technician, QObject *parent)
    : QObject(parent), m_storage(std::move(storage)), m_companyCode(std::move(companyCode)),
      m_interventionId(interventionId), m_technician(technician)
{
}

SignaturePadModel::StorageSource SignaturePadModel::storageOf(ProviderContainer &container)
{
    return [&container] { return container.read(supabaseStorageServiceProvider); };
}

int SignaturePadModel::pointCount() const
{
    // A single tap counts as one point, which is enough for canConfirm().
    int count = 0;
    for (const SignatureStroke &stroke : m_strokes) {
        count += static_cast<int>(stroke.size());
    }
    return count;
}

void SignaturePadModel::setSavedSignature(const QString &value)
{
    if (value == m_savedSignature) {
        return;
    }
    m_savedSignature = value;
    // Raised for the empty value too, so a decoding still running cannot bring back a signature
    // that was cleared meanwhile. If A starts as 1 and the clearing makes it 2, A's result is
    // dropped.
    const quint64 generation = ++m_decodeGeneration;
    if (value.isEmpty()) {
        m_savedBytes.reset();
        m_signatureImage = QImage();
        emit signatureChanged();
        return;
    }
    UncaughtErrors::runDetached(_decode(this, value, generation));
}

QCoro::Task<void> SignaturePadModel::_decode(QPointer<SignaturePadModel> pad, QString value,
                                             quint64 generation)
{
    // The worker gets its own copy of the text and touches no member of the pad; the result is
    // stored after the wait.
    QFuture<DecodedSignature> decoding = QtConcurrent::run([value] { return decodeSignature(value); });
    DecodedSignature decoded = co_await decoding;
    // A later value replaced this one while it was decoded: its own result counts.
    if (!pad || pad->m_decodeGeneration != generation) {
        co_return;
    }
    pad->m_savedBytes = std::move(decoded.bytes);
    pad->m_signatureImage = std::move(decoded.image);
    emit pad->signatureChanged();
}

void SignaturePadModel::beginStroke(QPointF point)
{
    // A stroke is created with its first point and so is not empty, which extendStroke() relies on
    // when it compares with the last point.
    m_strokes.append(SignatureStroke{point});
    m_drawing = true;
    emit strokeStarted();
    notifyStrokes();
}

void SignaturePadModel::extendStroke(QPointF point)
{
    // A repeated position adds nothing to the line.
    if (!m_drawing || m_strokes.isEmpty() || m_strokes.last().last() == point) {
        return;
    }
    m_strokes.last().append(point);
    notifyStrokes();
}

void SignaturePadModel::endStroke()
{
    if (!m_drawing) {
        return;
    }
    m_drawing = false;
    emit strokeEnded();
}

void SignaturePadModel::confirm()
{
    if (!canConfirm()) {
        return;
    }
    // Set before _save() starts, so that canConfirm() is already false for a second tap.
    setSaving(true);
    UncaughtErrors::runDetached(_save(this));
}

void SignaturePadModel::clear()
{
    const bool hadPoints = !m_strokes.isEmpty();
    m_strokes.clear();
    // Ends a stroke in progress, so further moves of the same press are ignored until
    // beginStroke() is called again.
    m_drawing = false;
    if (hadPoints) {
        notifyStrokes();
    }
    // The stored value is not changed here; it goes once the owner answers saved() by setting the
    // empty value.
    if (!m_savedSignature.isEmpty()) {
        emit saved(QString());
    }
}

QCoro::Task<void> SignaturePadModel::_save(QPointer<SignaturePadModel> pad)
{
    // Runs before the first wait, directly from confirm(), so the pad still exists here and needs
    // no check.
    const QByteArray png = pad->exportPng();
    if (png.isEmpty()) {
        pad->setSaving(false);
        co_return;
    }
    // Copied before the first wait, because the pad may be gone afterwards.
    const QString companyCode = pad->m_companyCode;
    const qint64 interventionId = pad->m_interventionId;
    const bool technician = pad->m_technician;
    const StorageSource storageSource = pad->m_storage;
    std::exception_ptr failure;
    try {
        // Looked up inside the try block, so that an exception from the lookup also clears the
        // saving flag.
        const std::shared_ptr<SupabaseStorageService> storage = storageSource();
        const QByteArray bytes = co_await compressSignatureBytes(png);
        const QString localPath = signatureLocalPath(storage->documentsDir(), interventionId, technician);
        // Written before the upload is queued, since the request names this file as its source.
        co_await writeFileAtomically(localPath, bytes);
        FileTransferRequest upload{bucket::signatures, companyCode, QStringLiteral("image/png"), localPath,
                                   signatureRemotePath(companyCode, interventionId, technician)};
        co_await storage->enqueueUpload(std::move(upload));
        // Without the pad the file and the queued upload stay; just the signal is left out.
        if (pad) {
            emit pad->saved(localPath);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (pad) {
        pad->setSaving(false);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SignaturePadModel::setSaving(bool saving)
{
    if (saving == m_saving) {
        return;
    }
    // canConfirm() depends on the saving flag as well as on the points, so both signals follow the
    // change.
    m_saving = saving;
    emit savingChanged();
    emit canConfirmChanged();
}

void SignaturePadModel::notifyStrokes()
{
    emit strokesChanged();
    emit canConfirmChanged();
}
