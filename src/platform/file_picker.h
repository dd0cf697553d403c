// Lets the user choose one file to open: the system's open dialog restricted
// to the given extensions, then the chosen file's path and bytes. Several
// features use it (the anomaly photo of a bait station, the QR image of the
// desktop scanner, file imports). It also saves a document the program made
// where the user chooses (the desktop's way of sharing a report). Tests replace the process-wide picker with
// a fake (tests/support/fake_file_picker.h).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

// What to offer.
struct FilePickRequest {
    // The dialog's title; the system's own when empty.
    QString title;
    // The name of the filter ("Images"); the extensions alone when empty.
    QString filterName;
    // Extensions without the dot, compared without regard to letter case
    // ("jpg", "png"); empty: any file.
    QStringList extensions;
    // A larger file is refused (FilePickError) rather than read into memory.
    qint64 maxBytes = 64 * 1024 * 1024;
};

// The chosen file: its local path and its content.
struct PickedFile {
    QString path;
    QByteArray bytes;
};

// What to save, and what to offer in the save dialog.
struct FileSaveRequest {
    // The dialog's title; the system's own when empty.
    QString title;
    // The name proposed for the file ("report_intervento_42.pdf").
    QString fileName;
    // The name of the filter ("PDF"); the extensions alone when empty.
    QString filterName;
    // Extensions without the dot; empty: any name.
    QStringList extensions;
    QByteArray bytes;
};

// The file could not be written where the user chose.
class FileSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chosen file could not be read, or is larger than the request allows.
class FilePickError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chosen file is larger than the request allows; refused by its size
// before it is read where the file reports one.
class FileTooLargeError : public FilePickError {
public:
    using FilePickError::FilePickError;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Shows the dialog; none when the user cancels (or no dialog can be
    // made). Fails with FilePickError
    // when the chosen file cannot be read or is too large, or when its
    // extension is not one of the request's.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(FilePickRequest request) = 0;
    // Shows the save dialog and writes the bytes to the chosen path (the
    // whole file or nothing); the path, or none when the user cancels (or no
    // dialog can be made). Fails
    // with FileSaveError when the file cannot be written. The proposed name
    // is reduced to plainFileName first: it may come from a backend row.
    QCoro::Task<std::optional<QString>> saveFile(FileSaveRequest request);
    // The last segment of a name after any "/" or "\\", without control
    // characters, blanks trimmed; "." and ".." give the empty text.
    static QString plainFileName(const QString &name);

    // The process-wide picker: the desktop one unless a test replaced it.
    static FilePicker &instance();
    // Replaces the process-wide picker (nullptr restores the desktop one).
    // The caller keeps ownership and must outlive its use.
    static void setInstance(FilePicker *picker);

    // Whether the path's extension is one of the request's (any, when the
    // request names none).
    static bool accepts(const FilePickRequest &request, const QString &path);
    // Reads the chosen file within the request's limit, on a worker thread;
    // fails with FilePickError.
    static QCoro::Task<PickedFile> readPicked(FilePickRequest request, QString path);
    // Writes the bytes to the path as a whole (a partly written file never
    // replaces an earlier one), on a worker thread; fails with FileSaveError.
    static QCoro::Task<void> writeSaved(QByteArray bytes, QString path);

protected:
    // saveFile with a plain proposed name.
    virtual QCoro::Task<std::optional<QString>> saveChosenFile(FileSaveRequest request) = 0;
};

// The desktop picker: the Qt Quick file dialogs over the window that has
// the focus (the first shown window when none has), native where the
// platform offers one; the save dialog opens in the documents folder. When
// no dialog can be made (a QML module it needs is missing), nothing is
// picked or saved and the reason is logged ("[File] ...").
class DesktopFilePicker final : public FilePicker {
public:
    // What the dialogs are made from: the QML of the open and of the save
    // dialog, and Qt's own file dialog, which must compile before either
    // opens.
    struct Dialogs {
        QByteArray open;
        QByteArray save;
        QUrl implementation;
    };
    static Dialogs standardDialogs();

    // Tests give dialogs that cannot be made.
    explicit DesktopFilePicker(Dialogs dialogs = standardDialogs());

    QCoro::Task<std::optional<PickedFile>> pickFile(FilePickRequest request) override;

protected:
    QCoro::Task<std::optional<QString>> saveChosenFile(FileSaveRequest request) override;

private:
    Dialogs m_dialogs;
};
