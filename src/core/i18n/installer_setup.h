// The defaults that the installer may leave beside the executable in
// "first_run.json": the company code and e-mail that prefill the login form
// and the language of the first start. The file is outside input: it is read
// with a size limit, only its three text members count, and nothing in it is
// ever used as a path.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

struct InstallerSetup {
    // Each a trimmed, non-empty text, or none.
    std::optional<QString> companyCode;
    std::optional<QString> email;
    std::optional<QString> language;

    // A file larger than this counts as missing.
    static constexpr qint64 kMaxFileBytes = 64 * 1024;

    // The file's defaults: the process-wide reader's result (see
    // InstallerSetupReader). Read at most once per process.
    static QCoro::Task<std::optional<InstallerSetup>> load();
    // The defaults in a file's bytes: UTF-8 text of a JSON object, optionally
    // after a byte-order mark. Anything else, or more than kMaxFileBytes
    // bytes, gives none. A member that is absent, not a text or blank counts
    // as absent.
    static std::optional<InstallerSetup> parse(const QByteArray &bytes);

    bool operator==(const InstallerSetup &) const = default;
};

// Reads "first_run.json" in one folder, once: the first load() starts the
// read on a worker thread; every later call gets the same pending or
// finished result, even when the file changes meanwhile.
class InstallerSetupReader {
public:
    explicit InstallerSetupReader(QString folder);

    QCoro::Task<std::optional<InstallerSetup>> load();

    // The reader of the running executable's folder unless a test replaced it.
    static InstallerSetupReader &instance();
    // Replaces the process-wide reader (nullptr restores the executable's).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(InstallerSetupReader *reader);

private:
    QString m_folder;
    std::optional<QFuture<std::optional<InstallerSetup>>> m_read;
};
