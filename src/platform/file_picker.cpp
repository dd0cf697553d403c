// The process-wide file picker, reading what was picked, and the desktop
// picker over the Qt Quick open-file dialog.
#include "platform/file_picker.h"

#include "platform/file_dialog_watch.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <memory>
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

QString nameFilter(const FilePickRequest &request)
{
    if (request.extensions.isEmpty()) {
        return {};
    }
    QStringList patterns;
    for (const QString &extension : request.extensions) {
        patterns.append(QStringLiteral("*.") + extension.toLower());
        if (extension.toUpper() != extension.toLower()) {
            patterns.append(QStringLiteral("*.") + extension.toUpper());
        }
    }
    const QString name = request.filterName.isEmpty() ? request.extensions.join(QStringLiteral(", "))
                                                      : request.filterName;
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

const char *const kDialogQml = R"(
import QtQuick
import QtQuick.Dialogs
FileDialog {
    fileMode: FileDialog.OpenFile
}
)";

} // namespace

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

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::pickFile(FilePickRequest request)
{
    QPointer<QQuickWindow> window = dialogWindow();
    QQmlEngine *engine = window ? qmlEngine(window.data()) : nullptr;
    // Without a window of the program the dialog can only be a native one.
    static QQmlEngine *ownEngine = nullptr;
    if (!engine) {
        if (!ownEngine) {
            ownEngine = new QQmlEngine(qApp);
        }
        engine = ownEngine;
    }
    QQmlComponent component(engine);
    component.setData(kDialogQml, QUrl(QStringLiteral("qrc:/vantoro/platform/FilePickerDialog.qml")));
    QVariantMap properties;
    if (!request.title.isEmpty()) {
        properties.insert(QStringLiteral("title"), request.title);
    }
    const QString filter = nameFilter(request);
    if (!filter.isEmpty()) {
        properties.insert(QStringLiteral("nameFilters"), QStringList{filter});
    }
    if (window) {
        properties.insert(QStringLiteral("parentWindow"), QVariant::fromValue<QWindow *>(window.data()));
    }
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(properties));
    if (!dialog) {
        throw FilePickError(component.errorString().toStdString());
    }
    FileDialogWatch watch(dialog.get());
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&watch, &FileDialogWatch::closed);
    if (!accepted) {
        co_return std::nullopt;
    }
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    dialog.reset();
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    QCoro::Task<PickedFile> reading = readPicked(request, path);
    co_return co_await std::move(reading);
}
