/*
 * Answers requests on a local socket with a JSON picture of the visible Qt Quick windows. A
 * request line leads to describeWindows, which walks each window's item tree through describe.
 * That walk carries opacity, clipping rectangle and popup name down from parent to child, so an
 * entry reflects what its ancestors do to it. Nothing is cached: each "tree" request reads the
 * items anew.
 */
#include "app/ui_probe.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// The text of a string property, or none.
QString stringProperty(const QObject *object, const char *name)
{
    // A missing property gives an invalid variant and a number keeps its own type, so both yield
    // an empty string instead of converted text.
    const QVariant value = object->property(name);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// The accessible name QML gave the item (Accessible.name), which lives in
// its attached object.
QString accessibleName(const QQuickItem *item)
{
    // The attached object is a QObject child of the item, and it is recognised by its class name.
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
            return stringProperty(child, "name");
        }
    }
    return {};
}

// The popup whose face the item is (a dialog's, a menu's), or none.
const QObject *popupOf(const QQuickItem *item)
{
    // A popup owns its face as QObject parent, while the visual parent is another item. An
    // ordinary child usually has the same object in both roles, which the second test excludes.
    const QObject *owner = item->parent();
    if (owner && owner != item->parentItem() && owner->inherits("QQuickPopup")) {
        return owner;
    }
    return nullptr;
}

void describe(const QQuickItem *item, qreal opacity, const QRectF &clip, const QPointF &origin, QString popup,
              QJsonArray &out)
{
    // Opacity multiplies down the tree: 0.5 inside 0.5 gives 0.25. Once the product is 0.01 or
    // less the whole subtree is skipped, since no child can be more opaque than its parent.
    opacity *= item->opacity();
    if (!item->isVisible() || opacity <= 0.01) {
        return;
    }
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF shown = rect.intersected(clip);
    QJsonObject entry;
    // Leaves out empty texts, so that an entry stays empty when the item has nothing to identify
    // it.
    const auto put = [&entry](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            entry.insert(QLatin1String(key), value);
        }
    };
    put("name", item->objectName());
    put("text", stringProperty(item, "text"));
    put("title", stringProperty(item, "title"));
    put("placeholder", stringProperty(item, "placeholderText"));
    put("accessible", accessibleName(item));
    // The name is a by-value parameter, so it reaches this item and its descendants but not its
    // siblings. A popup nested deeper replaces it for its own subtree.
    if (const QObject *owner = popupOf(item)) {
        popup = owner->objectName().isEmpty() ? QString::fromLatin1(owner->metaObject()->className())
                                              : owner->objectName();
    }
    // This test must come before popup, type and the other fields are added, because they would
    // make every entry non-empty. An item without texts is not listed, yet its children are still
    // visited.
    if (!entry.isEmpty() && !shown.isEmpty()) {
        put("popup", popup);
        entry.insert(QStringLiteral("type"), QString::fromLatin1(item->metaObject()->className()));
        entry.insert(QStringLiteral("enabled"), item->isEnabled());
        // Rounded to two decimals: 0.333 becomes 33 and then 0.33.
        entry.insert(QStringLiteral("opacity"), qRound(opacity * 100) / 100.0);
        const QVariant checked = item->property("checked");
        if (checked.typeId() == QMetaType::Bool) {
            entry.insert(QStringLiteral("checked"), checked.toBool());
        }
        // The position is that of the visible part. With the window at 300, an item at -20 that is
        // 100 wide is reported at x 300 with w 80.
        entry.insert(QStringLiteral("x"), qRound(origin.x() + shown.x()));
        entry.insert(QStringLiteral("y"), qRound(origin.y() + shown.y()));
        entry.insert(QStringLiteral("w"), qRound(shown.width()));
        entry.insert(QStringLiteral("h"), qRound(shown.height()));
        out.append(entry);
    }
    // Only a clipping item narrows the area for its children. Others may have children drawn
    // outside their bounds, so an item of zero size does not end the walk.
    const QRectF childClip = item->clip() ? shown : clip;
    if (childClip.isEmpty()) {
        return;
    }
    for (const QQuickItem *child : item->childItems()) {
        describe(child, opacity, childClip, origin, popup, out);
    }
}

} // namespace

UiProbe::UiProbe(const QString &socketPath, QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Restricts the socket to the user running the program; the option takes effect only if set
    // before listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);
    // A failure is only logged: the program runs on, with a probe that receives no connections.
    if (!m_server->listen(socketPath)) {
        qWarning().noquote() << QStringLiteral("UI probe: cannot listen on %1: %2")
                                    .arg(socketPath, m_server->errorString());
    }
    connect(m_server, &QLocalServer::newConnection, this, &UiProbe::onConnection);
}

// The server is a child object, so Qt deletes it with the probe.
UiProbe::~UiProbe() = default;

std::unique_ptr<UiProbe> UiProbe::fromEnvironment()
{
    const QString path = qEnvironmentVariable("VANTORO_UI_PROBE");
    if (path.isEmpty()) {
        // Unset and empty count alike as off.
        return nullptr;
    }
    return std::make_unique<UiProbe>(path);
}

QByteArray UiProbe::describeWindows()
{
    QJsonArray windows;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        // Windows that are not Qt Quick windows have no item tree and are left out, as are hidden
        // ones.
        if (!quick || !quick->isVisible()) {
            continue;
        }
        QJsonArray items;
        const QPointF origin = quick->mapToGlobal(QPoint(0, 0));
        // The walk starts fully opaque, clipped to the window's own size and with no popup name.
        describe(quick->contentItem(), 1, QRectF(0, 0, quick->width(), quick->height()), origin, {}, items);
        const QQuickItem *focus = quick->activeFocusItem();
        windows.append(QJsonObject{
            {QStringLiteral("title"), quick->title()},
            {QStringLiteral("x"), qRound(origin.x())},
            {QStringLiteral("y"), qRound(origin.y())},
            {QStringLiteral("width"), quick->width()},
            {QStringLiteral("height"), quick->height()},
            {QStringLiteral("active"), quick->isActive()},
            {QStringLiteral("focus"), focus ? focus->objectName() : QString()},
            {QStringLiteral("items"), items},
        });
    }
    // Compact JSON has no line breaks of its own and escapes those inside texts, so the newline
    // added here marks the end of the answer.
    return QJsonDocument(QJsonObject{{QStringLiteral("windows"), windows}}).toJson(QJsonDocument::Compact) + '\n';
}

void UiProbe::onConnection()
{
    // Takes every waiting connection, since several may be pending when the signal is handled.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            // Data can arrive in pieces or several requests at once. After "tr" nothing is read
            // until "ee" and a newline follow; two complete lines get two answers in order.
            while (socket->canReadLine()) {
                const QByteArray request = socket->readLine().trimmed();
                socket->write(request == "tree" ? describeWindows() : QByteArrayLiteral("{\"error\":\"unknown\"}\n"));
            }
        });
    }
}
