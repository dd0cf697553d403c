// How the file queue and the file-transfer client name an error in their
// diagnostic lines and in a queue row's last error: the type's name, and the
// text (a CloudFilesException's own text form).
#pragma once

#include <QString>

#include <exception>

QString errorTypeName(const std::exception_ptr &error);
QString errorText(const std::exception_ptr &error);
