// A UrlLauncher for tests: records every address it is asked to open and
// answers as told (opened, refused, or an error); installs itself as the
// process-wide launcher for its lifetime.
#pragma once

#include "platform/url_launcher.h"

#include <QList>

#include <optional>
#include <stdexcept>
#include <string>

class FakeUrlLauncher final : public UrlLauncher {
public:
    FakeUrlLauncher() { UrlLauncher::setInstance(this); }
    ~FakeUrlLauncher() override { UrlLauncher::setInstance(nullptr); }

    QList<QUrl> opened;
    bool answer = true;
    // When set, openUrl throws an error with this text instead of answering.
    std::optional<std::string> error;

    QCoro::Task<bool> openUrl(QUrl url) override
    {
        opened.append(url);
        if (error) {
            throw std::runtime_error(*error);
        }
        co_return answer;
    }
};
