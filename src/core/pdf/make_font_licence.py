#!/usr/bin/env python3
"""Writes the licence notice of the report fonts from the Debian copyright file
of fonts-noto-core: the copyright lines of its fonts, the licence grant and the
full text of the SIL Open Font License 1.1, unfolded from the file's
continuation-line form.

  make_font_licence.py <copyright file> <output file>
"""
import sys


def stanzas(text):
    block = []
    for line in text.splitlines():
        if line.strip() == '':
            if block:
                yield block
            block = []
        else:
            block.append(line)
    if block:
        yield block


def fields(block):
    """Field name -> list of lines (the first line's value, then continuations)."""
    out = {}
    name = None
    for line in block:
        if line[:1] in (' ', '\t') and name:
            out[name].append(line[1:])
        else:
            name, _, value = line.partition(':')
            out[name] = [value.strip()] if value.strip() else []
    return out


def paragraph_text(lines):
    # Debian's continuation lines: " ." is an empty line.
    return '\n'.join('' if l.strip() == '.' else l.strip() for l in lines)


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding='utf-8') as f:
        text = f.read()
    copyright_lines = None
    grant = None
    licence = None
    for block in stanzas(text):
        f = fields(block)
        if f.get('Files') == ['*'] and copyright_lines is None:
            copyright_lines = [l.strip() for l in f.get('Copyright', []) if l.strip()]
            grant = ' '.join(l.strip() for l in f.get('License-Grant', []))
        elif 'Files' not in f and f.get('License', [''])[0] == 'OFL-1.1' and len(f['License']) > 1:
            licence = paragraph_text(f['License'][1:])
    if not copyright_lines or not licence:
        sys.exit('%s: no copyright or OFL-1.1 text found' % source)
    out = 'Noto Sans\n\n' + '\n'.join('Copyright ' + l for l in copyright_lines) + '\n\n'
    if grant:
        out += grant + '\n\n'
    out += 'SIL OPEN FONT LICENSE Version 1.1\n\n' + licence + '\n'
    with open(target, 'w', encoding='utf-8') as f:
        f.write(out)


if __name__ == '__main__':
    main()
