// Reading and parsing of the installer's setup file.
#include "core/i18n/installer_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

InstallerSetupReader *g_reader = nullptr;

std::optional<QString> textMember(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString()) {
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Runs on a worker thread. Every failure (no file, a folder in its place, no
// permission, too large) reads as no file.
std::optional<InstallerSetup> readSetupFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte beyond the limit tells an oversized file from one at the limit,
    // also where the size is not known in advance.
    return InstallerSetup::parse(file.read(InstallerSetup::kMaxFileBytes + 1));
}

} // namespace

std::optional<InstallerSetup> InstallerSetup::parse(const QByteArray &bytes)
{
    if (bytes.size() > kMaxFileBytes) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    return InstallerSetup{textMember(object, "companyCode"), textMember(object, "email"),
                          textMember(object, "language")};
}

QCoro::Task<std::optional<InstallerSetup>> InstallerSetup::load()
{
    co_return co_await InstallerSetupReader::instance().load();
}

InstallerSetupReader::InstallerSetupReader(QString folder) : m_folder(std::move(folder)) {}

QCoro::Task<std::optional<InstallerSetup>> InstallerSetupReader::load()
{
    if (!m_read) {
        m_read = QtConcurrent::run(readSetupFile, QDir(m_folder).filePath(QStringLiteral("first_run.json")));
    }
    // A copy of the future: the reader may be replaced while this call waits.
    QFuture<std::optional<InstallerSetup>> read = *m_read;
    co_return co_await read;
}

InstallerSetupReader &InstallerSetupReader::instance()
{
    if (g_reader) {
        return *g_reader;
    }
    static InstallerSetupReader executableFolder(QCoreApplication::applicationDirPath());
    return executableFolder;
}

void InstallerSetupReader::setInstance(InstallerSetupReader *reader)
{
    g_reader = reader;
}
