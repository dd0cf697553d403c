// Mail messages as files.
#include "mail_outbox.h"

#include "crypto.h"
#include "http_reply.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <fstream>
#include <system_error>
#include <vector>

namespace devbackend {

namespace fs = std::filesystem;

// Keeps outgoing mail as one JSON file per message in a folder, which serves as the only store:
// messages() reads the files back and clear() deletes them. prepare() has to create the folder
// before the first send, which otherwise cannot open its file and returns false. One mutex covers
// the folder's content and the sequence number, while the failing switch is atomic and is read
// without it.
MailOutbox::MailOutbox(fs::path folder) : m_folder(std::move(folder)) {}

void MailOutbox::prepare()
{
    fs::create_directories(m_folder);
}

bool MailOutbox::send(const std::string &to, const std::string &subject, const std::string &text,
                      const std::string &sentAt)
{
    if (m_failing) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    char sequence[24];
    // The zero padding makes name order equal number order, which the sort in messages() relies
    // on: "0000000002" comes before "0000000010", whereas "10" would sort before "2".
    std::snprintf(sequence, sizeof sequence, "%010llu", ++m_sequence);
    // The sequence starts again with each MailOutbox object, so the random suffix keeps new names
    // apart from those already in the folder.
    const std::string id = std::string(sequence) + "-" + crypto::toHex(crypto::randomBytes(4));
    const QJsonObject message{{"id", QString::fromStdString(id)},
                              {"to", QString::fromStdString(to)},
                              {"subject", QString::fromStdString(subject)},
                              {"text", QString::fromStdString(text)},
                              {"sentAt", QString::fromStdString(sentAt)}};
    const fs::path file = m_folder / (id + ".json");
    const fs::path partial = m_folder / (id + ".json.partial");
    {
        // The inner block closes the stream before the rename, so that buffered text is written
        // out first.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << compactJson(message) << '\n';
        if (!out) {
            std::error_code ignored;
            fs::remove(partial, ignored);
            return false;
        }
    }
    std::error_code error;
    // The message gets its final name only once written, so a reader of the folder does not pick
    // up half a file.
    fs::rename(partial, file, error);
    return !error;
}

QJsonArray MailOutbox::messages() const
{
    std::lock_guard lock(m_mutex);
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(m_folder, ignored)) {
        // A leftover "x.json.partial" has the extension ".partial" and is passed over.
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    QJsonArray messages;
    for (const fs::path &path : files) {
        QFile file(QString::fromStdString(path.string()));
        if (file.open(QIODevice::ReadOnly)) {
            messages.append(QJsonDocument::fromJson(file.readAll()).object());
        }
    }
    return messages;
}

void MailOutbox::clear()
{
    std::lock_guard lock(m_mutex);
    // The sequence is not reset, so later messages go on counting from where it stood.
    m_failing = false;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(m_folder, ignored)) {
        fs::remove_all(entry.path(), ignored);
    }
}

} // namespace devbackend
