// Decodes the frames of a live camera for the QR scanner off the UI thread:
// one frame at a time on the decoder's own worker; frames that arrive while
// one is being decoded are dropped (the camera sends the next soon), so a
// slow decode never queues work or delays the preview. Only frames that hold
// at least one code are reported.
#pragma once

#include "platform/qr_scanner.h"

#include <QObject>
#include <QThreadPool>
#include <QVideoFrame>

class QrFrameDecoder : public QObject {
    Q_OBJECT

public:
    explicit QrFrameDecoder(QObject *parent = nullptr);
    ~QrFrameDecoder() override;

    // Starts decoding the frame unless a decode is under way.
    void submit(const QVideoFrame &frame);
    bool busy() const { return m_busy; }

signals:
    // The codes of a frame, on the thread the decoder lives on.
    void decoded(const BarcodeCapture &capture);

private:
    QThreadPool m_worker;
    bool m_busy = false;
};
