// TourAnchor (QML module Vantoro.TourAnchors): marks the element a guided-tour
// step can point at. Placed inside the element and filling it, it registers
// under its id with the program's TourAnchorRegistry while it lives; an
// empty id marks nothing. Where the element sits in a layout (which would
// place a child as a cell of its own), the anchor stands outside it and names
// the element as its `target`; the target is then what is measured.
//
//   TourAnchor { anchors.fill: parent; anchorId: modelData.anchor }
//   TourAnchor { target: grid; anchorId: viewModel.cardsAnchor }
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class TourAnchorKey;

class TourAnchor : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString anchorId READ anchorId WRITE setAnchorId NOTIFY anchorIdChanged)
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)

public:
    explicit TourAnchor(QQuickItem *parent = nullptr);
    ~TourAnchor() override;

    QString anchorId() const { return m_anchorId; }
    void setAnchorId(const QString &id);
    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);

signals:
    void anchorIdChanged();
    void targetChanged();

private:
    void reRegister();
    QQuickItem *marked();
    QString m_anchorId;
    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_registered;
    std::shared_ptr<TourAnchorKey> m_key;
};
