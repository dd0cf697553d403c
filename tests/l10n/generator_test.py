#!/usr/bin/env python3
"""The catalogue generator refuses broken data: each case edits a copy of the real
catalogue in one way and expects the check to fail with a message naming the fault;
the untouched copy passes. Texts equal to English pass only when listed with a
reason, and untranslated keys fail only when a complete catalogue is required.

Usage: generator_test.py <generate_localizations.py> <catalogue data folder>
"""
import contextlib
import importlib.util
import io
import json
import os
import shutil
import sys
import tempfile
import unittest

GENERATOR, DATA = sys.argv[1], sys.argv[2]
module_info = importlib.util.spec_from_file_location('generate_localizations', GENERATOR)
gen = importlib.util.module_from_spec(module_info)
module_info.loader.exec_module(gen)


def edit(name, change):
    def apply(folder):
        path = os.path.join(folder, name)
        with open(path, encoding='utf-8') as f:
            data = json.load(f)
        change(data)
        with open(path, 'w', encoding='utf-8') as f:
            json.dump(data, f, ensure_ascii=False)
    return apply


def set_text(lang, key, value):
    return edit('app_%s.json' % lang, lambda d: d.__setitem__(key, value))


def drop_text(lang, key):
    return edit('app_%s.json' % lang, lambda d: d.pop(key))


def untranslate(lang, key):
    """Leaves the key on the English text, whether or not the language has translated it yet."""
    return edit('app_%s.json' % lang, lambda d: d.pop(key, None))


def list_same_as_english(lang, key, reason):
    def apply(folder):
        path = os.path.join(folder, 'same_as_english_%s.json' % lang)
        listed = {}
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                listed = json.load(f)
        listed[key] = reason
        with open(path, 'w', encoding='utf-8') as f:
            json.dump(listed, f, ensure_ascii=False)
    return apply


def both(*changes):
    def apply(folder):
        for change in changes:
            change(folder)
    return apply


def run(folder, *extra, require_complete_env=None):
    """Runs the generator on a folder: a check only unless other options are given.

    The environment switch for a complete catalogue is unset unless given, whatever
    the environment of the test run holds."""
    err, out = io.StringIO(), io.StringIO()
    argv, env = sys.argv, os.environ.pop(gen.REQUIRE_COMPLETE_ENV, None)
    if require_complete_env is not None:
        os.environ[gen.REQUIRE_COMPLETE_ENV] = require_complete_env
    sys.argv = ['generate_localizations.py', '--data', folder] + (list(extra) or ['--check'])
    try:
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(out):
            status = gen.main()
    finally:
        sys.argv = argv
        os.environ.pop(gen.REQUIRE_COMPLETE_ENV, None)
        if env is not None:
            os.environ[gen.REQUIRE_COMPLETE_ENV] = env
    return status, out.getvalue() + err.getvalue()


