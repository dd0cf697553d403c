// The tile list model brought from one list of keys to another: the tiles
// of the keys that stay are the same objects, refreshed; those of keys that
// left are deleted once the event loop runs; the rows change one range at a
// time, never by a reset.
#include "shared/models/tile_list_model.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// A tile that remembers its key and how often it was refreshed.
class Tile : public QObject {
public:
    explicit Tile(QString key) : key(std::move(key)) {}
    QString key;
    int updates = 0;
};

QStringList keysOf(const char *letters)
{
    QStringList keys;
    for (const char *c = letters; *c; ++c) {
        keys.append(QString(QChar::fromLatin1(*c)));
    }
    return keys;
}

// The index of the nth (from 0) occurrence of key in keys, or -1.
qsizetype nthIndexOf(const QStringList &keys, const QString &key, int nth)
{
    qsizetype at = -1;
    for (int n = 0; n <= nth; ++n) {
        at = keys.indexOf(key, at + 1);
        if (at < 0) {
            return -1;
        }
    }
    return at;
}

TEST(TileListModelTest, KeepsTheTilesOfKeysThatStay)
{
    struct Case {
        const char *before, *after;
    };
    const Case cases[] = {
        {"", "abc"},    {"abc", ""},    {"abc", "abc"}, {"abc", "cab"}, {"abcd", "adb"},
        {"ab", "xaby"}, {"abc", "xyz"}, {"aba", "aab"}, {"abc", "ba"},
    };
    for (const Case &c : cases) {
        const QStringList before = keysOf(c.before), after = keysOf(c.after);
        TileListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        int created = 0;
        const auto create = [&](const QStringList &keys) {
            return [&created, keys](int index) -> QObject * {
                ++created;
                return new Tile(keys.at(index));
            };
        };
        const auto update = [](const QStringList &keys) {
            return [keys](QObject *tile, int index) {
                auto *held = static_cast<Tile *>(tile);
                EXPECT_EQ(held->key, keys.at(index));
                ++held->updates;
            };
        };
        model.reconcile(before, create(before), update(before));
        // The first tile made for each position of the old list.
        QList<QPointer<QObject>> old;
        for (QObject *tile : model.tiles()) {
            old.append(tile);
        }
        int resets = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        created = 0;
        model.reconcile(after, create(after), update(after));

        EXPECT_EQ(resets, 0) << c.before << " to " << c.after;
        EXPECT_EQ(model.keys(), after) << c.before << " to " << c.after;
        ASSERT_EQ(model.count(), after.size());
        // Each key of the new list takes an old tile of its key while one is
        // left (in order), and a new one after.
        std::map<QString, int> used;
        int fresh = 0;
        for (int i = 0; i < after.size(); ++i) {
            auto *tile = static_cast<Tile *>(model.tileAt(i));
            EXPECT_EQ(tile->key, after.at(i));
            EXPECT_EQ(tile->parent(), &model);
            EXPECT_EQ(model.data(model.index(i), TileListModel::KeyRole).toString(), after.at(i));
            const qsizetype oldAt = nthIndexOf(before, after.at(i), used[after.at(i)]++);
            if (oldAt >= 0) {
                EXPECT_EQ(tile, old.at(oldAt).data()) << c.before << " to " << c.after << " at " << i;
                EXPECT_EQ(tile->updates, 1);
            } else {
                ++fresh;
                EXPECT_EQ(tile->updates, 0);
            }
        }
        EXPECT_EQ(created, fresh) << c.before << " to " << c.after;
        // The tiles that left go once the loop runs, not while a delegate may
        // still be in one of their signals.
        const auto gone = [&] {
            return std::count_if(old.cbegin(), old.cend(),
                                 [](const QPointer<QObject> &t) { return t.isNull(); });
        };
        EXPECT_EQ(gone(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(gone(), before.size() - (after.size() - fresh)) << c.before << " to " << c.after;
    }
}

} // namespace
