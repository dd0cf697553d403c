#!/usr/bin/env python3
"""Checks the message catalogue data of this folder and turns it into C++.

Input (see README.md): keys.json, app_<lang>.json for the nine languages,
fixed_texts.json, fixed_fragments.json and, optionally, same_as_english_<lang>.json
for the translated languages.

  generate_localizations.py --data DIR --out DIR   check, then write the C++ sources
  generate_localizations.py --data DIR --check     check only (run by ctest); also lists
                                                   the texts accepted as equal to English

Any error stops with exit status 1 and nothing is written, so a broken catalogue
fails the build. Keys that a language does not translate yet take the English text;
their number per language is reported as a warning, or as an error with
--require-complete (or the environment variable VANTORO_L10N_REQUIRE_COMPLETE=ON).
"""
import argparse
import json
import os
import re
import sys

LANGUAGES = ['de', 'en', 'es', 'fr', 'it', 'nl', 'pl', 'pt', 'ro']  # order of supportedLocales
BASE_LANGUAGES = ['it', 'en']  # every key needs its own text in these
FALLBACK_LANGUAGE = 'en'
# Translated languages: a text of theirs that reads exactly like the English one is
# refused unless same_as_english_<lang>.json names the key with a reason, so a copied
# English text cannot pass for a translation.
CHECKED_AGAINST_ENGLISH = ['de', 'es', 'fr', 'nl', 'pl', 'pt', 'ro']
REQUIRE_COMPLETE_ENV = 'VANTORO_L10N_REQUIRE_COMPLETE'
CLASS_SUFFIX = {l: l.capitalize() for l in LANGUAGES}
# Plural forms each language's catalogue holds: one and other everywhere, few in
# Polish and Romanian, many in Polish.
PLURAL_FORMS = {l: ['one', 'other'] for l in LANGUAGES}
PLURAL_FORMS['pl'] = ['one', 'few', 'many', 'other']
PLURAL_FORMS['ro'] = ['one', 'few', 'other']
ARG_TYPES = {'String': 'const QString &', 'int': 'qint64 '}
# Values of the build written into some texts: placeholder name -> C++ call.
SETTINGS = {
    'legalSiteHost': 'CatalogueSettings::legalSiteHost()',
    'holidayServiceHost': 'CatalogueSettings::holidayServiceHost()',
}
KEY_FIELDS = {'args', 'plural', 'settings', 'sameAs', 'sameAsExcept', 'mustContain', 'containsTextOf',
              'upperCase', 'startsLowerCase', 'description'}
IDENTIFIER = re.compile(r'^[a-z][A-Za-z0-9_]*$')
CXX_KEYWORDS = set('''alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t
char16_t char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
co_return co_yield decltype default delete do double dynamic_cast else enum explicit export extern false
float for friend goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or
or_eq private protected public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true try typedef typeid typename
union unsigned using virtual void volatile wchar_t while xor xor_eq emit signals slots foreach forever'''.split())
# Members of QObject and of the catalogue itself that a key must not hide.
RESERVED_MEMBERS = {'localeName', 'objectName', 'parent', 'children', 'deleteLater', 'destroyed',
                    'objectNameChanged', 'metaObject', 'tr', 'event', 'eventFilter', 'timerEvent',
                    'supportedLocales', 'property', 'setProperty', 'connect', 'disconnect'}


class CatalogueError(Exception):
    pass


def same_as_english_file(lang):
    return 'same_as_english_%s.json' % lang


# ---------------------------------------------------------------------------
# Reading

def load_json(path):
    try:
        with open(path, encoding='utf-8') as f:
            return json.load(f, object_pairs_hook=_no_duplicates)
    except (OSError, ValueError) as e:
        raise CatalogueError('%s: %s' % (os.path.basename(path), e))


def _no_duplicates(pairs):
    seen = {}
    for k, v in pairs:
        if k in seen:
            raise ValueError('duplicate entry "%s"' % k)
        seen[k] = v
    return seen


