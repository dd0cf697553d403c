// The process-wide file picker, reading what was picked, writing what is
// saved, and the desktop picker over the Qt Quick file dialogs.
#include "platform/file_picker.h"

#include "platform/file_dialog_watch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

namespace {

FilePicker *g_picker = nullptr;

// The file's bytes, a file above the limit, or another problem.
struct TooLarge {
    QString problem;
};
using ReadResult = std::variant<QByteArray, QString, TooLarge>;

ReadResult readLimited(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    }
    if (file.size() > maxBytes) {
        return TooLarge{QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes)};
    }
    // Read one byte past the limit: the size a file reports can change while
    // it is read, the bytes read cannot.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return TooLarge{QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxBytes)};
    }
    if (file.error() != QFileDevice::NoError) {
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    }
    return bytes;
}

// The window the dialog belongs to: the focused one, else the first shown
// Qt Quick window.
QQuickWindow *dialogWindow()
{
    if (auto *focused = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow())) {
        return focused;
    }
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->isVisible()) {
            return quick;
        }
    }
    return nullptr;
}

QString nameFilter(const QString &filterName, const QStringList &extensions)
{
    if (extensions.isEmpty()) {
        return {};
    }
    QStringList patterns;
    for (const QString &extension : extensions) {
        patterns.append(QStringLiteral("*.") + extension.toLower());
        if (extension.toUpper() != extension.toLower()) {
            patterns.append(QStringLiteral("*.") + extension.toUpper());
        }
    }
    const QString name = filterName.isEmpty() ? extensions.join(QStringLiteral(", ")) : filterName;
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

const char *const kDialogQml = R"(
import QtQuick
import QtQuick.Dialogs
FileDialog {
    fileMode: FileDialog.OpenFile
}
)";

const char *const kSaveDialogQml = R"(
import QtQuick
import QtQuick.Dialogs
FileDialog {
    fileMode: FileDialog.SaveFile
}
)";

const QUrl kDialogUrl(QStringLiteral("qrc:/vantoro/platform/FilePickerDialog.qml"));

// The engine the dialogs are made in: the window's, else one of our own
// (then the dialog can only be a native one).
QQmlEngine *dialogEngine(QQuickWindow *window)
{
    if (QQmlEngine *engine = window ? qmlEngine(window) : nullptr) {
        return engine;
    }
    static QQmlEngine *ownEngine = nullptr;
    if (!ownEngine) {
        ownEngine = new QQmlEngine(qApp);
    }
    return ownEngine;
}

// Nothing is picked when no dialog can be made; the reason goes to the log.
void logNoDialog(const QString &reason)
{
    qDebug().noquote() << QStringLiteral(
                              "[File] finestra di scelta file non disponibile, nessun file scelto: %1")
                              .arg(reason.trimmed());
}

// Shows the dialog of that QML text with those properties; the chosen path,
// or none when the user cancels or when the dialog cannot be made.
QCoro::Task<std::optional<QString>> runFileDialog(QByteArray qml, QUrl implementationUrl,
                                                  QVariantMap properties)
{
    QPointer<QQuickWindow> window = dialogWindow();
    QQmlEngine *engine = dialogEngine(window);
    QQmlComponent component(engine);
    component.setData(qml, kDialogUrl);
    // Qt 6.4 crashes when a component in error is made with initial
    // properties.
    if (!component.isReady()) {
        logNoDialog(component.errorString());
        co_return std::nullopt;
    }
    if (window) {
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QWindow *>(window.data()));
    }
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties));
    if (!dialog) {
        logNoDialog(component.errorString());
        co_return std::nullopt;
    }
    // Qt does not check that it could make its own dialog: a module that it
    // needs and that is not installed ends the program at the first read of
    // the chosen file. So it is compiled here (Qt Quick Dialogs, now loaded,
    // holds its QML) before the dialog opens.
    QQmlComponent implementation(engine, implementationUrl);
    if (implementation.isError()) {
        logNoDialog(implementation.errorString());
        co_return std::nullopt;
    }
    FileDialogWatch watch(dialog.get());
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&watch, &FileDialogWatch::closed);
    if (!accepted) {
        co_return std::nullopt;
    }
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return path;
}

// Empty when the whole file was written, else the reason it was not.
QString writeWhole(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return {};
}

} // namespace

