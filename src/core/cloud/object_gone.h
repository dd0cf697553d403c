// The file store's answer that an object is not there (404 or "not_found"):
// a deletion of that object has nothing left to do, whoever asks for it.
#pragma once

#include "core/cloud/cloud_files_exception.h"

#include <QLatin1String>

inline bool isObjectGone(const CloudFilesException &error)
{
    return error.status() == 404 || error.error() == QLatin1String("not_found");
}
