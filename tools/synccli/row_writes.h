// The runner's writes: rows given in the wire format (snake_case keys, as a
// pull reads them) written into the local database the way the program's
// repositories write them, each then handed to its table's push operation
// of CloudSyncService. A row whose id is not stored is inserted through the
// table's companion (the keys it lacks take the pull's defaults); a stored
// row is updated with the keys given, the other columns keeping their
// stored values.
//
// Not for the program itself: its screens write through their repositories.
#pragma once

#include "sync_device.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace RowWrites {

// The tables the runner writes.
QStringList tables();
// Writes and pushes each row, in order; fails on the first row that does not
// fit its table (the rows before it stay written). Answers how many of the
// pushes reached the cloud at once (the others wait in the push queue).
QCoro::Task<int> writeRows(SyncDevice &device, QString table, QJsonArray rows);

} // namespace RowWrites