QCoro::Task<std::optional<QString>> FilePicker::saveFile(FileSaveRequest request)
{
    request.fileName = plainFileName(request.fileName);
    return saveChosenFile(std::move(request));
}

QString FilePicker::plainFileName(const QString &name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString plain;
    for (const QChar c : QStringView(name).mid(slash + 1)) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format &&
            c != QChar::LineSeparator && c != QChar::ParagraphSeparator) {
            plain.append(c);
        }
    }
    plain = plain.trimmed();
    if (plain == QLatin1String(".") || plain == QLatin1String("..")) {
        return QString();
    }
    return plain;
}

FilePicker &FilePicker::instance()
{
    if (g_picker) {
        return *g_picker;
    }
    static DesktopFilePicker desktop;
    return desktop;
}

void FilePicker::setInstance(FilePicker *picker)
{
    g_picker = picker;
}

bool FilePicker::accepts(const FilePickRequest &request, const QString &path)
{
    if (request.extensions.isEmpty()) {
        return true;
    }
    const QString suffix = QFileInfo(path).suffix();
    for (const QString &extension : request.extensions) {
        if (suffix.compare(extension, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QCoro::Task<PickedFile> FilePicker::readPicked(FilePickRequest request, QString path)
{
    if (!accepts(request, path)) {
        throw FilePickError(QStringLiteral("%1 is not a file of the kinds offered (%2)")
                                .arg(path, request.extensions.join(QStringLiteral(", ")))
                                .toStdString());
    }
    const qint64 maxBytes = request.maxBytes;
    QFuture<ReadResult> reading = QtConcurrent::run([path, maxBytes] { return readLimited(path, maxBytes); });
    const ReadResult result = co_await reading;
    if (const auto *problem = std::get_if<QString>(&result)) {
        throw FilePickError(problem->toStdString());
    }
    if (const auto *tooLarge = std::get_if<TooLarge>(&result)) {
        throw FileTooLargeError(tooLarge->problem.toStdString());
    }
    co_return PickedFile{path, std::get<QByteArray>(result)};
}

QCoro::Task<void> FilePicker::writeSaved(QByteArray bytes, QString path)
{
    QFuture<QString> writing = QtConcurrent::run([bytes, path] { return writeWhole(bytes, path); });
    const QString problem = co_await writing;
    if (!problem.isEmpty()) {
        throw FileSaveError(problem.toStdString());
    }
}

DesktopFilePicker::Dialogs DesktopFilePicker::standardDialogs()
{
    // Qt's own file dialog, which Qt Quick Dialogs shows where the platform
    // has no native one, as Qt makes it.
    return {kDialogQml, kSaveDialogQml,
            QUrl(QStringLiteral("qrc:/qt-project.org/imports/QtQuick/Dialogs/quickimpl/qml/FileDialog.qml"))};
}

DesktopFilePicker::DesktopFilePicker(Dialogs dialogs) : m_dialogs(std::move(dialogs)) {}

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::pickFile(FilePickRequest request)
{
    QVariantMap properties;
    if (!request.title.isEmpty()) {
        properties.insert(QStringLiteral("title"), request.title);
    }
    const QString filter = nameFilter(request.filterName, request.extensions);
    if (!filter.isEmpty()) {
        properties.insert(QStringLiteral("nameFilters"), QStringList{filter});
    }
    QCoro::Task<std::optional<QString>> choosing =
        runFileDialog(m_dialogs.open, m_dialogs.implementation, properties);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path) {
        co_return std::nullopt;
    }
    QCoro::Task<PickedFile> reading = readPicked(request, *path);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::saveChosenFile(FileSaveRequest request)
{
    QVariantMap properties;
    if (!request.title.isEmpty()) {
        properties.insert(QStringLiteral("title"), request.title);
    }
    const QString filter = nameFilter(request.filterName, request.extensions);
    if (!filter.isEmpty()) {
        properties.insert(QStringLiteral("nameFilters"), QStringList{filter});
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    properties.insert(QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder));
    properties.insert(QStringLiteral("selectedFile"),
                      QUrl::fromLocalFile(QDir(folder).filePath(request.fileName)));
    QCoro::Task<std::optional<QString>> choosing =
        runFileDialog(m_dialogs.save, m_dialogs.implementation, properties);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path) {
        co_return std::nullopt;
    }
    QCoro::Task<void> writing = writeSaved(request.bytes, *path);
    co_await std::move(writing);
    co_return path;
}
