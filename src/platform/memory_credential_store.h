// A credential store that lives only as long as the process: the stand-in
// when the system keychain cannot be reached. Nothing reaches the disk.
#pragma once

#include "platform/credential_store.h"

#include <QHash>

class MemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QHash<QString, QString> m_values;
};
