// One card of a settings page as the page's QML places it: its name, the
// QML file that shows it and the view model that file takes. A card that is
// not shown has no view model; its view model is kept for as long as the
// card shows, so a change elsewhere on the page never builds it again.
//
// Cards of another feature are named by the program that mounts the page
// (SettingsCardMount): their page and how their view model is made.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class Localizer;
class ProviderContainer;

struct SettingsCardMount {
    // The card's name on the page (its place's object name).
    QString name;
    // The "qrc:/Vantoro/..." address of its QML file, which takes a required
    // property `viewModel`.
    QString page;
    // Its view model, owned by `parent`.
    std::function<QObject *(ProviderContainer &, Localizer &, QObject *parent)> viewModel;
};

class SettingsPageCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings page's view model")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QUrl page READ page CONSTANT)
    Q_PROPERTY(QObject *viewModel READ viewModel NOTIFY viewModelChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY viewModelChanged)

public:
    SettingsPageCard(QString name, QUrl page, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QUrl page() const { return m_page; }
    QObject *viewModel() const { return m_viewModel; }
    bool shown() const { return m_viewModel != nullptr; }

    // Shows the card with `viewModel` (which this card then owns) or, with
    // null, takes it away; the previous view model goes once QML has let go
    // of it.
    void setViewModel(QObject *viewModel);

signals:
    void viewModelChanged();

private:
    QString m_name;
    QUrl m_page;
    QPointer<QObject> m_viewModel;
};
