// The attribution control's texts for QML (the QML singleton
// MapAttributionInfo): the sources of buildMapboxAttribution, each as
// {text, underlined, copyrightSign}.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MapAttributionInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList sources READ sources CONSTANT)

public:
    explicit MapAttributionInfo(QObject *parent = nullptr) : QObject(parent) {}
    QVariantList sources() const;
};
