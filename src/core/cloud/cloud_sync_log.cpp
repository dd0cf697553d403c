// Printing of the cloud sync's diagnostic lines.
#include "core/cloud/cloud_sync_log.h"

#include "core/diagnostics/uncaught_errors.h"

#include <QDebug>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace CloudSyncLog {

namespace {

const QString kIndent = QStringLiteral("    ");

QString typeNameOf(const std::exception &error)
{
    // The pointer form of the cast gives null instead of throwing, so any other exception falls
    // through to its runtime type name.
    if (const auto *backendError = dynamic_cast<const BackendError *>(&error)) {
        return backendError->typeName();
    }
    int status = 0;
    // The demangled name is a malloc'd buffer, null on failure. It must be copied into the QString
    // before the free; freeing null does nothing.
    char *readable = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && readable ? readable : typeid(error).name());
    std::free(readable);
    return name;
}

// Takes lines by value so the hints can be appended to its own copy. The joined entry goes out as
// one message, the stack label and trace as a second.
void printEntry(QStringList lines, const QStringList &hints, const QString &stackLabel)
{
    for (const QString &hint : hints) {
        lines << kIndent + QStringLiteral("\u2192 ") + hint;
    }
    print(lines.join(QLatin1Char('\n')));
    print(stackLabel + QLatin1Char('\n') + UncaughtErrors::currentStackTrace());
}

} // namespace

void print(const QString &text)
{
    // Without noquote, QDebug would wrap the text in quotes and escape its line breaks, collapsing
    // a multi-line entry into one line.
    qDebug().noquote() << text;
}

void printRefusal(const QString &firstLine, const ServerRefusalError &error, const QStringList &hints,
                  const QString &stackLabel)
{
    printEntry({firstLine, kIndent + QStringLiteral("code=") + error.code(),
                kIndent + QStringLiteral("message=") + error.message(),
                kIndent + QStringLiteral("details=") + error.details(), kIndent + QStringLiteral("hint=") + error.hint()},
               hints, stackLabel);
}

void printUnreached(const QString &firstLine, const std::exception &error, const QStringList &hints,
                    const QString &stackLabel)
{
    printEntry({firstLine, kIndent + QStringLiteral("tipo eccezione: ") + typeNameOf(error),
                kIndent + QStringLiteral("dettaglio: ") + QString::fromUtf8(error.what())},
               hints, stackLabel);
}

} // namespace CloudSyncLog
