// An update site for tests on a local HTTP server: serves "latest.json" and
// installer files under "/updates", each answer set by the test (body,
// status, with or without a content length, cut off after some bytes).
#pragma once

#include "support/test_http_server.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class FakeUpdateSite {
public:
    struct File {
        QByteArray body;
        int status = 200;
        // Without it the body is sent in chunks, its length untold.
        bool withLength = true;
        // The connection closes after this many bytes (the length told stays
        // the whole body's).
        std::optional<qint64> cutAfter = std::nullopt;
        // At cutAfter the transfer waits (until the site goes) instead.
        bool stallAtCut = false;
    };

    FakeUpdateSite()
    {
        m_server.on("GET", "/updates/latest.json", [this](const httplib::Request &, httplib::Response &res) {
            std::lock_guard lock(m_mutex);
            res.status = m_manifestStatus;
            res.set_content(m_manifest.toStdString(), "application/json");
        });
        m_server.on("GET", "/updates/(.+)", [this](const httplib::Request &req, httplib::Response &res) {
            File file;
            {
                std::lock_guard lock(m_mutex);
                const QString name = QString::fromStdString(req.matches[1].str());
                if (!m_files.contains(name)) {
                    res.status = 404;
                    return;
                }
                file = m_files.value(name);
            }
            serve(file, res, m_stopping);
        });
        m_server.start();
    }
    ~FakeUpdateSite() { *m_stopping = true; }

    QString baseUrl() const { return m_server.url(QStringLiteral("/updates")).toString(); }

    void setManifest(const QByteArray &json, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        m_manifest = json;
        m_manifestStatus = status;
    }
    void setFile(const QString &name, File file)
    {
        std::lock_guard lock(m_mutex);
        m_files.insert(name, std::move(file));
    }

    QList<RecordedRequest> requests() const { return m_server.requests(); }
    qsizetype manifestRequests() const
    {
        qsizetype count = 0;
        for (const RecordedRequest &r : m_server.requests()) {
            count += r.path == QLatin1String("/updates/latest.json") ? 1 : 0;
        }
        return count;
    }

    static QString sha256Of(const QByteArray &body)
    {
        return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    }

    // A manifest of a release with a Windows file.
    static QByteArray manifest(const QString &version, qint64 build, const QString &file,
                               const QString &sha256, std::optional<qint64> size = std::nullopt,
                               const QJsonValue &notes = {})
    {
        QJsonObject windows{{"file", file}, {"sha256", sha256}};
        if (size) {
            windows.insert("size", double(*size));
        }
        QJsonObject object{{"version", version}, {"build", double(build)}, {"windows", windows}};
        if (!notes.isUndefined()) {
            object.insert("notes", notes);
        }
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

private:
    static void serve(const File &file, httplib::Response &res, std::shared_ptr<std::atomic<bool>> stopping)
    {
        res.status = file.status;
        const std::string body = file.body.toStdString();
        const size_t cut = file.cutAfter ? size_t(*file.cutAfter) : body.size();
        constexpr size_t kPiece = 16 * 1024;
        const auto atCut = [stall = file.stallAtCut, stopping] {
            while (stall && !*stopping) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return false;
        };
        if (file.withLength) {
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [body, cut, atCut](size_t offset, size_t length, httplib::DataSink &sink) {
                    if (offset >= cut) {
                        return atCut();
                    }
                    const size_t n = std::min({length, kPiece, cut - offset});
                    sink.write(body.data() + offset, n);
                    return true;
                });
        } else {
            res.set_chunked_content_provider(
                "application/octet-stream", [body, cut, atCut](size_t offset, httplib::DataSink &sink) {
                    if (offset >= body.size()) {
                        sink.done();
                        return true;
                    }
                    if (offset >= cut) {
                        return atCut();
                    }
                    sink.write(body.data() + offset, std::min({kPiece, body.size() - offset, cut - offset}));
                    return true;
                });
        }
    }

    mutable std::mutex m_mutex;
    QByteArray m_manifest = "{}";
    int m_manifestStatus = 200;
    QMap<QString, File> m_files;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    TestHttpServer m_server; // declared last: stops before what its handlers use
};
