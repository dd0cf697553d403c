// A stand-in of the file function and its object store for the file-transfer
// and file-queue tests: "vantoro-files" with its four actions over objects
// kept in memory, signed-URL PUT and GET routes, and switches for the
// failures the tests need (refused calls, refused transfers, a held upload).
// A BackendClient pointed at it serves CloudFiles as in the program.
#pragma once

#include "core/cloud/backend_client.h"
#include "core/cloud/cloud_files.h"
#include "support/fake_credential_store.h"
#include "support/test_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <condition_variable>
#include <deque>
#include <mutex>

// Plays the signing function and the object store behind it on one local HTTP server. An upload
// takes three requests: "upload-url" records the content type and answers a URL with headers, the
// PUT parks the bytes as pending, and "commit" moves them to the stored objects, which
// "download-url" and GET read. Scripted answers wait in one queue per route and go out first in,
// first out, ahead of the normal behaviour. One mutex guards all this state, since the handlers
// run on server threads while the test calls the public methods.
class FakeFileFunction {
public:
    struct StoredObject {
        QByteArray bytes;
        QString contentType;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
    };

    FakeFileFunction()
    {
        server.on("POST", "/functions/v1/vantoro-files",
                  [this](const httplib::Request &req, httplib::Response &res) { function(req, res); });
        // Streamed so that the handler reads the body itself and can then hold the request. The
        // pattern takes everything after "/object/", slashes included: "/object/a/b.pdf" gives the
        // key "a/b.pdf".
        server.onStreamed("PUT", R"(/object/(.+))",
                          [this](const httplib::Request &req, httplib::Response &res,
                                 const httplib::ContentReader &reader) { put(req, res, reader); });
        server.on("GET", R"(/object/(.+))", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard lock(mutex);
            const QString path = QString::fromStdString(req.matches[1]);
            // A scripted answer wins even when the object exists.
            if (!getAnswers.empty()) {
                reply(res, take(getAnswers));
            } else if (objects.contains(path)) {
                res.set_content(objects[path].bytes.toStdString(), objects[path].contentType.toStdString());
            } else {
                res.status = 404;
            }
        });
        server.start();
        backend = std::make_shared<BackendClient>(server.url(), QStringLiteral("key"), store);
        backend->setRequestTimeout(std::chrono::seconds(5));
        files = CloudFiles::forBackend(backend);
    }

    // Lifts a hold the test left on, otherwise a waiting PUT handler would never return.
    ~FakeFileFunction() { releaseUploads(); }

    // The next function calls answer these instead of doing their action.
    void queueFunctionAnswer(int status, QJsonObject body, int times = 1)
    {
        std::lock_guard lock(mutex);
        // Each copy serves one call, whatever its action or path: with times = 3 the next three
        // calls get this answer and the fourth does its action again. Zero queues nothing.
        for (int i = 0; i < times; ++i) {
            functionAnswers.push_back({status, QJsonDocument(body).toJson(QJsonDocument::Compact)});
        }
    }
    // The PUT that takes this answer stores nothing, whatever the status, so committing a new path
    // after it gives 409.
    void queuePutAnswer(int status)
    {
        std::lock_guard lock(mutex);
        putAnswers.push_back({status, {}});
    }
    void queueGetAnswer(int status)
    {
        std::lock_guard lock(mutex);
        getAnswers.push_back({status, {}});
    }
    // Uploads wait in the object store until released.
    void holdUploads()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void releaseUploads()
    {
        {
            // The flag changes under the mutex so that an upload about to wait cannot miss the
            // wake-up.
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    // Counts PUTs whose body has fully arrived and that now wait. Without a hold the count rises
    // and falls under one lock, so it reads 0 from here.
    int heldUploads()
    {
        std::lock_guard lock(mutex);
        return waiting;
    }
    // Stores the object as already committed, replacing one at the same path, and leaves no entry
    // in the call log.
    void putObject(const QString &path, const QByteArray &bytes, const QString &contentType = {})
    {
        std::lock_guard lock(mutex);
        objects.insert(path, {bytes, contentType});
    }
    QMap<QString, StoredObject> storedObjects()
    {
        std::lock_guard lock(mutex);
        return objects;
    }
    // "<action> <path>" of every function call, in order.
    QStringList calls()
    {
        std::lock_guard lock(mutex);
        return actions;
    }

    TestHttpServer server;
    FakeCredentialStore store;
    std::shared_ptr<BackendClient> backend;
    std::shared_ptr<CloudFiles> files;

private:
    // The caller holds the mutex and has checked that the queue is not empty.
    static Answer take(std::deque<Answer> &answers)
    {
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    static void reply(httplib::Response &res, const Answer &answer)
    {
        res.status = answer.status;
        res.set_content(answer.body.toStdString(), "application/json");
    }
    static void json(httplib::Response &res, int status, const QJsonObject &body)
    {
        reply(res, {status, QJsonDocument(body).toJson(QJsonDocument::Compact)});
    }
    QString objectUrl(const QString &path) const
    {
        return server.url(QStringLiteral("/object/") + path).toString();
    }

    void function(const httplib::Request &req, httplib::Response &res)
    {
        // A body that is not a JSON object leaves the action empty, which ends in the 400 of the
        // last branch.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const QString action = body.value("action").toString();
        const QString path = body.value("path").toString();
        std::lock_guard lock(mutex);
        // Logged before the scripted answers are looked at, so refused calls are in the list too.
        actions << action + QLatin1Char(' ') + path;
        if (!functionAnswers.empty()) {
            reply(res, take(functionAnswers));
        } else if (action == "upload-url") {
            // Kept until the commit, because the PUT handler does not look at the content type.
            contentTypes.insert(path, body.value("contentType").toString());
            json(res, 200,
                 {{"url", objectUrl(path)},
                  {"headers", QJsonObject{{"Content-Type", body.value("contentType")},
                                          {"X-Declared-Size", body.value("size")}}}});
        } else if (action == "commit") {
            if (!pending.contains(path)) {
                json(res, 409, {{"error", "not_uploaded"}});
                return;
            }
            // Taking the bytes out of pending makes a second commit without a new PUT answer 409.
            objects.insert(path, {pending.take(path), contentTypes.value(path)});
            json(res, 200, {{"path", path}});
        } else if (action == "download-url") {
            if (objects.contains(path)) {
                json(res, 200, {{"url", objectUrl(path)}});
            } else {
                json(res, 404, {{"error", "not_found"}});
            }
        } else if (action == "delete") {
            // Deleting a path that is not stored also answers 200.
            objects.remove(path);
            json(res, 200, {});
        } else {
            json(res, 400, {{"error", "invalid_action"}});
        }
    }

    void put(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &reader)
    {
        QByteArray received;
        // The body is read before the mutex is taken, so a slow transfer does not block the other
        // routes.
        reader([&](const char *data, size_t length) {
            received.append(data, qsizetype(length));
            return true;
        });
        std::unique_lock lock(mutex);
        ++waiting;
        // Waiting gives up the mutex, so function calls and downloads still go through while an
        // upload is held.
        released.wait(lock, [this] { return !holding; });
        --waiting;
        if (!putAnswers.empty()) {
            reply(res, take(putAnswers));
            return;
        }
        // The size given to "upload-url" has to come back in this header: 10 declared and 7
        // received is a 400 with nothing parked. A missing header reads as 0.
        if (QByteArray::fromStdString(req.get_header_value("X-Declared-Size")).toLongLong() !=
            received.size()) {
            res.status = 400;
            return;
        }
        pending.insert(QString::fromStdString(req.matches[1]), received);
        res.status = 200;
    }

    std::mutex mutex;
    std::condition_variable released;
    bool holding = false;
    int waiting = 0;
    std::deque<Answer> functionAnswers;
    std::deque<Answer> putAnswers;
    std::deque<Answer> getAnswers;
    // Bytes uploaded but not committed; neither GET nor "download-url" finds them.
    QMap<QString, QByteArray> pending;
    QMap<QString, QString> contentTypes;
    QMap<QString, StoredObject> objects;
    QStringList actions;
};
