// How far a user got through their role's tour: the last step shown (none
// once completed), whether they reached the end, whether they skipped it.
#pragma once

#include <QString>

#include <optional>

struct TourProgress {
    std::optional<QString> lastStepId;
    bool completed = false;
    bool dismissed = false;
    bool operator==(const TourProgress &) const = default;
};
