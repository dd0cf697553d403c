// A REST request on one backend table, built step by step and sent by one of
// its terminal operations (get, single, insert, upsert, update, remove):
//
//     co_await client.from("clients").eq("company_code", code)
//                    .order("id", SortOrder::Descending).limit(1000).offset(0).get();
//
// Values are rendered in the filter syntax of the backend's REST layer and
// URL-encoded; values in "in" lists and "or" groups are quoted when they hold
// the syntax's delimiters, so a value can never change the shape of a filter.
// Table and column names are code, not data: an invalid one (or a filter
// value that is no scalar) makes the terminal operation's task fail with
// std::invalid_argument, sending nothing. No step throws at the call, so a
// caller that starts a request without waiting meets every failure in the task.
#pragma once

#include "core/cloud/json_answer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

class BackendClient;

// Throws std::invalid_argument ("invalid <what> name: <name>") unless name is
// a plain identifier: letters, digits and "_", not starting with a digit.
void requireIdentifier(const QString &name, const char *what);

enum class SortOrder { Ascending, Descending };
enum class NullsOrder { First, Last };
// What a write answers with: nothing, or the written rows.
enum class Returning { Minimal, Rows };

// One condition of an "or" group.
struct Filter {
    QString column;
    QString op;      // eq, neq, in, is
    QString operand; // already rendered
    // Why the condition could not be built (an invalid column or value); the
    // query that takes it fails with this.
    std::exception_ptr error;

    static Filter eq(const QString &column, const QJsonValue &value);
    static Filter neq(const QString &column, const QJsonValue &value);
    static Filter in(const QString &column, const QJsonArray &values);
};

// The rows of a select, and apart from them the rows of the answer that no
// JSON reader could take (a value nested deeper than it allows).
struct SelectedRows {
    QJsonArray rows;
    QList<UnreadableRow> unreadable;
};

class TableQuery {
public:
    TableQuery(BackendClient *client, QString table);

    // Columns to read; "*" (every column) unless set.
    TableQuery &select(const QString &columns);
    // Equality; a null value tests "is null".
    TableQuery &eq(const QString &column, const QJsonValue &value);
    // Inequality; a null value tests "is not null".
    TableQuery &neq(const QString &column, const QJsonValue &value);
    TableQuery &in(const QString &column, const QJsonArray &values);
    // Rows that meet at least one of the conditions.
    TableQuery &or_(const QList<Filter> &anyOf);
    // Adds a sort key; keys apply in the order they were added.
    TableQuery &order(const QString &column, SortOrder direction, NullsOrder nulls = NullsOrder::Last);
    TableQuery &limit(qint64 count);
    TableQuery &offset(qint64 count);

    // Rows matching the filters, in the requested order and page; a row
    // that cannot be read is passed over and named in the result.
    QCoro::Task<SelectedRows> getRows() const;
    // getRows() for a caller that needs every row: a row that cannot be read
    // fails the task.
    QCoro::Task<QJsonArray> get() const;
    // Exactly one row; no row or several are a refusal of the server.
    QCoro::Task<QJsonObject> single() const;
    // rows: one object or an array of objects.
    QCoro::Task<QJsonArray> insert(QJsonValue rows, Returning returning = Returning::Minimal) const;
    // Insert, or merge into the row that has the same primary key (or the
    // same onConflict column when given): keys the body omits keep their
    // stored values.
    QCoro::Task<QJsonArray> upsert(QJsonValue rows, QString onConflict = {},
                                   Returning returning = Returning::Minimal) const;
    // Sets the given columns on every row matching the filters.
    QCoro::Task<QJsonArray> update(QJsonObject values, Returning returning = Returning::Minimal) const;
    // Deletes every row matching the filters.
    QCoro::Task<QJsonArray> remove(Returning returning = Returning::Minimal) const;

    // The parameters of a read as sent, in order (filters, select, order, paging).
    QList<QPair<QString, QString>> parameters() const;
    QString table() const { return m_table; }

private:
    // Runs one step of the builder; the first step that fails is kept and
    // fails the terminal operation.
    template <typename Step> TableQuery &step(Step run);
    // A write sends its filters only (and the columns to answer with).
    QList<QPair<QString, QString>> writeParameters(Returning returning) const;
    // The request of a terminal operation, or a task failing with the first
    // error of the query (or `error`).
    QCoro::Task<JsonAnswer> request(QByteArray verb, QJsonValue body,
                                    QList<QPair<QString, QString>> parameters, QByteArray prefer,
                                    bool singleObject, std::exception_ptr error = {}) const;

    BackendClient *m_client;
    std::exception_ptr m_error;
    QString m_table;
    QString m_select = QStringLiteral("*");
    QList<QPair<QString, QString>> m_filters;
    QStringList m_order;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
};
