// The keyed list model brought from one full list to another: the row
// signals it sends (never a reset) and the rows it then holds.
#include "shared/models/keyed_list_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests bring a KeyedListModel from one full list to another and compare the row signals, the
// result of setRows(), the rows held or the announced count with what the change calls for.
// SignalLog turns the model's signals into text, so a whole update compares with a list of
// strings. It is attached after the first setRows(), which keeps the initial fill out of the log.
// Rows are maps in which id is the key and name a shown field.
QVariantMap row(int id, const char *name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::fromUtf8(name)}};
}

// The model's signals as short lines, in the order they came.
class SignalLog {
public:
    // The lambdas hold this and have no context object, so the connections last as long as the
    // model. The log must not move, and the model must send nothing once the log is gone.
    explicit SignalLog(KeyedListModel &model)
    {
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex &, int first, int last) { add("insert " + range(first, last)); });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex &, int first, int last) { add("remove " + range(first, last)); });
        // Qt counts the destination in rows from before the move. For a move up, as 3 to 1, that
        // is also the final place; for a move down it would be one past it.
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex &, int first, int last, const QModelIndex &, int to) {
                             add("move " + range(first, last) + " to " + std::to_string(to));
                         });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this, &model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                std::string line = "change " + range(from.row(), to.row());
                for (int role : roles) {
                    line += " " + model.roleNames().value(role).toStdString();
                }
                add(line);
            });
        // No case expects this line, so a reset in place of row signals fails the comparison.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { add("reset"); });
    }
    std::vector<std::string> take() { return std::exchange(m_lines, {}); }

private:
    static std::string range(int first, int last)
    {
        return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
    }
    void add(std::string line) { m_lines.push_back(std::move(line)); }
    std::vector<std::string> m_lines;
};

TEST(KeyedListModelTest, SignalsOnlyTheDifferenceRowByRow)
{
    struct Case {
        const char *name;
        QList<QVariantMap> before, after;
        std::vector<std::string> expected;
    };
    const QVariantMap a = row(1, "a"), b = row(2, "b"), c = row(3, "c"), d = row(4, "d"), e = row(5, "e");
    // Positions count the rows as the earlier lines left them. From a, b, c to b, c, a, moving 1
    // to 0 gives b, a, c, and moving 2 to 1 then gives b, c, a. Where a key occurs twice, rows
    // pair up in order: if one of two rows goes, the first is kept and changed and the second
    // removed.
    const Case cases[] = {
        {"empty to full", {}, {a, b, c}, {"insert 0-2"}},
        {"full to empty", {a, b, c}, {}, {"remove 0-2"}},
        {"unchanged", {a, b, c}, {a, b, c}, {}},
        {"insert in the middle", {a, b, c}, {a, d, e, b, c}, {"insert 1-2"}},
        {"insert at both ends", {b, c}, {a, b, c, d}, {"insert 0", "insert 3"}},
        {"remove in the middle", {a, b, c, d}, {a, d}, {"remove 1-2"}},
        {"remove here and there, from the end",
         {a, b, c, d, e},
         {b, d},
         {"remove 4", "remove 2", "remove 0"}},
        {"move up", {a, b, c, d}, {a, d, b, c}, {"move 3 to 1"}},
        {"move to the end", {a, b, c}, {b, c, a}, {"move 1 to 0", "move 2 to 1"}},
        {"one field of one row", {a, b, c}, {a, row(2, "b2"), c}, {"change 1 name"}},
        {"moved and changed", {a, b}, {row(2, "b2"), a}, {"move 1 to 0", "change 0 name"}},
        {"all replaced", {a, b}, {c, d}, {"remove 0-1", "insert 0-1"}},
        {"a second row with a key", {a, b}, {a, b, row(2, "b2")}, {"insert 2"}},
        {"one of two rows with a key goes",
         {a, b, row(2, "b2")},
         {a, row(2, "b2")},
         {"remove 2", "change 1 name"}},
        {"rows with one key in a new order",
         {row(2, "x"), a, row(2, "y")},
         {row(2, "x"), row(2, "y"), a},
         {"move 2 to 1"}},
    };
    for (const Case &c : cases) {
        KeyedListModel model({QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("id"));
        // Fails the run on a signal out of order or a row count that does
        // not follow the signals.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(c.before);
        SignalLog log(model);
        // The result has to tell whether anything was signalled: only the unchanged case expects
        // false.
        EXPECT_EQ(model.setRows(c.after), !c.expected.empty()) << c.name;
        EXPECT_EQ(log.take(), c.expected) << c.name;
        EXPECT_EQ(model.rows(), c.after) << c.name;
        for (int i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(model.data(model.index(i), Qt::UserRole + 2),
                      c.after.at(i).value(QStringLiteral("name")))
                << c.name << " row " << i;
        }
    }
}

TEST(KeyedListModelTest, RolesComeFromTheKeysItWasGiven)
{
    KeyedListModel model({QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("id"));
    EXPECT_EQ(model.roleNames(),
              (QHash<int, QByteArray>{{Qt::UserRole + 1, "id"}, {Qt::UserRole + 2, "name"}}));
    // A key that is no role is held but neither shown nor announced.
    QVariantMap extra = row(1, "a");
    extra.insert(QStringLiteral("note"), 1);
    model.setRows({extra});
    SignalLog log(model);
    extra.insert(QStringLiteral("note"), 2);
    // The note goes from 1 to 2, yet the result is false: it speaks for the roles only, while
    // rows() still takes the new value.
    EXPECT_FALSE(model.setRows({extra}));
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(model.rows().first().value(QStringLiteral("note")), 2);
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 3).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
}

TEST(KeyedListModelTest, CountFollowsTheRows)
{
    KeyedListModel model({QStringLiteral("id"), QStringLiteral("name")}, QStringLiteral("id"));
    int announced = 0;
    QObject::connect(&model, &KeyedListModel::countChanged, [&] { ++announced; });
    model.setRows({row(1, "a"), row(2, "b")});
    // Two rows become two rows in another order, so the count stays at 2 and is not announced
    // again.
    model.setRows({row(2, "b"), row(1, "a2")});
    EXPECT_EQ(announced, 1);
    model.setRows({});
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(model.count(), 0);
}

} // namespace