def parse_template(text):
    """Splits a text into ('lit', s), ('arg', name) and ('setting', name) segments.

    "{name}" is an argument, "{@name}" a build value, "{{" and "}}" literal braces."""
    segments, lit, i = [], [], 0
    while i < len(text):
        c = text[i]
        if c in '{}' and text[i:i + 2] in ('{{', '}}'):
            lit.append(c)
            i += 2
            continue
        if c == '}':
            raise CatalogueError('stray "}" (write "}}" for a literal brace)')
        if c == '{':
            m = re.match(r'\{(@?)([A-Za-z][A-Za-z0-9_]*)\}', text[i:])
            if not m:
                raise CatalogueError('malformed placeholder at "%s" (write "{{" for a literal brace)' % text[i:i + 12])
            if lit:
                segments.append(('lit', ''.join(lit)))
                lit = []
            segments.append(('setting' if m.group(1) else 'arg', m.group(2)))
            i += m.end()
            continue
        lit.append(c)
        i += 1
    if lit:
        segments.append(('lit', ''.join(lit)))
    return segments


class Catalogue:
    def __init__(self, data_dir):
        self.errors = []
        self.keys = load_json(os.path.join(data_dir, 'keys.json'))
        self.texts = {l: load_json(os.path.join(data_dir, 'app_%s.json' % l)) for l in LANGUAGES}
        self.fixed = load_json(os.path.join(data_dir, 'fixed_texts.json'))
        self.fragments = load_json(os.path.join(data_dir, 'fixed_fragments.json'))
        self.same_as_english = {}
        for lang in CHECKED_AGAINST_ENGLISH:
            path = os.path.join(data_dir, same_as_english_file(lang))
            self.same_as_english[lang] = load_json(path) if os.path.exists(path) else {}
        # Per language, the accepted equalities with English: [(key, reason or None if fixed)].
        self.equalities = {lang: [] for lang in CHECKED_AGAINST_ENGLISH}

    def error(self, msg):
        self.errors.append(msg)

    def args(self, key):
        return self.keys[key].get('args', [])

    def owner(self, key, lang):
        """The key whose text `key` shows in `lang` (itself unless it is defined as another key's text)."""
        seen = set()
        while 'sameAs' in self.keys[key] and lang not in self.keys[key].get('sameAsExcept', []):
            seen.add(key)
            key = self.keys[key]['sameAs']
            if key in seen:
                raise CatalogueError('sameAs cycle at "%s"' % key)
        return key

    def own_text(self, key, lang):
        """The language's own text of the key, or None while it still takes the English one."""
        return self.texts[lang].get(self.owner(key, lang))

    def text(self, key, lang):
        own = self.own_text(key, lang)
        return own if own is not None else self.texts[FALLBACK_LANGUAGE][self.owner(key, FALLBACK_LANGUAGE)]

    # -- checks -------------------------------------------------------------

    def check(self):
        self.check_keys()
        if self.errors:
            return
        for lang in LANGUAGES:
            self.check_language(lang)
        self.check_fixed()
        for lang in CHECKED_AGAINST_ENGLISH:
            self.check_same_as_english(lang)

    def check_keys(self):
        for key, entry in self.keys.items():
            where = 'keys.json "%s"' % key
            if not IDENTIFIER.match(key) or key in CXX_KEYWORDS or key in RESERVED_MEMBERS:
                self.error('%s: not usable as a member name' % where)
            if not isinstance(entry, dict) or set(entry) - KEY_FIELDS:
                self.error('%s: unknown fields %s' % (where, sorted(set(entry) - KEY_FIELDS)))
                continue
            names = []
            for a in entry.get('args', []):
                if set(a) != {'name', 'type'} or a['type'] not in ARG_TYPES:
                    self.error('%s: argument %s needs a name and the type "String" or "int"' % (where, a))
                    continue
                if not IDENTIFIER.match(a['name']) or a['name'] in CXX_KEYWORDS:
                    self.error('%s: argument name "%s" not usable' % (where, a['name']))
                names.append(a['name'])
            if len(set(names)) != len(names):
                self.error('%s: argument names repeat' % where)
            plural = entry.get('plural')
            if plural is not None:
                if not any(a['name'] == plural and a['type'] == 'int' for a in entry.get('args', [])):
                    self.error('%s: plural argument "%s" is not an int argument' % (where, plural))
            for s in entry.get('settings', []):
                if s not in SETTINGS:
                    self.error('%s: unknown build value "%s"' % (where, s))
            target = entry.get('sameAs')
            if target is not None:
                if target not in self.keys:
                    self.error('%s: sameAs names an unknown key' % where)
                elif self.keys[target].get('args') != entry.get('args') or 'plural' in entry:
                    self.error('%s: sameAs needs the same arguments as "%s"' % (where, target))
            for ref in entry.get('containsTextOf', []):
                if ref not in self.keys or self.keys[ref].get('args') or 'plural' in self.keys[ref]:
                    self.error('%s: containsTextOf needs a key without arguments, not "%s"' % (where, ref))
        if not self.errors:
            for key in self.keys:
                try:
                    self.owner(key, 'it')
                except CatalogueError as e:
                    self.error(str(e))

    def check_language(self, lang):
        texts = self.texts[lang]
        fname = 'app_%s.json' % lang
        for key in texts:
            if key not in self.keys:
                self.error('%s: "%s" is not a key of keys.json' % (fname, key))
            elif self.owner(key, lang) != key:
                self.error('%s: "%s" takes the text of "%s"; it has no text of its own'
                           % (fname, key, self.owner(key, lang)))
        for key, entry in self.keys.items():
            if self.owner(key, lang) != key:
                continue
            value = texts.get(key)
            if value is None:
                if lang in BASE_LANGUAGES:
                    self.error('%s: no text for "%s"' % (fname, key))
                continue
            self.check_text(lang, key, entry, value)

    def forms_of(self, lang, key, value):
        """The text's forms as {form: text}; a plain text is the single form 'text'."""
        where = 'app_%s.json "%s"' % (lang, key)
        if 'plural' in self.keys[key]:
            if not isinstance(value, dict) or not all(isinstance(v, str) for v in value.values()):
                raise CatalogueError('%s: a plural key needs an object of forms' % where)
            wanted = PLURAL_FORMS[lang]
            missing = [f for f in wanted if f not in value]
            extra = [f for f in value if f not in wanted]
            if missing or extra:
                raise CatalogueError('%s: needs exactly the forms %s (missing %s, not used %s)'
                                     % (where, wanted, missing, extra))
            return value
        if not isinstance(value, str):
            raise CatalogueError('%s: needs a text' % where)
        return {'text': value}

    def check_text(self, lang, key, entry, value):
        where = 'app_%s.json "%s"' % (lang, key)
        try:
            forms = self.forms_of(lang, key, value)
        except CatalogueError as e:
            self.error(str(e))
            return
        names = [a['name'] for a in entry.get('args', [])]
        plural = entry.get('plural')
        for form, text in forms.items():
            label = where if form == 'text' else '%s form %s' % (where, form)
            try:
                segments = parse_template(text)
            except CatalogueError as e:
                self.error('%s: %s' % (label, e))
                continue
            used = [n for kind, n in segments if kind == 'arg']
            for n in used:
                if n not in names:
                    self.error('%s: placeholder {%s} is not an argument of the key %s' % (label, n, names))
            settings = {n for kind, n in segments if kind == 'setting'}
            if settings != set(entry.get('settings', [])):
                self.error('%s: build values %s, the key declares %s'
                           % (label, sorted(settings), sorted(entry.get('settings', []))))
            # Every argument shows, in call order; an empty text shows nothing on purpose,
            # and the one form may spell the count out.
            expected = [n for n in names if not (form == 'one' and n == plural)]
            if text == '' and form == 'text':
                expected = []
            first = []
            for n in used:
                if n not in first:
                    first.append(n)
            missing = [n for n in expected if n not in first]
            if missing:
                self.error('%s: placeholders %s missing' % (label, ['{%s}' % n for n in missing]))
            order = [n for n in first if n in names]
            if order != [n for n in names if n in order]:
                self.error('%s: placeholders must keep the argument order %s' % (label, names))
            for fragment in entry.get('mustContain', []):
                if fragment not in text:
                    self.error('%s: must contain %s' % (label, json.dumps(fragment, ensure_ascii=False)))
            if entry.get('upperCase'):
                for kind, lit in segments:
                    if kind == 'lit' and lit != lit.upper():
                        self.error('%s: must be written in capitals' % label)
            # A text that continues another sentence starts in lower case, unless a
            # language's text is fixed otherwise (German nouns keep their capital).
            if entry.get('startsLowerCase') and key not in self.fixed.get(lang, {}):
                if text[:1] != text[:1].lower():
                    self.error('%s: must start with a small letter' % label)
            for ref in entry.get('containsTextOf', []):
                ref_text = self.text(ref, lang).replace('{{', '{').replace('}}', '}')
                rendered = ''.join(v if kind == 'lit' else '{%s}' % v for kind, v in segments)
                if ref_text not in rendered:
                    self.error('%s: must quote the text of "%s" (%s)' % (label, ref, ref_text))

    def entries(self, fname, by_language):
        """The (language, key, value) entries of fixed_texts.json or fixed_fragments.json."""
        for lang, by_key in by_language.items():
            if lang not in LANGUAGES:
                self.error('%s: unknown language "%s"' % (fname, lang))
                continue
            for key, value in by_key.items():
                if key not in self.keys:
                    self.error('%s %s: unknown key "%s"' % (fname, lang, key))
                    continue
                yield lang, key, value

    def check_fixed(self):
        for lang, key, want in self.entries('fixed_texts.json', self.fixed):
            have = self.own_text(key, lang)
            if have != want:
                self.error('app_%s.json "%s" must be exactly %s, not %s' % (
                    lang, self.owner(key, lang), json.dumps(want, ensure_ascii=False),
                    json.dumps(have, ensure_ascii=False)))
        for lang, key, required in self.entries('fixed_fragments.json', self.fragments):
            have = self.own_text(key, lang)
            if have is None:
                continue  # checked once the language has its own text
            for text in (have.values() if isinstance(have, dict) else [have]):
                for fragment in required:
                    if fragment not in text:
                        self.error('app_%s.json "%s" must contain %s' % (
                            lang, self.owner(key, lang), json.dumps(fragment, ensure_ascii=False)))

    def fixed_owners(self, lang):
        """The keys whose text in `lang` is fixed, directly or through a key that shows it."""
        return {self.owner(k, lang) for k in self.fixed.get(lang, {}) if k in self.keys}

    def same_as_english_forms(self, key, lang):
        """The forms of the language's own text that read exactly like English.

        A form is compared with the English form of the same name; the Polish and
        Romanian few and many forms, which English lacks, with the English other form."""
        own = self.own_text(key, lang)
        english = self.own_text(key, FALLBACK_LANGUAGE)
        if own is None or english is None:
            return []  # an English text missing is an error of its own
        if isinstance(own, str) or isinstance(english, str):
            return ['text'] if own == english else []
        return [form for form, text in own.items() if text == english.get(form, english.get('other'))]

    def check_same_as_english(self, lang):
        fname = same_as_english_file(lang)
        listed = self.same_as_english[lang]
        if not isinstance(listed, dict):
            self.error('%s: needs an object of key -> reason' % fname)
            return
        for key, reason in listed.items():
            if key not in self.keys:
                self.error('%s: "%s" is not a key of keys.json' % (fname, key))
            elif self.owner(key, lang) != key:
                self.error('%s: "%s" takes the text of "%s"; list that key instead'
                           % (fname, key, self.owner(key, lang)))
            elif not isinstance(reason, str) or not reason.strip():
                self.error('%s: "%s" needs a reason' % (fname, key))
            elif self.own_text(key, lang) is None:
                self.error('%s: "%s" is listed but app_%s.json has no text for it' % (fname, key, lang))
            elif not self.same_as_english_forms(key, lang):
                self.error('%s: "%s" is listed but its text differs from the English one' % (fname, key))
        fixed = self.fixed_owners(lang)
        for key in self.keys:
            if self.owner(key, lang) != key:
                continue
            forms = self.same_as_english_forms(key, lang)
            if not forms:
                continue
            if key in fixed:
                self.equalities[lang].append((key, None))
            elif key in listed:
                self.equalities[lang].append((key, listed[key]))
            else:
                self.error('app_%s.json "%s"%s: reads exactly like the English text; translate it, or list '
                           'the key in %s with the reason it stays the same'
                           % (lang, key, '' if forms == ['text'] else ' form %s' % '/'.join(forms), fname))

    def untranslated(self, lang):
        return [k for k in self.keys if self.owner(k, lang) == k and k not in self.texts[lang]]


