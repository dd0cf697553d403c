// The keyed difference of a list model's rows and a new full list, applied
// step by step: the rows whose key left go (as ranges, from the end), then
// each position in turn either keeps its row, takes it from further down or
// starts a run of new rows. Both the map rows of KeyedListModel and the
// object rows of TileListModel are brought to a new list through it, so a
// row that stays is never reset and QML keeps its delegate.
//
// Rows that share a key are matched in their order (the first with the
// first). Not a minimal edit script: a row that moves up is moved once, the
// rows it passes are not.
#pragma once

#include <QHash>
#include <QList>

#include <functional>

// What a model does at each step of the difference. Every step changes the
// model's rows and its own list of their keys together, inside the begin and
// end calls of the change, so a view that reads the model in between sees
// them agree. Indexes are those of the model at that step; the new row at a
// position has the same index in the new list.
struct KeyedDiffSteps {
    // Drops the rows first..last.
    std::function<void(qsizetype first, qsizetype last)> remove;
    // Puts the new list's rows first..last at first.
    std::function<void(qsizetype first, qsizetype last)> insert;
    // Moves the row at `from` up to `to` (to < from).
    std::function<void(qsizetype from, qsizetype to)> move;
    // Brings the kept row at `at` to the new list's row there; returns
    // whether it changed.
    std::function<bool(qsizetype at)> update;
};

// Brings the rows keyed `held` to the rows keyed `wanted` through `steps`;
// returns whether anything changed.
template <typename Key>
bool applyKeyedDiff(const QList<Key> &held, const QList<Key> &wanted, const KeyedDiffSteps &steps)
{
    // The keys of the model as the steps leave it.
    QList<Key> keys = held;
    bool changed = false;

    // The rows whose key the new list holds fewer times (or not at all).
    QHash<Key, int> wantedCount;
    for (const Key &key : wanted) {
        ++wantedCount[key];
    }
    QList<bool> surplus(keys.size(), false);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        int &left = wantedCount[keys.at(i)];
        if (left > 0) {
            --left;
        } else {
            surplus[i] = true;
        }
    }
    for (qsizetype last = keys.size() - 1; last >= 0; --last) {
        if (!surplus.at(last)) {
            continue;
        }
        qsizetype first = last;
        while (first > 0 && surplus.at(first - 1)) {
            --first;
        }
        steps.remove(first, last);
        keys.remove(first, last - first + 1);
        changed = true;
        last = first;
    }

    // From here every kept row's key is still wanted, so each position
    // either holds its row already, takes it from further down, or starts a
    // run of rows that are new. `later` counts the kept rows of each key not
    // yet placed.
    QHash<Key, int> later;
    for (const Key &key : std::as_const(keys)) {
        ++later[key];
    }
    qsizetype i = 0;
    while (i < wanted.size()) {
        const Key &key = wanted.at(i);
        if (later.value(key) == 0) {
            qsizetype end = i + 1;
            while (end < wanted.size() && later.value(wanted.at(end)) == 0) {
                ++end;
            }
            steps.insert(i, end - 1);
            keys.insert(i, end - i, Key());
            for (qsizetype at = i; at < end; ++at) {
                keys[at] = wanted.at(at);
            }
            changed = true;
            i = end;
            continue;
        }
        if (keys.at(i) != key) {
            const qsizetype from = keys.indexOf(key, i + 1);
            Q_ASSERT(from > i);
            steps.move(from, i);
            keys.move(from, i);
            changed = true;
        }
        --later[key];
        changed = steps.update(i) || changed;
        ++i;
    }
    Q_ASSERT(keys == wanted);
    return changed;
}
