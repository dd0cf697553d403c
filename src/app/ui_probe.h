// What the program's windows show, told to a driver outside the process (the
// end-to-end tests, which act through the X server with synthesised input and
// read the screen back through this probe). It is off unless the environment
// variable VANTORO_UI_PROBE names a local socket path; it only reads, and
// takes no command that acts on the program.
//
// Protocol: the driver connects and sends "tree\n"; the probe answers with
// one line of JSON: {"windows":[{"title", "x", "y", "width", "height",
// "active", "focus", "items":[...]}]}, each item an object with "name" (its
// objectName), "type" (the QML type's C++ class), "text", "title",
// "placeholder" and "accessible" (its accessible name) where they are
// non-empty texts, "popup" (the popup it shows in: its objectName, else its
// class),
// "enabled", "opacity" (with that of the items above it), "checked" where
// it has that property, and its on-screen
// rectangle "x", "y", "w", "h" in screen pixels, cut to the window and to
// every clipping item above it. Only items shown on screen (visible, not
// transparent, not cut away) that have a name, a text or an accessible name
// are listed, in painting order of the tree.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// No signals or properties of its own: it needs no meta-object.
class UiProbe : public QObject {
public:
    // Listens on that socket path (a stale socket file there is replaced).
    explicit UiProbe(const QString &socketPath, QObject *parent = nullptr);
    ~UiProbe() override;

    // The probe the environment asks for, or none.
    static std::unique_ptr<UiProbe> fromEnvironment();

    // The JSON line of the "tree" answer.
    static QByteArray describeWindows();

private:
    void onConnection();

    QLocalServer *m_server;
};
