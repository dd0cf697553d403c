import QtQuick
import QtTest
import Vantoro.Map

Item {
    id: root

    width: 800
    height: 600

    SlippyMap {
        id: map

        anchors.fill: parent

        MapTileLayer {}

        MapPolyline {
            id: route

            path: [{"latitude": 45.0, "longitude": 9.0}, {"latitude": 45.01, "longitude": 9.02}]
        }

        MapMarker {
            id: marker

            latitude: 45.0
            longitude: 9.0
            width: 10
            height: 10
        }

        MapAttribution {}
    }

    Component {
        id: laterMap

        SlippyMap {
            MapTileLayer {}
        }
    }

    SignalSpy {
        id: movedSpy

        target: map.controller
        signalName: "cameraMoved"
    }

    SignalSpy {
        id: tapSpy

        target: map.controller
        signalName: "tapped"
    }

    SignalSpy {
        id: readySpy

        signalName: "mapReady"
    }

    TestCase {
        name: "SlippyMap"
        when: windowShown

        function init() {
            map.controller.moveTo(45.0, 9.0, 12);
            movedSpy.clear();
            tapSpy.clear();
        }

        function test_map_ready_fires_once() {
            const later = createTemporaryObject(laterMap, root, {"width": 0, "height": 0});
            readySpy.target = later.controller;
            readySpy.clear();
            later.width = 400;
            compare(readySpy.count, 0, "no size yet");
            later.height = 300;
            compare(readySpy.count, 1);
            compare(later.controller.ready, true);
            later.width = 500;
            later.height = 200;
            compare(readySpy.count, 1);
        }

        function test_a_drag_pans_and_reports_a_gesture() {
            const grabbed = map.controller.coordinateAt(400, 300);
            mousePress(map, 400, 300);
            for (let step = 1; step <= 10; ++step) {
                mouseMove(map, 400 + step * 6, 300 + step * 3);
            }
            mouseRelease(map, 460, 330);
            const now = map.controller.project(grabbed.latitude, grabbed.longitude);
            fuzzyCompare(now.x, 460, 0.5);
            fuzzyCompare(now.y, 330, 0.5);
            verify(movedSpy.count > 0);
            for (let i = 0; i < movedSpy.count; ++i) {
                compare(movedSpy.signalArguments[i][0], true);
            }
            wait(Qt.styleHints.mouseDoubleClickInterval + 100);
            compare(tapSpy.count, 0, "a drag is no tap");
        }

        function test_a_programmatic_move_reports_no_gesture() {
            map.controller.moveTo(41.9, 12.5, 10);
            compare(movedSpy.count, 1);
            compare(movedSpy.signalArguments[0][0], false);
            fuzzyCompare(map.controller.latitude, 41.9, 1e-9);
            compare(map.controller.zoom, 10);
            // Markers and lines follow the camera.
            const at = map.controller.project(45.0, 9.0);
            fuzzyCompare(marker.x + 5, at.x, 1e-6);
            fuzzyCompare(marker.y + 5, at.y, 1e-6);
            const drawn = route.data[0].pathElements[0].path;
            fuzzyCompare(drawn[0].x, at.x, 1e-6);
            fuzzyCompare(drawn[0].y, at.y, 1e-6);
        }

        function test_a_wheel_step_zooms_about_the_pointer() {
            const under = map.controller.coordinateAt(600, 150);
            mouseWheel(map, 600, 150, 0, 120);
            compare(map.controller.zoom, 13);
            const now = map.controller.project(under.latitude, under.longitude);
            fuzzyCompare(now.x, 600, 0.01);
            fuzzyCompare(now.y, 150, 0.01);
            compare(movedSpy.signalArguments[movedSpy.count - 1][0], true);
            mouseWheel(map, 600, 150, 0, -240);
            compare(map.controller.zoom, 11);
        }

        function test_a_tap_reports_its_position() {
            const expected = map.controller.coordinateAt(250, 200);
            mouseClick(map, 250, 200);
            tapSpy.wait(2000);
            compare(tapSpy.count, 1);
            const args = tapSpy.signalArguments[0];
            fuzzyCompare(args[0], expected.latitude, 1e-9);
            fuzzyCompare(args[1], expected.longitude, 1e-9);
            compare(args[2], 250);
            compare(args[3], 200);
            compare(movedSpy.count, 0);
        }

        function test_a_double_click_zooms_in_without_a_tap() {
            const under = map.controller.coordinateAt(300, 300);
            mouseDoubleClickSequence(map, 300, 300);
            compare(map.controller.zoom, 13);
            const now = map.controller.project(under.latitude, under.longitude);
            fuzzyCompare(now.x, 300, 0.01);
            wait(Qt.styleHints.mouseDoubleClickInterval + 100);
            compare(tapSpy.count, 0);
        }

        function test_a_fit_leaves_the_box_48_px_inside_and_respects_a_largest_zoom() {
            const points = [{"latitude": 45.40, "longitude": 9.10}, {"latitude": 45.50, "longitude": 9.30},
                            {"latitude": 45.45, "longitude": 9.20}];
            map.controller.fitBounds(points, 48);
            compare(movedSpy.signalArguments[movedSpy.count - 1][0], false);
            const nw = map.controller.project(45.50, 9.10);
            const se = map.controller.project(45.40, 9.30);
            verify(nw.x >= 48 - 1e-6 && nw.y >= 48 - 1e-6, "north-west at " + nw);
            verify(se.x <= 800 - 48 + 1e-6 && se.y <= 600 - 48 + 1e-6, "south-east at " + se);
            verify(Math.abs(nw.x - 48) < 1e-6 || Math.abs(nw.y - 48) < 1e-6, "the box touches the inset");

            map.controller.fitBounds(points, 48, 9.5);
            compare(map.controller.zoom, 9.5);
            const centre = map.controller.project(45.45, 9.20);
            fuzzyCompare(centre.x, 400, 1);

            map.controller.fitBounds([{"latitude": 45.46, "longitude": 9.19}], 48, 16);
            compare(map.controller.zoom, 16, "one point goes to the largest zoom");
        }
    }
}
