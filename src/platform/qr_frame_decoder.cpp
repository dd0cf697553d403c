// The camera frames' decoding on a worker of its own.
#include "platform/qr_frame_decoder.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

QrFrameDecoder::QrFrameDecoder(QObject *parent) : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
}

QrFrameDecoder::~QrFrameDecoder()
{
    // A decode under way ends before the watcher and the pool go.
    m_worker.waitForDone();
}

void QrFrameDecoder::submit(const QVideoFrame &frame)
{
    if (m_busy || !frame.isValid()) {
        return;
    }
    m_busy = true;
    auto *watcher = new QFutureWatcher<QList<ScannedBarcode>>(this);
    connect(watcher, &QFutureWatcher<QList<ScannedBarcode>>::finished, this, [this, watcher] {
        const QList<ScannedBarcode> barcodes = watcher->result();
        watcher->deleteLater();
        m_busy = false;
        if (!barcodes.isEmpty()) {
            emit decoded(BarcodeCapture{barcodes});
        }
    });
    // The frame is shared, not copied; the worker maps it for reading.
    watcher->setFuture(QtConcurrent::run(&m_worker, [frame] { return decodeBarcodes(frame); }));
}
