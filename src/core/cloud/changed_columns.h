// The local columns that one update of a synced row wrote. A push given them
// sends only those columns (with the row's id and company code), so an
// update made from a copy older than the cloud's puts no older value back
// into the columns another role changed meanwhile. A push without them sends
// the whole row, as an insert must.
#pragma once

#include <QStringList>

#include <optional>

// Column names of the local table; none stands for the whole row.
using ChangedColumns = std::optional<QStringList>;

// The present columns of the companion an update wrote.
template <typename Companion> ChangedColumns changedColumnsOf(const Companion &update)
{
    return update.toColumns().names();
}
