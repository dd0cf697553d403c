// The failure of a campaign creation whose row is saved here but was not
// accepted by the cloud on its first push; its push waits in the queue. The
// text is Italian, for the diagnostic log: screens show their own text.
#pragma once

#include <QtGlobal>

#include <exception>
#include <string>

class CloudSyncFailedException : public std::exception {
public:
    explicit CloudSyncFailedException(qint64 campaignId);

    qint64 campaignId() const { return m_campaignId; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    qint64 m_campaignId;
    std::string m_what;
};
