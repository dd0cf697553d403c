// The log line of the file queue, written by every part of its service
// (supabase_storage_*.cpp): one place decides where the queue's lines go.
#pragma once

#include <QDebug>
#include <QString>

namespace storage_queue_detail {

inline void print(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace storage_queue_detail
