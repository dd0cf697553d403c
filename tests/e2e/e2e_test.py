#!/usr/bin/env python3
"""The end-to-end run of the built program: a fresh stand-in with the sample
company, and the program started on devices of their own (a virtual X
server without a window manager, a home of its own), driven through the
window as a user does (e2e_driver.py). Each step asserts what the screen
shows and has a time budget; a crash, a QML error or warning on stderr, or a
step over its budget fails the run. Screenshots and the last screen tree of
a failed step, and each program's stderr, are kept in the run's directory.

The roads, each in a language and a window size (the whole road once, a
shorter one in the other language and size, to keep the run to a few
minutes):
  full  (Italian, 1280x800): the office signs in past the splash (skipped
        by a click), walks its guided tour to the end (the restart card of
        its settings spotlighted), saves a geofence on its settings page,
        schedules an intervention on a chosen day and time,
        opens the file dialogs of its sections (each the real dialog: the
        client import and a client document really pick a file, the safety
        sheet, the article photo and the campaign's KML are cancelled); a
        technician signs in on a second device, opens the intervention, goes
        back (the bar's arrow, then Escape), opens its settings section and
        goes back, and completes the intervention with both signatures drawn
        by drags; the office approves it and opens the report; the client
        signs in on a third device, opens the report and its settings tab.
  short (German, 400x850): the splash's skip, the office's sign-in in the
        device's language, two steps of its tour, the geofence saved on its
        settings page (reached through the narrow navigation's overflow), a
        file dialog; the technician's sign-in on a second device, the
        intervention and back, its settings through "more" on the narrow bar
        and back.
  Both also register a new company on a fresh device: the login page's
  sign-up link, the form typed in (the country preselected from the
  device's language), both acceptances ticked, the code from the stand-in's
  mail outbox typed as "123 456" and sent with the enter key, the new
  company code shown, and the office entered with it.
  Both sign the operator in on a device of its own: the console opens on
  the companies registry with the operator's guided tour (the full road
  walks its steps, the short road skips it), a company registered through
  the create dialog shows its tile, the log of a problem report opens, and
  the installer upload dialog opens the real file dialog and is cancelled.
  Both end with the company's deletion scheduled by the operator: the
  office's next sync brings the date, and the read-only banner shows it in
  the road's language above the office's pages.

Usage: e2e_test.py <vantoro> <source dir> <build dir> [--road full|short]...
"""
import argparse
import datetime
import json
import pathlib
import re
import shutil
import sys
import time
import traceback
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from e2e_driver import Device, StandIn, StepFailed, find, find_within  # noqa: E402

# The office sections' places in the navigation (office_sections.cpp).
SECTION = {"dashboard": 0, "calendar": 1, "approvals": 2, "reports": 3, "articles": 4, "technicians": 5,
           "clients": 6, "tickets": 7, "attendance": 8, "campaigns": 9, "safetySheets": 10, "vehicles": 11,
           "compliance": 12, "settings": 13}

# The technician's settings section and the client's settings tab
# (technician_sections.cpp, client_portal_tabs.cpp).
TECHNICIAN_SETTINGS = 7
CLIENT_SETTINGS_TAB = 7

ROADS = {
    "full": {"lang": "it_IT.UTF-8", "catalogue": "it", "size": (1280, 800)},
    "short": {"lang": "de_DE.UTF-8", "catalogue": "de", "size": (400, 850)},
}


