// The guided tour of each role: a welcome step without section or anchor,
// each section of the role's shell in navigation order with its navigation
// entry spotlighted, and a closing step on the settings' restart card.
// Process-wide constants, built on first use.
#pragma once

#include "features/tour/domain/tour_route.h"

const TourRoute &clientTour();
const TourRoute &officeTour();
const TourRoute &superAdminTour();
const TourRoute &technicianTour();

// The anchor of the office dashboard's block of statistic cards.
TourAnchorId tourOfficeDashboardCardsAnchor();
// The anchor of the first card of the technician's list of today.
TourAnchorId tourTechnicianTodayFirstCardAnchor();
