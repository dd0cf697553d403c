// The stand-in's outgoing mail: every message is a JSON file in the mail
// folder (<state-dir>/mail), listed by GET /__control/mail, so that local
// tries and tests read the codes the sign-up sends. A switch of the control
// endpoint makes sending fail, as an unreachable mail service would.
#pragma once

#include <QJsonArray>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace devbackend {

class MailOutbox {
public:
    explicit MailOutbox(std::filesystem::path folder);

    // Creates the folder; throws when it cannot be used.
    void prepare();
    // False (and nothing written) while failing, or when the file cannot be written.
    bool send(const std::string &to, const std::string &subject, const std::string &text,
              const std::string &sentAt);
    // Every message, oldest first: {id, to, subject, text, sentAt}.
    QJsonArray messages() const;
    void setFailing(bool failing) { m_failing = failing; }
    // Removes every message and ends the failing state.
    void clear();

    const std::filesystem::path &folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    std::atomic<bool> m_failing{false};
    mutable std::mutex m_mutex;
    unsigned long long m_sequence = 0;
};

} // namespace devbackend
