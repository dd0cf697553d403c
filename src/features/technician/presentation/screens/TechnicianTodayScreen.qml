// The section "today" of the technician's home, over a
// TechnicianTodayViewModel: the interventions assigned to the technician for
// today, in the order of their time; green when completed, orange otherwise;
// the first card carries the tour anchor of today's list.
import QtQuick
import Vantoro.Technician

TechnicianInterventionList {
    objectName: "technicianTodayScreen"
}
