// Finds texts that the update panel shows badly: cut off (elided, wider or
// taller than their box), outside the panel's card, or overlapping another
// text.
#pragma once

#include <QQuickItem>
#include <QStringList>

// One line per problem among the visible texts under `panel`; empty when
// every text shows whole, inside the panel and apart from the others.
QStringList panelTextProblems(QQuickItem *panel);
