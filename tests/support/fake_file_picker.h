// A FilePicker for tests: answers each request with the next prepared
// answer (a file, a cancel, or an error; cancel when none is left), records
// the requests, and installs itself as the process-wide picker for its
// lifetime. A prepared file given by path is read as the desktop picker
// reads it (extension and size checked). A save is answered with the next
// prepared save answer: a folder (the file is written there under the
// proposed name, as a user who accepts the dialog's proposal), a cancel or
// an error.
#pragma once

#include "platform/file_picker.h"

#include <QList>

#include <optional>
#include <variant>

class FakeFilePicker final : public FilePicker {
public:
    FakeFilePicker() { FilePicker::setInstance(this); }
    ~FakeFilePicker() override { FilePicker::setInstance(nullptr); }

    struct Cancel {};
    struct Fail {
        QString message;
    };
    // A path: the file is read from disk; PickedFile: given as it is.
    using Answer = std::variant<QString, PickedFile, Cancel, Fail>;

    QList<Answer> answers;
    QList<FilePickRequest> requests;

    // A folder to save into, a cancel or an error.
    using SaveAnswer = std::variant<QString, Cancel, Fail>;
    QList<SaveAnswer> saveAnswers;
    QList<FileSaveRequest> saveRequests;

protected:
    QCoro::Task<std::optional<QString>> saveChosenFile(FileSaveRequest request) override
    {
        saveRequests.append(request);
        const SaveAnswer answer = saveAnswers.isEmpty() ? SaveAnswer(Cancel{}) : saveAnswers.takeFirst();
        if (const auto *folder = std::get_if<QString>(&answer)) {
            const QString path = *folder + QLatin1Char('/') + request.fileName;
            QCoro::Task<void> writing = FilePicker::writeSaved(request.bytes, path);
            co_await std::move(writing);
            co_return path;
        }
        if (const auto *failure = std::get_if<Fail>(&answer)) {
            throw FileSaveError(failure->message.toStdString());
        }
        co_return std::nullopt;
    }

public:
    QCoro::Task<std::optional<PickedFile>> pickFile(FilePickRequest request) override
    {
        requests.append(request);
        const Answer answer = answers.isEmpty() ? Answer(Cancel{}) : answers.takeFirst();
        if (const auto *path = std::get_if<QString>(&answer)) {
            QCoro::Task<PickedFile> reading = FilePicker::readPicked(request, *path);
            co_return co_await std::move(reading);
        }
        if (const auto *file = std::get_if<PickedFile>(&answer)) {
            co_return *file;
        }
        if (const auto *failure = std::get_if<Fail>(&answer)) {
            throw FilePickError(failure->message.toStdString());
        }
        co_return std::nullopt;
    }
};
