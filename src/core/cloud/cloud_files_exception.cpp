// Text form of file-transfer failures.
#include "core/cloud/cloud_files_exception.h"

// m_what is built by toString(), which reads m_error and m_status, so those two must stay declared
// ahead of it in the class.
CloudFilesException::CloudFilesException(QString error, std::optional<int> status)
    : m_error(std::move(error)), m_status(status), m_what(toString().toStdString())
{
}

QString CloudFilesException::toString() const
{
    return m_status ? QStringLiteral("CloudFilesException(%1, %2)").arg(m_error).arg(*m_status)
                    : QStringLiteral("CloudFilesException(%1)").arg(m_error);
}
