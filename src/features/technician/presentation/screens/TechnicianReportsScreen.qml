// The section "reports" of the technician's home, over a
// TechnicianReportsViewModel: the interventions the technician completed
// today, newest first, each in the colour of its report's approval state.
import QtQuick
import Vantoro.Technician

TechnicianInterventionList {
    objectName: "technicianReportsScreen"
}
