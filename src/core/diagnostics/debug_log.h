// The program's one diagnostic log. Every line is redacted, stamped with the
// local time and tagged with a category ("app", "avvio", "sessione", "errore",
// "tocco", "pagina", "aggiornamenti", "segnalazione", "registro"). The last
// 4,000 lines stay in memory; lines are appended to
// <application support>/diagnostica/vantoro-debug.log in batches, 2 seconds
// after the first pending line, and the file is rotated to
// vantoro-debug.1.log before it would pass 1,048,576 bytes. The log never
// leaves the device by itself: the problem report reads it through collect().
//
// Not for user-facing texts: log texts are Italian and never localised, and
// there are no severity levels.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

class ClockTimer;

class DebugLog : public QObject {
    Q_OBJECT

public:
    static constexpr int ringCapacity = 4000;
    static constexpr qint64 rotationBytes = 1'048'576;
    static constexpr int flushDelayMs = 2000;

    // The log of the process, created on first use.
    static DebugLog &instance();

    // The batching timer comes from the clock installed at construction
    // (Clock::instance()).
    explicit DebugLog(QObject *parent = nullptr);
    ~DebugLog() override;

    // Prepares the log folder in the application-support directory. On
    // failure the log stays in memory only and says so in a "registro" line.
    // Returns whether the file log is available.
    bool init();
    // The same with the application-support directory given (tests).
    bool init(const QString &appSupportDir);

    // Redacts, formats and stores one line. Callable from any thread: lines
    // from other threads are stamped at once and stored on the log's thread.
    void add(const QString &category, const QString &text);
    // Appends the pending lines now, after any write already under way.
    QCoro::Task<> flush();
    // The whole log: the previous file followed by the current file, or the
    // memory ring when there is no file or it cannot be read. Includes every
    // line added before the call.
    QCoro::Task<QString> collect();
    // Writes the pending lines before returning; for a process about to end.
    void flushBlocking();

    // The known secret values and the seven redactions applied to every line (password hashes, tokens,
    // credentials, signed-URL parameters, service keys, secret-looking fields,
    // e-mail addresses).
    static QString redact(const QString &text);
    // Adds a known secret value (such as the map-tile access token) that
    // every later line has replaced by "[token nascosto]", wherever it
    // stands. The build's map-tile token is known from the start; values
    // shorter than 8 characters are ignored. Callable from any thread.
    static void addSecretValue(const QString &value);
    // "<time> [<category>] <text>", continuation lines indented by four spaces.
    static QString formatLine(const QDateTime &time, const QString &category, const QString &text);

    // The memory ring, oldest first.
    QStringList lines() const { return QStringList(m_ring.begin(), m_ring.end()); }
    // Empty while there is no file log.
    QString currentFilePath() const { return m_currentFile; }
    QString previousFilePath() const { return m_previousFile; }

private:
    void store(const QDateTime &time, const QString &category, const QString &text);
    void appendToRing(QString line);
    QString takeBatch();

    std::deque<QString> m_ring;
    QStringList m_pending;
    QString m_currentFile;
    QString m_previousFile;
    std::unique_ptr<ClockTimer> m_flushTimer;
    // One thread, so write steps run one at a time in the order scheduled.
    QThreadPool m_io;
};