class Run:
    def __init__(self, args, road):
        self.args = args
        self.road = road
        self.settings = ROADS[road]
        self.dir = pathlib.Path(args.build_dir) / "e2e" / road
        shutil.rmtree(self.dir, ignore_errors=True)
        self.dir.mkdir(parents=True)
        self.files = self.dir / "files"
        self.files.mkdir()
        source = pathlib.Path(args.source_dir)
        self.texts = json.loads((source / "src/l10n" / f"app_{self.settings['catalogue']}.json")
                                .read_text(encoding="utf-8"))
        self.stand_in = StandIn(source, args.build_dir, self.dir / "devbackend")
        self.devices = []
        self.step_times = []

    def step(self, name, action, budget):
        """Runs one step; it fails the run when it takes over its budget."""
        started = time.monotonic()
        print(f"[{self.road}] {name} ...", flush=True)
        action()
        took = time.monotonic() - started
        self.step_times.append((name, took))
        print(f"[{self.road}] {name}: {took:.1f} s", flush=True)
        if took > budget:
            for device in self.devices:
                device.screenshot("over-budget-" + name.replace(" ", "_"))
            raise StepFailed(f"{name} took {took:.1f} s, over its budget of {budget} s")

    def device(self, name):
        device = Device(name, self.args.program, self.dir / name, self.settings["size"], self.settings["lang"],
                        self.stand_in.program_env(), self.dir)
        self.devices.append(device)
        device.start_display()
        device.start_program(cwd=self.files)
        return device

    # --- the steps --------------------------------------------------------
    def skip_splash(self, device):
        """The splash shows with its hint; a click skips it at once, and the
        login page shows in the device's language."""
        device.wait_for(60, name="splashSkipHint")
        device.fit_window()
        hint = device.wait_for(10, name="splashSkipHint")
        device.click(hint)
        clicked = time.monotonic()
        device.wait("the splash skipped", lambda items: not find(items, name="splashSkipHint"), 5)
        answered = time.monotonic() - clicked
        print(f"[{self.road}] {device.name}: the splash answered the click after {answered:.2f} s", flush=True)
        # The skip changes the splash at once; its answer reaches the probe
        # after the frame and the round trip, which a loaded machine delays
        # while the application is still being built under the splash (the
        # window takes no input meanwhile): the bound is for a skip that
        # gets no answer at all.
        if answered > 5:
            raise StepFailed(f"{device.name}: the splash answered the click after {answered:.2f} s")
        device.wait_for(30, name="signInLabel", text=self.texts["loginSignIn"])
        device.wait_gone(10, name="splashLogo")

    def sign_in(self, device, account):
        device.click_on(name="emailField")
        device.type(account["EMAIL"])
        device.click_on(name="passwordField")
        device.type(account["PASSWORD"])
        company = device.wait_for(10, name="companyField", enabled=True)
        device.wait("the company field at its full height",
                    lambda items: (lambda f: f and f["h"] >= company["h"] and f["h"] > 30)(
                        find(items, name="companyField")), 10)
        device.click_on(name="companyField")
        device.type(self.stand_in.accounts["COMPANY_CODE"])
        device.click_on(name="signInButton")

    def open_section(self, device, index, page, *others):
        """Selects the section in the sidebar, the bottom bar or its
        overflow sheet, until its page (an item named `page`, or one of
        `others`, such as its empty state) shows."""
        for attempt in range(3):
            items = device.items()
            entry = find(items, name=f"sidebarEntry{index}") or find(items, name=f"bottomEntry{index}")
            if entry:
                device.click_on(name=entry["name"])
            else:
                device.click_on(name="bottomOverflow")
                device.click_on(name=f"sheetEntry{index}")
                # The closing sheet still takes the clicks meant for the page.
                device.wait_gone(20, popup="overflowSheet")
            try:
                names = (page, *others)
                return device.wait("section page " + " or ".join(names),
                                   lambda items: next((found for name in names
                                                       if (found := find(items, name=name))), None),
                                   10 * (attempt + 1))
            except StepFailed:
                if attempt == 2:
                    raise
        return None

    def file_dialog(self, device, pick=None):
        """The real file dialog is open; it is cancelled, or `pick` (a file
        of the run's folder, where the dialog opens) is opened."""
        device.wait_for(20, popup_prefix="FileDialog", name="fileDialogListView")
        if pick is None:
            device.click_on(popup_prefix="FileDialog", type="Button", text=self.qt_text("Cancel"))
        else:
            entry = device.wait_for(20, popup_prefix="FileDialog", text=pick)
            device.click(entry)
            device.click_on(popup_prefix="FileDialog", type="Button", text=self.qt_text("Open"))
        device.wait_gone(20, popup_prefix="FileDialog")

    def qt_text(self, english):
        """The button text of Qt's own dialogs in the run's language."""
        return QT_TEXTS[self.settings["catalogue"]][english]

    # --- the roads --------------------------------------------------------
    def office_signs_in(self, office):
        self.step("office: splash and login page", lambda: self.skip_splash(office), 90)
        self.step("office: signs in", lambda: (
            self.sign_in(office, self.stand_in.accounts["OFFICE"]),
            office.wait_for(60, name="officeShell"),
            office.wait_for(30, name=f"sidebarEntry{SECTION['dashboard']}")
            if office.size[0] >= 1000 else office.wait_for(30, name="bottomOverflow")), 120)

    def office_walks_the_tour(self, office):
        """The first sign-in starts the office's guided tour over the home:
        the full road presses Next through all seventeen steps (the shell
        follows: the calendar's step shows the calendar, the last two the
        settings page) to the closing step, which spotlights the page's
        tour restart card (the panel stands clear of it), and Next ends the
        tour; the short road goes two steps on and skips it."""
        total = 17

        def label(step):
            return self.texts["tourStepOf"].replace("{step}", str(step)).replace("{total}", str(total))

        def walk():
            office.wait_for(30, name="tourPanelTitle", text=self.texts["tourOfficeBenvenutoTitle"])
            office.wait_for(10, name="tourStepLabel", text=label(1))
            last = total if self.road == "full" else 3
            for step in range(2, last + 1):
                office.click_on(name="tourNext")
                office.wait_for(20, name="tourStepLabel", text=label(step))
                if step == 4:
                    office.wait_for(20, name="calendarGrid")
            if self.road == "full":
                office.wait_for(10, name="tourPanelTitle", text=self.texts["tourOfficeVisitaGuidataTitle"])
                office.wait("the restart card spotlighted, the panel clear of it",
                            lambda items: (lambda card, panel: card and panel and card["h"] > 40 and (
                                panel["y"] >= card["y"] + card["h"] or panel["y"] + panel["h"] <= card["y"]))(
                                find(items, name="settingsCard_tourRestart"), find(items, name="tourPanel")), 20)
            office.screenshot("tour-step")
            office.click_on(name="tourNext" if self.road == "full" else "tourSkip")
            office.wait_gone(20, name="tourPanel")

        self.step("office: walks the guided tour", walk, 180)

    def office_saves_the_geofence(self, office):
        """The office opens its settings section, scrolls the page down to
        the attendance card, switches the geofence on with a workplace and a
        radius, saves, and sees it saved."""
        def scroll_to(name, budget):
            """Drags the page up by its left margin (no card's field takes
            the gesture), until the item shows whole."""
            deadline = time.monotonic() + budget
            while True:
                items = office.items()
                found = find(items, name=name)
                if found and found["h"] >= 12:
                    return found
                page = find(items, name="settingsPage")
                if time.monotonic() > deadline or not page:
                    office.screenshot("settings_scroll_" + name)
                    raise StepFailed(f"office: {name} not found scrolling the settings page")
                office.drag({"x": page["x"], "y": page["y"], "w": 14, "h": page["h"]},
                            [(0.5, 0.75), (0.5, 0.6), (0.5, 0.45), (0.5, 0.3)], hold=0.3)
                time.sleep(0.2)

        def save():
            self.open_section(office, SECTION["settings"], "settingsPage")
            scroll_to("gpsSave", 60)
            for field, value in (("gpsLatitudeInput", "45,4642"), ("gpsLongitudeInput", "9,19"),
                                 ("gpsRadiusInput", "150")):
                scroll_to(field, 20)
                office.click_on(name=field)
                office.key("ctrl+a")
                office.type(value)
            enabled = scroll_to("gpsEnabled", 20)
            if not enabled.get("checked"):
                office.click_on(name="gpsEnabled")
            office.click_on(name="gpsSave")
            office.wait_for(20, name="snackBarText", text=self.texts["attendanceGpsSaved"])
            office.screenshot("settings-geofence")

        self.step("office: saves the geofence in its settings", save, 90)

    def office_schedules(self, office):
        """A new intervention the day after tomorrow at 15:50."""
        day = datetime.date.today() + datetime.timedelta(days=2)

        def schedule():
            self.open_section(office, SECTION["calendar"], "calendarGrid")
            office.click_on(name="newInterventionButton")
            office.wait_for(20, name="scheduleClient")
            office.click_on(name="dateTimeField")
            office.wait_for(20, name="datePickerMonth")
            if not find(office.items(), name=f"datePickerDay:{day.isoformat()}"):
                office.click_on(name="datePickerNext")
            office.click_on(name=f"datePickerDay:{day.isoformat()}")
            office.click_on(name="datePickerConfirm")
            self.set_time(office, 15, 50)
            office.click_on(name="timePickerConfirm")
            office.wait_gone(10, name="timePickerValue")
            office.wait("the chosen day and time in the field",
                        lambda items: (lambda f: f and "15:50" in f.get("text", "")
                                       and str(day.day) in f.get("text", ""))(find(items, name="dateTimeText")),
                        10)
            office.click_on(name="schedulePlan")
            office.wait_gone(30, popup="scheduleDialog")

        self.step("office: schedules an intervention", schedule, 120)

    def set_time(self, device, hour, minute):
        """Turns the picker's wheels by dragging them, at most two numbers at
        a time and the shorter way round, until it shows hour:minute."""
        device.wait_for(20, name="timePickerValue")
        for wheel, target, index, count in (("timePickerHours", hour, 0, 24), ("timePickerMinutes", minute, 1, 60)):
            for _ in range(40):
                value = find(device.items(), name="timePickerValue")["text"]
                current = int(value.split(":")[index])
                if current == target:
                    break
                forward = (target - current) % count
                numbers = min(2, forward) if forward <= count // 2 else -min(2, count - forward)
                area = find(device.items(), name=wheel)
                # Five numbers show, each a fifth of the wheel's height;
                # dragging up brings the larger ones to the middle. The
                # pause keeps the press from making a double click with the
                # last one.
                time.sleep(0.5)
                # The wheel starts following only past the drag threshold
                # (about 10 pixels): the drag goes that much further.
                shift = -(numbers / 5 + (12 if numbers > 0 else -12) / area["h"])
                device.drag(area, [(0.5, 0.5 + shift * i / 8) for i in range(9)], hold=0.3)
                device.wait("the time picker moved",
                            lambda items, old=value: find(items, name="timePickerValue")["text"] != old, 5)
            else:
                raise StepFailed(f"the time picker did not reach {hour:02}:{minute:02}")

    def office_file_dialogs(self, office):
        csv = self.files / "clienti.csv"
        csv.write_text("Nome;Indirizzo;Città\nBar Centrale;Via Dante 3;Pavia\n", encoding="utf-8")
        pdf = self.files / "contratto.pdf"
        pdf.write_bytes(MINIMAL_PDF)

        def client_import():
            self.open_section(office, SECTION["clients"], "clientImportButton")
            office.click_on(30, name="clientImportButton")
            office.click_on(20, name="chooseFile")
            self.file_dialog(office, pick=csv.name)
            office.wait_for(30, name="columnTitle:0")
            office.click_on(name="importClose")
            office.wait_gone(20, popup="clientImportWizard")

        def client_document():
            office.click_on(30, name="clientMenuButton")
            office.click_on(10, name="clientMenu:personalDocuments")
            office.wait_for(20, popup="clientDocumentsDialog")
            office.click_on(name="documentFileButton")
            self.file_dialog(office, pick=pdf.name)
            office.wait_for(20, name="fileButtonText", text=pdf.name)
            office.click_on(name="clientDocumentsClose")
            office.wait_gone(20, popup="clientDocumentsDialog")

        def safety_sheet():
            self.open_section(office, SECTION["safetySheets"], "newSheetButton")
            office.click_on(30, name="newSheetButton")
            office.click_on(20, name="sheetFileButton")
            self.file_dialog(office)
            office.click_on(name="sheetCancel")
            office.wait_gone(20, popup="sheetUploadDialog")

        def article_photo():
            self.open_section(office, SECTION["articles"], "articlesNewArticleButton")
            office.click_on(30, name="articlesNewArticleButton")
            office.click_on(20, name="articlePhotoTile")
            self.file_dialog(office)
            office.wait_for(10, name="articlePhotoTile")
            office.key("Escape")
            office.wait_gone(20, name="articlePhotoTile")

        def campaign_kml():
            self.open_section(office, SECTION["campaigns"], "campaignNewButton:adulticide")
            office.click_on(30, name="campaignNewButton:adulticide")
            office.click_on(20, name="campaignKmlButton")
            self.file_dialog(office)
            office.click_on(20, name="campaignCancel")
            office.wait_gone(20, popup="campaignCreateDialog")

        self.step("office: client import picks a file", client_import, 90)
        self.step("office: a client document picks a file", client_document, 90)
        self.step("office: safety sheet dialog cancelled", safety_sheet, 90)
        self.step("office: article photo dialog cancelled", article_photo, 90)
        self.step("office: campaign KML dialog cancelled", campaign_kml, 90)

    def technician_signs_in(self, technician):
        self.step("technician: splash and login page", lambda: self.skip_splash(technician), 90)
        self.step("technician: signs in", lambda: (
            self.sign_in(technician, self.stand_in.accounts["TECHNICIAN_1"]),
            technician.wait_for(90, name="technicianHome")), 120)

    def walk_tour(self, device, who, welcome_key, total):
        """The first sign-in starts the role's guided tour: the full road
        presses Next through the shown steps, each step label further on than
        the last (the steps of sections not shown are skipped), until the
        tour ends; the short road goes one step on and skips it."""
        def label(step):
            return self.texts["tourStepOf"].replace("{step}", str(step)).replace("{total}", str(total))

        def walk():
            device.wait_for(60, name="tourPanelTitle", text=self.texts[welcome_key])
            device.wait_for(10, name="tourStepLabel", text=label(1))
            if self.road == "short":
                device.click_on(name="tourNext")
                device.wait_for(20, name="tourStepLabel", text=label(2))
                device.click_on(name="tourSkip")
            else:
                shown = 1
                for _ in range(total):
                    device.click_on(name="tourNext")

                    def further(items):
                        if not find(items, name="tourPanel"):
                            return "gone"
                        return next((step for step in range(shown + 1, total + 1)
                                     if find(items, name="tourStepLabel", text=label(step))), None)

                    reached = device.wait(f"{who}: the tour past step {shown}", further, 20)
                    if reached == "gone":
                        break
                    shown = reached
                    if shown == 2:
                        device.screenshot(f"{who}-tour-step")
                else:
                    raise StepFailed(f"{who}: the tour did not end after {total} presses of Next")
            device.wait_gone(20, name="tourPanel")

        self.step(f"{who}: walks the guided tour", walk, 120)

    def technician_walks_the_tour(self, technician):
        """The technician's tour over the home: its "today" step lights the
        first card of today's list, then each section the home shows."""
        self.walk_tour(technician, "technician", "tourTechnicianBenvenutoTitle", 10)
        # The tour leaves the home on the section of its last step.
        self.step("technician: back on today's list", lambda: (
            technician.click_on(name="bottomEntry0"),
            technician.wait_for(60, name="interventionCard0")), 70)

    def client_walks_the_tour(self, client):
        """The client's tour over the portal, once its client row is there:
        each tab it shows."""
        self.walk_tour(client, "client", "tourClientBenvenutoTitle", 10)

    def technician_opens_and_goes_back(self, technician):
        def open_and_back():
            technician.click_on(60, name="interventionCard0")
            technician.wait_for(30, name="interventionAppBar")
            technician.click_on(20, name="appBarBack")
            technician.wait_for(30, name="interventionCard0")
            technician.click_on(20, name="interventionCard0")
            technician.wait_for(30, name="interventionAppBar")
            technician.key("Escape")
            technician.wait_for(30, name="interventionCard0")

        self.step("technician: opens the intervention and goes back", open_and_back, 120)

    def scroll_settings(self, device, predicate, budget=45):
        """Scrolls the settings page down with the wheel, several notches at
        a time (the page is long and each look at the screen takes a while),
        until predicate(items) gives a true value."""
        deadline = time.monotonic() + budget
        while True:
            items = device.items()
            if found := predicate(items):
                return found
            if time.monotonic() > deadline:
                device.screenshot("settings_scrolled")
                raise StepFailed(f"{device.name}: the settings page scrolled to its end without it")
            device.wheel(find(items, name="settingsPage"), down=True, steps=8)
            time.sleep(0.3)

    def technician_opens_settings(self, technician):
        """The settings section, the last of the bar (in "more" when the bar
        folds), with its own password card once the row is there; back to
        today's list."""
        def open_and_back():
            self.open_section(technician, TECHNICIAN_SETTINGS, "technicianSettings")
            technician.wait_for(10, name="tourReplay")
            technician.wait_for(60, name="card_password")
            self.scroll_settings(technician, lambda items: find(items, name="supportEmailButton"))
            self.open_section(technician, 0, "interventionCard0")

        self.step("technician: opens the settings and goes back", open_and_back, 90)

    def sign_pad(self, device, pad):
        """Draws a signature on the pad by a drag and confirms it."""
        def pad_shown(items):
            container = find(items, name=pad)
            surface = find_within(items, container, name="signatureSurface")
            button = find_within(items, container, name="signatureConfirmButton")
            return (surface, button) if surface and button and surface["h"] >= 100 and button["h"] >= 30 else None

        surface, _ = device.scroll_until("interventionList", pad, pad_shown)
        device.drag(surface, [(0.15, 0.6), (0.3, 0.3), (0.45, 0.7), (0.6, 0.3), (0.75, 0.65), (0.85, 0.4)])
        confirm = device.wait(pad + ": the confirm button enabled",
                              lambda items: find_within(items, find(items, name=pad),
                                                        name="signatureConfirmButton", enabled=True), 20)
        device.click(confirm)
        device.wait(pad + " signed", lambda items: find_within(items, find(items, name=pad),
                                                              name="signatureCheck"), 20)

    def technician_completes(self, technician):
        def complete():
            technician.click_on(30, name="interventionCard0")
            technician.wait_for(30, name="interventionAppBar")
            self.sign_pad(technician, "technicianSignature")
            self.sign_pad(technician, "clientSignature")
            button = technician.scroll_to("interventionList", name="completeButton", enabled=True)
            technician.click(button)
            technician.scroll_to("interventionList", name="completedBanner")

        self.step("technician: completes the intervention with both signatures", complete, 120)

    def office_approves_and_opens_the_report(self, office):
        def approve():
            self.open_section(office, SECTION["approvals"], "approvalsList", "approvalsEmpty")
            # The office's sync brings the completed intervention (every
            # minute, and at once on the section's pull).
            card = office.wait_for(150, name_prefix="approvalCard:")
            approve_button = office.wait("the card's approve button",
                                         lambda items: find_within(items, find(items, name=card["name"]) or {},
                                                                   name="approvalApprove", enabled=True), 20)
            office.click(approve_button)
            office.wait_gone(60, name=card["name"])

        def open_report():
            self.open_section(office, SECTION["reports"], "reportsList")
            group = office.click_on(150, name_prefix="reportGroup:")
            view = office.wait("a report's view button",
                               lambda items: find(items, name="reportView", enabled=True), 30)
            office.click(view)
            office.wait_for(120, name="reportPreviewPages")
            office.click_on(name="reportPreviewBack")
            office.wait_gone(30, name="reportPreviewScreen")
            office.wait_for(30, name=group["name"])

        self.step("office: approves the completed intervention", approve, 240)
        self.step("office: opens the report", open_report, 240)

    def client_signs_in(self, client):
        self.step("client: splash and login page", lambda: self.skip_splash(client), 90)
        self.step("client: signs in", lambda: (
            self.sign_in(client, self.stand_in.accounts["CLIENT"]),
            client.wait_for(90, name="clientPortal")), 120)

    def client_opens_the_report(self, client):
        def open_report():
            # The second tab: the interventions' history.
            client.click_on(30, name="clientTab1")
            client.wait_for(30, name="historyList")
            button = client.scroll_to("historyList", 120, name="reportButton", enabled=True)
            client.click(button)
            client.wait_for(120, name="reportPreviewPages")
            client.click_on(name="reportPreviewBack")
            client.wait_gone(30, name="reportPreviewScreen")

        self.step("client: opens the report", open_report, 300)

    def client_opens_settings(self, client):
        """The portal's last tab: the client's settings, with its password
        card and without a support card."""
        def open_tab():
            client.click_on(30, name=f"clientTab{CLIENT_SETTINGS_TAB}")
            client.wait_for(30, name="clientSettings")
            client.wait_for(10, name="tourReplay")
            client.wait_for(60, name="card_password")

            def bottom(items):
                if find(items, name="card_support"):
                    raise StepFailed("the client's settings show a support card")
                return find(items, name="releasesNone") or find(items, name="card_releases")

            self.scroll_settings(client, bottom)

        self.step("client: opens the settings tab", open_tab, 90)

    def visitor_signs_up(self, visitor):
        """A new company from the login page's link to its office."""
        self.step("visitor: splash and login page", lambda: self.skip_splash(visitor), 90)
        country = {"it": "IT", "de": "DE"}[self.settings["catalogue"]]
        email = f"nuova.ditta.{self.road}@example.com"

        def form():
            visitor.click_on(name="signupLink")
            visitor.wait_for(30, name="formTitle", text=self.texts["signupFormTitle"])
            # The country of the device's language, named in it.
            visitor.wait_for(10, name="countryText", text={"IT": "Italia", "DE": "Germany"}[country])
            for field, text in (("companyNameField", f"Disinfestazioni Nuove {self.road}"),
                                # A valid Italian number (its check digit), a German one.
                                ("vatField", {"IT": "12345678903", "DE": "DE123456789"}[country]),
                                ("emailField", email),
                                ("passwordField", "nuova-Password1"),
                                ("confirmationField", "nuova-Password1")):
                visitor.scroll_to("scroller", name=field)
                visitor.click_on(name=field)
                visitor.type(text)
            for box in ("legalAccept", "clausesApproval"):
                visitor.scroll_to("scroller", name=box)
                visitor.click_on(name=box)
            visitor.scroll_to("scroller", name="createButton")
            visitor.click_on(name="createButton")
            visitor.wait_for(60, name="verifyTitle", text=self.texts["signupVerifyTitle"])

        self.step("visitor: the sign-up form sent", form, 120)

        def confirm():
            code = self.mailed_code(email)
            visitor.click_on(name="codeField")
            visitor.type(f"{code[:3]} {code[3:]}")
            visitor.key("Return")
            shown = visitor.wait_for(60, name="companyCodeText")
            if not shown.get("text"):
                raise StepFailed("visitor: the done step shows no company code")
            visitor.screenshot("signup-done")
            visitor.click_on(name="enterButton")
            visitor.wait_for(90, name="officeShell")

        self.step("visitor: the code from the outbox confirmed, the office entered", confirm, 180)

    def mailed_code(self, email, budget=30):
        """The six digits of the newest message to `email` in the stand-in's
        mail outbox."""
        folder = pathlib.Path(self.stand_in.env.get("VANTORO_DEVBACKEND_MAIL_DIR", self.stand_in.state / "mail"))
        deadline = time.monotonic() + budget
        while time.monotonic() < deadline:
            messages = []
            for path in folder.glob("*.json"):
                try:
                    messages.append(json.loads(path.read_text(encoding="utf-8")))
                except ValueError:
                    continue
            mine = sorted((m for m in messages if m.get("to") == email), key=lambda m: m.get("sentAt", ""))
            if mine:
                found = re.search(r"\b(\d{6})\b", mine[-1].get("text", ""))
                if found:
                    return found.group(1)
            time.sleep(0.5)
        raise StepFailed(f"no code mailed to {email} in {folder}")

    def office_sees_the_deletion_banner(self, office):
        """The operator schedules the company's deletion in the cloud; the
        office's periodic sync brings the row, and the banner stands above
        its page with the date in the road's format."""
        code = self.stand_in.accounts["COMPANY_CODE"]
        self.stand_in.as_operator("PATCH", f"/rest/v1/company_licenses?company_code=eq.{code}",
                                  {"deletion_scheduled_for": "2027-03-15T09:00:00"})
        date = DELETION_DATE[self.settings["catalogue"]]
        expected = self.texts["deletionBanner"].replace("{deletionDate}", date)

        def banner():
            # The banner's text and the page's place below it are looked at in
            # one snapshot: the page moves down one layout pass after the
            # banner shows.
            def placed(items):
                shown = find(items, name="deletionBannerText")
                if not shown or shown.get("text") != expected:
                    return None
                page = find(items, name="officeShell")
                return shown if page and page["y"] >= shown["y"] + shown["h"] else None

            office.wait("the deletion banner with the date, the office's page below it", placed, 150)
            office.screenshot("deletion-banner")

        self.step("office: the read-only banner with the scheduled date", banner, 180)

    def operator_console(self, operator):
        """The operator signs in on a device of its own (no company code):
        the console opens on the companies registry and the operator's tour
        starts, walked as the other roles' tours are (the shell follows each
        step's section). Then a company registered through the create dialog
        shows its tile."""
        def sign_in():
            self.skip_splash(operator)
            operator.click_on(name="emailField")
            operator.type(self.stand_in.env["VANTORO_OPERATOR_EMAIL"])
            operator.click_on(name="passwordField")
            operator.type(self.stand_in.env["VANTORO_DEVBACKEND_OPERATOR_PASSWORD"])
            operator.click_on(name="signInButton")
            operator.wait_for(60, name="superAdminShell")
            operator.wait_for(30, name="superAdminNewCompany")

        def register():
            operator.click_on(30, name="superAdminNewCompany")
            operator.wait_for(20, name="companyFormContent")
            for field, text in (("companyFormName", "Ditta Prova E2E"), ("companyFormCode", " ditta-e2e "),
                                ("companyFormEmail", "ufficio@ditta-e2e.example"),
                                ("companyFormPassword", "Prova-E2E-1")):
                operator.click_on(name=field)
                operator.type(text)
            operator.click_on(name="companyFormConfirm")
            operator.wait_gone(20, popup="companyFormDialog")
            operator.wait_for(30, name="companyTileName", text="Ditta Prova E2E")
            operator.wait_for(10, name="companyTileCode",
                              text=self.texts["companyTileCode"].replace("{companyCode}", "DITTA-E2E"))
            operator.screenshot("operator-registry")

        self.step("operator: signs in to the console", sign_in, 150)
        self.walk_tour(operator, "operator", "tourSuperadminBenvenutoTitle", 6)
        # The tour may end on the settings: back to the registry.
        self.step("operator: back on the registry",
                  lambda: self.open_section(operator, 0, "superAdminNewCompany"), 60)
        self.step("operator: registers a company", register, 60)

    def operator_opens_and_cancels_the_upload(self):
        """On the operator's device, the settings section: the upload dialog
        opens from the floating button, its file button opens the real file
        dialog, which is cancelled, and Cancel closes the upload dialog with
        nothing uploaded."""
        operator = next(device for device in self.devices if device.name == "operator")

        def upload_dialog():
            self.open_section(operator, 3, "releasesUploadNewButton")
            operator.click_on(30, name="releasesUploadNewButton")
            operator.wait_for(20, popup="releaseUploadDialog", name="releasePlatform")
            operator.click_on(name="releaseChooseFile")
            self.file_dialog(operator)
            operator.wait_for(10, name="releaseFileText", text=self.texts["releasesChooseFile"])
            operator.screenshot("operator-upload-dialog")
            operator.click_on(name="releaseUploadCancel")
            operator.wait_gone(20, popup="releaseUploadDialog")
            operator.wait_for(10, name="releasesUploadNewButton")

        self.step("operator: the upload dialog and its file dialog cancelled", upload_dialog, 60)

    def operator_reads_a_problem_report(self):
        """A problem report of the operator's own device waits in the cloud
        with its log file, as a sender leaves it (seeded through the
        stand-in's file function and table); the operator opens the problem
        reports section, finds it among the open ones, reads its log in the
        dialog and closes it."""
        operator = next(device for device in self.devices if device.name == "operator")
        report = "e2e00000-0000-4000-8000-000000000077"
        path = f"SUPERADMIN/bug-reports/{report}.log"
        log = ("=== Segnalazione Vantoro ===\nNota: la mappa non si apre\n"
               "=== Registro tecnico (dal più vecchio al più recente) ===\n"
               "2026-03-02 09:00:00.000 [mappa] tessere non caricate\n").encode("utf-8")

        def seed():
            files = "/functions/v1/vantoro-files"
            ask = self.stand_in.as_operator("POST", files, {
                "action": "upload-url", "bucket": "bug-reports", "path": path, "size": len(log),
                "contentType": "text/plain; charset=utf-8"})
            put = urllib.request.Request(ask["url"], method="PUT", data=log)
            for header, value in (ask.get("headers") or {}).items():
                put.add_header(header, value)
            with urllib.request.urlopen(put, timeout=30) as answer:
                answer.read()
            self.stand_in.as_operator("POST", files, {"action": "commit", "bucket": "bug-reports", "path": path})
            self.stand_in.as_operator("POST", "/rest/v1/bug_reports", {
                "id": report, "company_code": "SUPERADMIN", "role": "superadmin", "reporter": "Sviluppatore",
                "app_version": "1.1.4 (8)", "platform": "e2e", "note": "La mappa non si apre",
                "log_path": path, "log_bytes": len(log)})

        def read_log():
            self.open_section(operator, 1, f"bugReportTile:{report}")
            operator.click_on(30, name="bugReportViewLog")
            operator.wait_for(30, name="bugReportLogText", text_contains="[mappa] tessere non caricate")
            # The dialog's opening fade ends before the picture.
            time.sleep(0.5)
            operator.screenshot("operator-problem-report-log")
            operator.click_on(name="bugReportCloseLog")
            operator.wait_gone(20, name="bugReportLogText")

        self.step("operator: a problem report waits with its log", seed, 30)
        self.step("operator: reads a problem report's log", read_log, 60)

    def run(self):
        self.step("stand-in with the sample company", self.stand_in.start, 240)
        try:
            office = self.device("office")
            self.office_signs_in(office)
            self.office_walks_the_tour(office)
            self.office_saves_the_geofence(office)
            if self.road == "full":
                self.office_schedules(office)
                self.office_file_dialogs(office)
            else:
                self.step("office: safety sheet dialog cancelled", lambda: (
                    self.open_section(office, SECTION["safetySheets"], "newSheetButton"),
                    office.click_on(30, name="newSheetButton"),
                    office.click_on(20, name="sheetFileButton"),
                    self.file_dialog(office),
                    office.click_on(name="sheetCancel")), 90)
            technician = self.device("technician")
            self.technician_signs_in(technician)
            self.technician_walks_the_tour(technician)
            self.technician_opens_and_goes_back(technician)
            self.technician_opens_settings(technician)
            if self.road == "full":
                self.technician_completes(technician)
                self.office_approves_and_opens_the_report(office)
                client = self.device("client")
                self.client_signs_in(client)
                self.client_walks_the_tour(client)
                self.client_opens_the_report(client)
                self.client_opens_settings(client)
            visitor = self.device("visitor")
            self.visitor_signs_up(visitor)
            self.operator_console(self.device("operator"))
            self.operator_reads_a_problem_report()
            self.operator_opens_and_cancels_the_upload()
            self.office_sees_the_deletion_banner(office)
            for device in self.devices:
                device.check_health()
                device.stop_program()
        except Exception:
            for device in self.devices:
                device.screenshot("failure")
            raise
        finally:
            for device in self.devices:
                device.stop()
            self.stand_in.stop()