# ---------------------------------------------------------------------------
# C++ output

HEADER_NOTE = '// Generated by src/l10n/generate_localizations.py from the catalogue data in src/l10n; do not edit.\n'


def cxx_string(s):
    out = []
    for ch in s:
        o = ord(ch)
        if ch == '\\':
            out.append('\\\\')
        elif ch == '"':
            out.append('\\"')
        elif ch == '\n':
            out.append('\\n')
        elif ch == '\t':
            out.append('\\t')
        elif o < 0x20 or o == 0x7f:
            raise CatalogueError('control character U+%04X in a text' % o)
        elif o < 0x80:
            out.append(ch)
        elif o <= 0xffff:
            out.append('\\u%04x' % o)
        else:
            out.append('\\U%08x' % o)
    return '"' + ''.join(out) + '"'


def cxx_expression(segments, arg_types):
    parts = []
    for kind, v in segments:
        if kind == 'lit':
            parts.append('QStringLiteral(%s)' % cxx_string(v))
        elif kind == 'setting':
            parts.append(SETTINGS[v])
        elif arg_types[v] == 'int':
            parts.append('QString::number(%s)' % v)
        else:
            parts.append(v)
    if not parts:
        return 'QString()'
    if len(parts) == 1:
        return parts[0]
    return 'QString(' + ' % '.join(parts) + ')'


