// One save through the process-wide picker as a screen tells its outcome:
// the chosen path (none when the user cancelled) or the failure, caught, so
// that the screen can word it once it is back.
#pragma once

#include "platform/file_picker.h"

#include <exception>
#include <optional>

struct FileSaveAttempt {
    std::optional<QString> path;
    std::exception_ptr failure;
};

inline QCoro::Task<FileSaveAttempt> attemptFileSave(FileSaveRequest request)
{
    FileSaveAttempt attempt;
    try {
        QCoro::Task<std::optional<QString>> saving = FilePicker::instance().saveFile(std::move(request));
        attempt.path = co_await std::move(saving);
    } catch (...) {
        attempt.failure = std::current_exception();
    }
    co_return attempt;
}
