import QtQuick
import QtTest
import Vantoro.Map

Item {
    id: root

    width: 390
    height: 600

    function route() {
        return [{"latitude": 45.4640, "longitude": 9.1860}, {"latitude": 45.4660, "longitude": 9.1900},
                {"latitude": 45.4650, "longitude": 9.1950}];
    }

    Component {
        id: liveMap

        LiveTrackingMap {
            width: 390
            height: 600
            localizer: testLocalizer
        }
    }

    Component {
        id: trackMap

        SchematicTrackMap {
            width: 390
            height: 600
            localizer: testLocalizer
        }
    }

    Component {
        id: pointsMap

        SchematicPointsMap {
            width: 390
            height: 600
            localizer: testLocalizer
        }
    }

    TestCase {
        name: "CampaignMaps"
        when: windowShown

        function find(item, name) {
            if (item.objectName === name)
                return item;
            const children = item.children;
            for (let i = 0; i < children.length; ++i) {
                const found = find(children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function drag(map, dx, dy) {
            const area = find(map, "mapGestureArea");
            mousePress(area, 200, 300);
            for (let step = 1; step <= 8; ++step)
                mouseMove(area, 200 + step * dx / 8, 300 + step * dy / 8);
            mouseRelease(area, 200 + dx, 300 + dy);
        }

        function test_following_a_drag_and_the_recenter_button() {
            const map = createTemporaryObject(liveMap, root, {"isTracking": true});
            tryCompare(map.viewModel, "initialFitDone", true);
            const banner = find(map, "waitingBanner");
            compare(banner.visible, true, "nothing to show yet");
            compare(find(map, "recenterButton").visible, false);

            // Each new point moves the camera to it, the zoom swinging
            // 0.0001 below the current zoom and back.
            const start = map.controller.zoom;
            let path = [];
            const expected = [start - 0.0001, start, start - 0.0001, start];
            // The first point fits (one point: zoom 17) before following.
            path.push({"latitude": 45.4642, "longitude": 9.1900});
            map.technicianPoints = path.slice();
            tryVerify(() => Math.abs(map.controller.latitude - 45.4642) < 1e-9);
            compare(banner.visible, false);
            const zoom = map.controller.zoom;
            for (let i = 1; i <= 4; ++i) {
                path.push({"latitude": 45.4642 + i * 0.0003, "longitude": 9.1900 + i * 0.0002});
                map.technicianPoints = path.slice();
                tryVerify(() => Math.abs(map.controller.latitude - path[i].latitude) < 1e-9, 1000,
                          "moved to point " + i);
                fuzzyCompare(map.controller.longitude, path[i].longitude, 1e-9);
                fuzzyCompare(map.controller.zoom, i % 2 === 1 ? zoom - 0.0001 : zoom, 1e-9);
            }
            const live = find(map, "liveMarker");
            const pixel = map.controller.project(path[4].latitude, path[4].longitude);
            fuzzyCompare(live.x + live.width / 2, pixel.x, 1e-6);

            // A drag stops following and shows the button.
            drag(map, 60, -40);
            compare(map.viewModel.followTechnician, false);
            const button = find(map, "recenterButton");
            tryCompare(button, "visible", true);
            const draggedLatitude = map.controller.latitude;
            path.push({"latitude": 45.4700, "longitude": 9.2000});
            map.technicianPoints = path.slice();
            wait(50);
            compare(map.controller.latitude, draggedLatitude, "no longer follows");

            // The button re-centres on the last point and hides.
            mouseClick(button);
            tryCompare(button, "visible", false);
            fuzzyCompare(map.controller.latitude, 45.4700, 1e-9);
            fuzzyCompare(map.controller.longitude, 9.2000, 1e-9);
            compare(map.viewModel.followTechnician, true);

            // Stopped while not following: the button hides; resuming follows again.
            drag(map, -50, 30);
            tryCompare(button, "visible", true);
            map.isTracking = false;
            tryCompare(button, "visible", false);
            map.isTracking = true;
            tryCompare(map.viewModel, "followTechnician", true);
            path.push({"latitude": 45.4710, "longitude": 9.2010});
            map.technicianPoints = path.slice();
            tryVerify(() => Math.abs(map.controller.latitude - 45.4710) < 1e-9, 1000, "follows again");
        }

        function test_a_drag_while_not_tracking_changes_nothing() {
            const map = createTemporaryObject(liveMap, root, {"technicianPoints": [{"latitude": 45.0, "longitude": 9.0}]});
            tryCompare(map.viewModel, "initialFitDone", true);
            drag(map, 40, 40);
            compare(map.viewModel.followTechnician, true);
            compare(find(map, "recenterButton").visible, false);
        }

        function test_a_route_arriving_after_ready_refits_once() {
            const map = createTemporaryObject(liveMap, root, {"isTracking": false});
            tryCompare(map.viewModel, "initialFitDone", true);
            compare(map.controller.zoom, 13);
            map.kmlPoints = route();
            // Fitted after the frame: every route point inside the inset.
            tryVerify(() => map.controller.zoom > 14);
            for (const p of route()) {
                const pixel = map.controller.project(p.latitude, p.longitude);
                verify(pixel.x >= 48 - 1e-6 && pixel.x <= 390 - 48 + 1e-6, "x " + pixel.x);
                verify(pixel.y >= 48 - 1e-6 && pixel.y <= 600 - 48 + 1e-6, "y " + pixel.y);
            }
            // A later change of the route does not refit.
            map.controller.moveTo(41.9, 12.5, 11);
            const changed = route();
            changed.push({"latitude": 45.47, "longitude": 9.20});
            map.kmlPoints = changed;
            wait(50);
            compare(map.controller.latitude, 41.9);
            compare(map.controller.zoom, 11);
        }

        function test_a_tap_opens_the_card_and_a_tap_away_closes_it() {
            const path = [
                {"latitude": 45.4640, "longitude": 9.1860, "timestamp": new Date(2026, 4, 4, 9, 15, 30), "speed": 1.5},
                {"latitude": 45.4655, "longitude": 9.1895, "timestamp": new Date(2026, 4, 4, 9, 16, 10)},
            ];
            const map = createTemporaryObject(trackMap, root, {"kmlPoints": route(), "technicianPath": path});
            tryCompare(map.viewModel, "initialFitDone", true);
            const card = find(map, "selectedPointCard");
            compare(card.visible, false);
            const area = find(map, "mapGestureArea");

            const first = map.controller.project(45.4640, 9.1860);
            mouseClick(area, first.x + 10, first.y - 10);
            tryCompare(card, "visible", true);
            compare(find(map, "cardSpeed").text, testLocalizer.tr.mapSpeed("5.4 km/h"));
            verify(find(map, "cardDateTime").text.indexOf("09:15:30") >= 0, find(map, "cardDateTime").text);
            const selected = find(map, "selectedMarker");
            verify(selected.visible);

            const second = map.controller.project(45.4655, 9.1895);
            mouseClick(area, second.x, second.y + 5);
            tryCompare(find(map, "cardSpeed"), "text", testLocalizer.tr.mapSpeed(testLocalizer.tr.commonNotAvailable));

            // Far from every recorded point: the card closes.
            mouseClick(area, 20, 300);
            tryCompare(card, "visible", false);
            compare(selected.visible, false);

            // The close button closes it too.
            mouseClick(area, first.x, first.y);
            tryCompare(card, "visible", true);
            mouseClick(find(map, "cardCloseButton"));
            tryCompare(card, "visible", false);
        }

        function test_a_new_marker_refits_and_carries_the_next_number() {
            const markers = [{"latitude": 45.4640, "longitude": 9.1860, "treated": true},
                             {"latitude": 45.4650, "longitude": 9.1880, "treated": false}];
            const map = createTemporaryObject(pointsMap, root, {"markers": markers});
            tryCompare(map.viewModel, "initialFitDone", true);
            verify(find(map, "pointMarker2") !== null);
            compare(find(map, "noPointsText").visible, false);
            const before = map.controller.zoom;
            map.controller.moveTo(41.9, 12.5, 8);

            const more = markers.slice();
            more.push({"latitude": 45.4700, "longitude": 9.1990, "treated": true});
            map.markers = more;
            tryVerify(() => map.controller.zoom > 10, 1000, "refitted after the frame");
            const third = find(map, "pointMarker3");
            verify(third !== null);
            for (const m of more) {
                const pixel = map.controller.project(m.latitude, m.longitude);
                verify(pixel.x >= 47 && pixel.x <= 390 - 47, "x " + pixel.x);
                verify(pixel.y >= 47 && pixel.y <= 600 - 47, "y " + pixel.y);
            }
            verify(map.controller.zoom < before, "three points need a wider view");
        }
    }
}