def signature(cat, key, used=None):
    """The member's C++ signature; parameters not in `used` stay unnamed (texts that show nothing)."""
    params = [ARG_TYPES[a['type']] + (a['name'] if used is None or a['name'] in used else '/*%s*/' % a['name'])
              for a in cat.args(key)]
    return '%s(%s) const' % (key, ', '.join(params))


def member_comment(cat, key):
    entry = cat.keys[key]
    if 'plural' in entry:
        return 'plural by {%s}' % entry['plural']
    return ''


def generate(cat, out_dir):
    files = {}
    keys = sorted(cat.keys)

    # Abstract catalogue.
    h = [HEADER_NOTE,
         '// The message catalogue: one member per key, implemented by one class per language.\n',
         '#pragma once\n\n#include <QString>\n#include <QStringList>\n#include <QtGlobal>\n\n#include <memory>\n\n',
         'class AppLocalizations {\npublic:\n',
         '    explicit AppLocalizations(QString localeName) : m_localeName(std::move(localeName)) {}\n',
         '    virtual ~AppLocalizations() = default;\n',
         '    AppLocalizations(const AppLocalizations &) = delete;\n',
         '    AppLocalizations &operator=(const AppLocalizations &) = delete;\n\n',
         '    // The catalogue\'s language code ("de", "en", ...).\n',
         '    const QString &localeName() const { return m_localeName; }\n\n',
         '    // The nine language-only locales, in the order the locale resolution falls back on.\n',
         '    static const QStringList &supportedLocales();\n\n']
    for key in keys:
        note = member_comment(cat, key)
        h.append('    virtual QString %s = 0;%s\n' % (signature(cat, key), ('  // ' + note) if note else ''))
    h.append('\nprivate:\n    QString m_localeName;\n};\n\n')
    h.append('// A new catalogue of one of the nine language codes; nullptr for any other code.\n')
    h.append('std::unique_ptr<AppLocalizations> createAppLocalizations(const QString &languageCode);\n\n')
    h.append('#include "l10n/app_localizations_delegate.h"\n')
    files['app_localizations.h'] = ''.join(h)

    c = [HEADER_NOTE, '#include "l10n/generated/app_localizations.h"\n\n']
    for lang in LANGUAGES:
        c.append('#include "l10n/generated/app_localizations_%s.h"\n' % lang)
    c.append('\nconst QStringList &AppLocalizations::supportedLocales()\n{\n')
    c.append('    static const QStringList locales{%s};\n    return locales;\n}\n\n'
             % ', '.join('QStringLiteral("%s")' % l for l in LANGUAGES))
    c.append('std::unique_ptr<AppLocalizations> createAppLocalizations(const QString &languageCode)\n{\n')
    for lang in LANGUAGES:
        c.append('    if (languageCode == QLatin1String("%s"))\n        return std::make_unique<AppLocalizations%s>();\n'
                 % (lang, CLASS_SUFFIX[lang]))
    c.append('    return nullptr;\n}\n')
    files['app_localizations.cpp'] = ''.join(c)

    # One class per language.
    for lang in LANGUAGES:
        cls = 'AppLocalizations' + CLASS_SUFFIX[lang]
        h = [HEADER_NOTE, '// The catalogue in language "%s".\n' % lang,
             '#pragma once\n\n#include "l10n/generated/app_localizations.h"\n\n',
             'class %s final : public AppLocalizations {\npublic:\n' % cls,
             '    %s() : AppLocalizations(QStringLiteral("%s")) {}\n\n' % (cls, lang)]
        for key in keys:
            h.append('    QString %s override;\n' % signature(cat, key))
        h.append('};\n')
        files['app_localizations_%s.h' % lang] = ''.join(h)

        c = [HEADER_NOTE, '#include "l10n/generated/app_localizations_%s.h"\n\n' % lang,
             '#include "l10n/catalogue_settings.h"\n#include "l10n/plural_selector.h"\n\n#include <QStringBuilder>\n\n']
        if any('plural' in cat.keys[key] for key in keys):
            c.append('namespace {\n\n// The plural rules of this language, loaded from ICU on first use.\n'
                     'const PluralSelector &plurals()\n{\n    static const PluralSelector selector("%s");\n'
                     '    return selector;\n}\n\n} // namespace\n\n' % lang)
        for key in keys:
            entry = cat.keys[key]
            types = {a['name']: a['type'] for a in entry.get('args', [])}
            value = cat.text(key, lang)
            used = {n for form in (value.values() if isinstance(value, dict) else [value])
                    for kind, n in parse_template(form) if kind == 'arg'}
            used |= {entry['plural']} if 'plural' in entry else set()
            c.append('QString %s::%s\n{\n' % (cls, signature(cat, key, used)))
            if 'plural' in entry:
                forms = value
                other = cxx_expression(parse_template(forms['other']), types)
                c.append('    switch (plurals().formFor(%s)) {\n' % entry['plural'])
                enum = {'one': 'One', 'few': 'Few', 'many': 'Many'}
                for form in ('one', 'few', 'many'):
                    if form in forms:
                        c.append('    case PluralForm::%s:\n        return %s;\n'
                                 % (enum[form], cxx_expression(parse_template(forms[form]), types)))
                c.append('    default:\n        return %s;\n    }\n}\n\n' % other)
            else:
                c.append('    return %s;\n}\n\n' % cxx_expression(parse_template(value), types))
        files['app_localizations_%s.cpp' % lang] = ''.join(c)

    # The object through which QML reads the current catalogue.
    h = [HEADER_NOTE,
         '// The current catalogue as QML sees it: one constant property per text without\n',
         '// arguments, one invokable per text with arguments.\n',
         '#pragma once\n\n#include "l10n/generated/app_localizations.h"\n\n#include <QObject>\n\n#include <memory>\n\n',
         'class LocalizedTexts : public QObject {\n    Q_OBJECT\n']
    for key in keys:
        if not cat.args(key):
            h.append('    Q_PROPERTY(QString %s READ %s CONSTANT)\n' % (key, key))
    h.append('\npublic:\n    LocalizedTexts(std::unique_ptr<AppLocalizations> catalogue, QObject *parent = nullptr);\n\n')
    h.append('    const AppLocalizations &catalogue() const { return *m_catalogue; }\n\n')
    for key in keys:
        names = ', '.join(a['name'] for a in cat.args(key))
        prefix = 'Q_INVOKABLE ' if cat.args(key) else ''
        h.append('    %sQString %s { return m_catalogue->%s(%s); }\n' % (prefix, signature(cat, key), key, names))
    h.append('\nprivate:\n    std::unique_ptr<AppLocalizations> m_catalogue;\n};\n')
    files['localized_texts.h'] = ''.join(h)
    files['localized_texts.cpp'] = (HEADER_NOTE + '#include "l10n/generated/localized_texts.h"\n\n'
                                    'LocalizedTexts::LocalizedTexts(std::unique_ptr<AppLocalizations> catalogue, '
                                    'QObject *parent)\n    : QObject(parent), m_catalogue(std::move(catalogue))\n{\n'
                                    '    Q_ASSERT(m_catalogue);\n}\n')

    os.makedirs(out_dir, exist_ok=True)
    for name, content in files.items():
        path = os.path.join(out_dir, name)
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old != content:  # unchanged files keep their time stamp, so nothing recompiles
            with open(path, 'w', encoding='utf-8') as f:
                f.write(content)


