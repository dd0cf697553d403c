// The section switcher of the role shell shown now, through which the guided
// tour asks the shell to show a step's section. A shell sets it after its
// first frame; the last shell to set it holds it, and it is never cleared.
// The switcher answers true once the section shows, false without changing
// anything when the value is not a section of its shell or the shell cannot
// show it yet.
#pragma once

#include "core/providers/providers.h"

#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

using TourNavigator = std::function<QCoro::Task<bool>(QVariant section)>;

inline const StateProvider<std::optional<TourNavigator>>
    tourNavigatorProvider([](Ref) { return std::optional<TourNavigator>(); },
                          {.name = "tourNavigatorProvider"});

// A switcher made of a shell's synchronous one (shows the section at once and
// answers whether it did).
inline QCoro::Task<bool> tourNavigatorAnswer(bool shown)
{
    co_return shown;
}
inline TourNavigator tourNavigatorOf(std::function<bool(const QVariant &)> switcher)
{
    return
        [switcher = std::move(switcher)](QVariant section) { return tourNavigatorAnswer(switcher(section)); };
}
