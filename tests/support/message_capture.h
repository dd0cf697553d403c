// Collects the warnings, criticals and fatals Qt reports while it lives (a
// QML error, "Invalid attempt to destroy() ..."), still passing every message
// on to the handler before it. One capture at a time, on the UI thread.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCapture {
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handle)) { s_current = this; }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // Each as "<file>:<line>: <message>" when Qt names the place.
    const QStringList &warnings() const { return m_warnings; }
    // Those the QML engine reports about a QML file (errors of bindings,
    // handlers, layouts, destroy()).
    QStringList qmlWarnings() const { return m_warnings.filter(QStringLiteral(".qml:")); }
    void clear() { m_warnings.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        MessageCapture *capture = s_current;
        if (capture && type != QtDebugMsg && type != QtInfoMsg) {
            capture->m_warnings << (context.file ? QStringLiteral("%1:%2: %3")
                                                       .arg(QString::fromUtf8(context.file))
                                                       .arg(context.line)
                                                       .arg(message)
                                                 : message);
        }
        if (capture && capture->m_previous) {
            capture->m_previous(type, context, message);
        }
    }

    static inline MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous;
    QStringList m_warnings;
};