def print_equalities(cat):
    """Lists, per language, the texts accepted as equal to English, for a reviewer to confirm."""
    for lang in CHECKED_AGAINST_ENGLISH:
        listed = [(k, r) for k, r in cat.equalities[lang] if r is not None]
        fixed = [k for k, r in cat.equalities[lang] if r is None]
        print('catalogue: %s: texts the same as English: %d listed in %s, %d fixed texts'
              % (lang, len(listed), same_as_english_file(lang), len(fixed)))
        for key, reason in listed:
            print('catalogue:   %s "%s" = %s  (%s)' % (lang, key, json.dumps(
                cat.own_text(key, lang), ensure_ascii=False), reason))
        if fixed:
            print('catalogue:   %s fixed: %s' % (lang, ', '.join(fixed)))


def main():
    p = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    p.add_argument('--data', required=True, help='folder with keys.json and the language files')
    p.add_argument('--out', help='folder for the generated C++ sources')
    p.add_argument('--check', action='store_true', help='check the data only')
    p.add_argument('--require-complete', action='store_true',
                   help='fail while a language still takes English texts (also %s=ON)' % REQUIRE_COMPLETE_ENV)
    opts = p.parse_args()
    require_complete = opts.require_complete or os.environ.get(REQUIRE_COMPLETE_ENV, '').upper() in (
        'ON', '1', 'TRUE', 'YES')
    if not opts.check and not opts.out:
        p.error('--out is required unless --check is given')
    try:
        cat = Catalogue(opts.data)
        cat.check()
    except CatalogueError as e:
        print('catalogue error: %s' % e, file=sys.stderr)
        return 1
    if cat.errors:
        for e in cat.errors:
            print('catalogue error: %s' % e, file=sys.stderr)
        print('%d catalogue error(s)' % len(cat.errors), file=sys.stderr)
        return 1
    incomplete = False
    for lang in LANGUAGES:
        missing = cat.untranslated(lang)
        if missing:
            incomplete = True
            print('catalogue %s: %s: %d of %d keys still take the English text'
                  % ('error' if require_complete else 'warning', lang, len(missing),
                     sum(1 for k in cat.keys if cat.owner(k, lang) == k)),
                  file=sys.stderr if require_complete else sys.stdout)
    if opts.check:
        print_equalities(cat)
    if incomplete and require_complete:
        return 1
    if not opts.check:
        generate(cat, opts.out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