# Qt's own button texts (qt6-translations-l10n), which the file dialog shows.
QT_TEXTS = {
    "it": {"Cancel": "Annulla", "Open": "Apri"},
    "de": {"Cancel": "Abbrechen", "Open": "Öffnen"},
}

# The scheduled deletion date as the banner shows it in each road's language.
DELETION_DATE = {"it": "15/03/2027", "de": "15.03.2027"}

MINIMAL_PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
               b"2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
               b"3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
               b"trailer<</Root 1 0 R>>\n%%EOF\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("source_dir")
    parser.add_argument("build_dir")
    parser.add_argument("--road", action="append", choices=sorted(ROADS))
    args = parser.parse_args()
    args.program = str(pathlib.Path(args.program).resolve())
    args.source_dir = str(pathlib.Path(args.source_dir).resolve())
    args.build_dir = str(pathlib.Path(args.build_dir).resolve())
    failed = []
    for road in args.road or ["full", "short"]:
        run = Run(args, road)
        try:
            run.run()
        except Exception as error:  # noqa: BLE001 - every failure is reported and the next road runs
            traceback.print_exc()
            failed.append(f"{road}: {error}")
            print(f"[{road}] FAILED; screenshots and logs in {run.dir}", file=sys.stderr)
    if failed:
        print("FAILED:\n  " + "\n  ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
