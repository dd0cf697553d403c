// The state and actions behind one signature pad (SignaturePad.qml) of an
// intervention, the technician's or the client's: the strokes being drawn,
// the stored signature (a local file path or a "data:" address) decoded for
// showing, and the two actions: Confirm (_save) and Clear (_clear).
//
// The screen's view model makes one per pad, with the file queue, the
// intervention's company and id and the role, sets the stored value whenever
// the row changes, and stores what saved() hands it (setSignature). The pad
// writes "<documents>/signatures/<id>_<technician|client>.png" and queues its
// upload to the bucket "signatures".
#pragma once

#include "core/cloud/supabase_storage_service.h"
#include "features/technician/presentation/widgets/signature_strokes.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class ProviderContainer;

class SignaturePadModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view model of the screen that shows the pad")
    Q_PROPERTY(int pointCount READ pointCount NOTIFY strokesChanged)
    // The stored value of the intervention; empty when unsigned.
    Q_PROPERTY(QString savedSignature READ savedSignature WRITE setSavedSignature NOTIFY signatureChanged)
    // The stored value gave bytes: the pad shows the picture and the check mark.
    Q_PROPERTY(bool hasSignature READ hasSignature NOTIFY signatureChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // At least one point drawn and no save running.
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY canConfirmChanged)
    Q_PROPERTY(bool technician READ technician CONSTANT)

public:
    // The file queue, looked up when a save starts.
    using StorageSource = std::function<std::shared_ptr<SupabaseStorageService>()>;

    SignaturePadModel(StorageSource storage, QString companyCode, qint64 interventionId, bool technician,
                      QObject *parent = nullptr);
    // The file queue of the container (supabaseStorageServiceProvider); the
    // container must outlive the pad.
    static StorageSource storageOf(ProviderContainer &container);

    int pointCount() const;
    const QList<SignatureStroke> &strokes() const { return m_strokes; }
    QString savedSignature() const { return m_savedSignature; }
    // The stored value (a local path or a "data:" address): its picture is
    // read and decoded on a worker, off the UI thread, and signatureChanged
    // follows once it is there; until then the pad shows what it showed.
    void setSavedSignature(const QString &value);
    bool hasSignature() const { return m_savedBytes.has_value(); }
    // The stored picture (null when its bytes are no image).
    const QImage &signatureImage() const { return m_signatureImage; }
    bool saving() const { return m_saving; }
    bool canConfirm() const { return pointCount() > 0 && !m_saving; }
    bool technician() const { return m_technician; }

    // Pointer input of the drawing surface, in its coordinates.
    void beginStroke(QPointF point);
    void extendStroke(QPointF point);
    void endStroke();

    // Confirm: when the surface holds a point and no save runs, starts _save
    // without waiting; its failure goes to the uncaught-error hook.
    Q_INVOKABLE void confirm();
    // Clear: removes the strokes; with a stored signature, saved("") asks the
    // screen to clear it.
    Q_INVOKABLE void clear();

    // The strokes as PNG (empty without points); see exportSignaturePng.
    QByteArray exportPng() const { return exportSignaturePng(m_strokes); }

    // The save: export, compress, write atomically, queue the upload, then
    // saved(path). The saving flag is set by confirm() and cleared at the end
    // while the pad still exists, also when a step fails (the failure is
    // passed on; nothing written is undone).
    static QCoro::Task<void> _save(QPointer<SignaturePadModel> pad);
    static QCoro::Task<void> _decode(QPointer<SignaturePadModel> pad, QString value, quint64 generation);

signals:
    void strokesChanged();
    void signatureChanged();
    void savingChanged();
    void canConfirmChanged();
    void strokeStarted();
    void strokeEnded();
    // The local path of a new signature, or the empty text when it was cleared.
    void saved(const QString &path);

private:
    void setSaving(bool saving);
    void notifyStrokes();

    StorageSource m_storage;
    QString m_companyCode;
    qint64 m_interventionId = 0;
    bool m_technician = true;
    QList<SignatureStroke> m_strokes;
    bool m_drawing = false;
    QString m_savedSignature;
    // Counts the stored values set; a decoding whose value was replaced
    // meanwhile is dropped.
    quint64 m_decodeGeneration = 0;
    std::optional<QByteArray> m_savedBytes;
    QImage m_signatureImage;
    bool m_saving = false;
};
