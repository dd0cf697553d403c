#include "settings_page_card.h"

SettingsPageCard::SettingsPageCard(QString name, QUrl page, QObject *parent)
    : QObject(parent), m_name(std::move(name)), m_page(std::move(page))
{
}

void SettingsPageCard::setViewModel(QObject *viewModel)
{
    if (viewModel == m_viewModel) {
        return;
    }
    QObject *previous = m_viewModel;
    m_viewModel = viewModel;
    if (viewModel) {
        viewModel->setParent(this);
    }
    emit viewModelChanged();
    // The card's QML item still binds to the previous view model until the
    // event loop lets the Loader drop it.
    if (previous) {
        previous->deleteLater();
    }
}