CASES = [
    # (what is wrong, edit, words the error must contain)
    ('Italian text missing', drop_text('it', 'commonSave'), 'app_it.json: no text for "commonSave"'),
    ('English text missing', drop_text('en', 'importConfirm'), 'app_en.json: no text for "importConfirm"'),
    ('key not in the key list', set_text('fr', 'commonSavee', 'Enregistrer'), '"commonSavee" is not a key'),
    ('unknown placeholder', set_text('de', 'clientsNoMatch', 'Kein Kunde passt zu „{search}“'),
     'placeholder {search} is not an argument'),
    ('argument left out', set_text('nl', 'approvalsActivitiesDone', 'Activiteiten voltooid: {done}'),
     "placeholders ['{total}'] missing"),
    ('arguments swapped', set_text('es', 'clientCampaignsTreatedCount',
                                   'No tratados: {untreatedCount} · Tratados: {treatedCount}'),
     'must keep the argument order'),
    ('stray brace', set_text('it', 'commonSave', 'Salva {'), 'malformed placeholder'),
    ('Polish plural without many', edit('app_pl.json', lambda d: d['reportsCount'].pop('many')),
     "missing ['many']"),
    ('Romanian plural without few', edit('app_ro.json', lambda d: d['gpsPointsRecorded'].pop('few')),
     "missing ['few']"),
    ('few form in German', edit('app_de.json', lambda d: d['gpsPointsRecorded'].__setitem__('few', '{count} Punkte')),
     "not used ['few']"),
    ('plural key given one text', set_text('pt', 'officeAttendanceShiftCount', '{count} turnos'),
     'needs an object of forms'),
    ('other form without the count', edit('app_it.json', lambda d: d['reportsCount'].__setitem__('other', 'report')),
     "placeholders ['{count}'] missing"),
    ('fixed text changed', set_text('de', 'sectionToday', 'Heut'), 'must be exactly "Heute"'),
    ('fixed text dropped', drop_text('ro', 'commonMore'), 'must be exactly "Mai mult"'),
    ('text for a key that takes another key\'s text', set_text('en', 'commonPassword', 'Password'),
     'takes the text of "loginPassword"'),
    ('language quote marks missing', set_text('pl', 'articlesDropHere', 'Przeciągnij tu produkt do "{categoryName}"'),
     'must contain "„{categoryName}”"'),
    ('quoted label differs', set_text('it', 'importNeedNameColumn', 'Associa una colonna a "Nome".'),
     'must quote the text of "importField_name"'),
    ('capitals required', set_text('fr', 'attendanceClockIn', 'Pointer'), 'must be written in capitals'),
    ('capital where a sentence continues', set_text('es', 'passwordOffline', 'Hace falta una conexión.'),
     'must start with a small letter'),
    ('line break lost', set_text('it', 'campaignStopAndSave', 'Interrompi e salva'), 'must contain "\\n"'),
    ('build value missing', set_text('en', 'legalOpenFailed', "The document couldn't be opened."),
     "build values [], the key declares ['legalSiteHost']"),
    ('integer argument of an unknown type',
     edit('keys.json', lambda d: d['tourStepOf']['args'][0].__setitem__('type', 'double')),
     'needs a name and the type'),
    ('English text copied', set_text('de', 'commonCancel', 'Cancel'),
     'app_de.json "commonCancel": reads exactly like the English text'),
    ('plural form copied from English', set_text('nl', 'reportsCount', {'one': '1 rapport', 'other': '{count} reports'}),
     'app_nl.json "reportsCount" form other: reads exactly like the English text'),
    ('Polish few form copied from the English other form',
     both(edit('fixed_texts.json', lambda d: d['pl'].pop('reportsCount')),
          set_text('pl', 'reportsCount', {'one': '1 raport', 'few': '{count} reports', 'many': '{count} raportów',
                                          'other': '{count} raportu'})),
     'app_pl.json "reportsCount" form few: reads exactly like'),
    ('listed as the same as English but translated',
     both(set_text('fr', 'commonCancel', 'Annuler'), list_same_as_english('fr', 'commonCancel', 'same word')),
     'same_as_english_fr.json: "commonCancel" is listed but its text differs'),
    ('listed as the same as English but untranslated',
     both(untranslate('es', 'commonCancel'), list_same_as_english('es', 'commonCancel', 'same word')),
     'same_as_english_es.json: "commonCancel" is listed but app_es.json has no text'),
    ('listed without a reason', both(set_text('ro', 'commonCancel', 'Cancel'), list_same_as_english('ro', 'commonCancel', ' ')),
     'same_as_english_ro.json: "commonCancel" needs a reason'),
    ('listed key unknown', list_same_as_english('pt', 'commonCancell', 'typo'), '"commonCancell" is not a key'),
    ('listed key shows another key\'s text', list_same_as_english('pl', 'commonPassword', 'same word'),
     'same_as_english_pl.json: "commonPassword" takes the text of "loginPassword"'),
]


class GeneratorRefusals(unittest.TestCase):
    def copy_of_catalogue(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        for name in os.listdir(DATA):
            if name.endswith('.json'):
                shutil.copy(os.path.join(DATA, name), folder)
        return folder

    def test_real_catalogue_passes(self):
        status, output = run(self.copy_of_catalogue())
        self.assertEqual(status, 0, output)
        self.assertNotIn('catalogue warning: it:', output)

    def test_untranslated_keys_fail_only_when_a_complete_catalogue_is_required(self):
        folder = self.copy_of_catalogue()
        untranslate('de', 'commonCancel')(folder)
        status, output = run(folder)
        self.assertEqual(status, 0, output)
        self.assertIn('catalogue warning: de:', output)
        for extra, env in ((['--check', '--require-complete'], None), ([], 'ON')):
            with self.subTest(extra=extra, env=env):
                status, output = run(folder, *extra, require_complete_env=env)
                self.assertEqual(status, 1, output)
                self.assertIn('catalogue error: de:', output)

    def test_listed_equalities_pass_and_are_shown(self):
        folder = self.copy_of_catalogue()
        both(set_text('de', 'loginEmail', 'Email'), list_same_as_english('de', 'loginEmail', 'usual in German'))(folder)
        # The file is optional: a language whose texts never equal English needs none.
        nl_list = os.path.join(folder, 'same_as_english_nl.json')
        with open(nl_list, encoding='utf-8') as f:
            for key in json.load(f):
                untranslate('nl', key)(folder)
        os.remove(nl_list)
        status, output = run(folder)
        self.assertEqual(status, 0, output)
        self.assertIn('de "loginEmail" = "Email"  (usual in German)', output)
        self.assertIn('de fixed: ', output)  # fixed texts equal to English are shown, not listed

    def test_each_fault_is_refused(self):
        for what, change, message in CASES:
            with self.subTest(what):
                folder = self.copy_of_catalogue()
                change(folder)
                status, output = run(folder)
                self.assertEqual(status, 1, output)
                self.assertIn(message, output)

    def test_nothing_is_written_when_refused(self):
        folder = self.copy_of_catalogue()
        set_text('it', 'commonSave', 'Salva {nome}')(folder)
        out = os.path.join(folder, 'out')
        status, _ = run(folder, '--out', out)
        self.assertEqual(status, 1)
        self.assertFalse(os.path.exists(out))


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
