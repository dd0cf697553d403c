// Backs ComplianceView, the static page on how the system protects data:
// every text of the page in the current language, with the hosting facts
// written in, and how many pillars stand side by side at a width.
#pragma once

#include "core/providers/provider_container.h"
#include "l10n/localizer.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ComplianceViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the shell that shows the page")

    Q_PROPERTY(LocalizedTexts *tr READ tr NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString introText READ introText NOTIFY changed)
    // {icon, title, description} of the four pillars, in order.
    Q_PROPERTY(QVariantList pillars READ pillars NOTIFY changed)
    // {title, detail} of the seven measures, in order.
    Q_PROPERTY(QVariantList measures READ measures NOTIFY changed)
    Q_PROPERTY(QString disclaimerText READ disclaimerText NOTIFY changed)

public:
    // Above this width available to them, the pillars stand two by two.
    static constexpr qreal kTwoColumnsAbove = 720;

    // The localizer must outlive the view model; the container is not read.
    ComplianceViewModel(ProviderContainer &container, Localizer &localizer, QObject *parent = nullptr);

    LocalizedTexts *tr() const { return m_localizer.tr(); }
    QString badgeText() const;
    QString introText() const;
    QVariantList pillars() const;
    QVariantList measures() const;
    QString disclaimerText() const;

    // 2 when `width` exceeds kTwoColumnsAbove, else 1.
    Q_INVOKABLE static int pillarColumns(qreal width);

signals:
    void changed();

private:
    Localizer &m_localizer;
};
