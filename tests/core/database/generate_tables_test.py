#!/usr/bin/env python3
"""The table generator stops with a message naming the file and the fault
for each kind of malformed declaration, and accepts a well-formed one."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else None

GOOD = {
    "table": "things", "rowClass": "Thing", "companion": "ThingsCompanion", "description": "ThingsTable",
    "accessor": "things",
    "columns": [
        {"name": "id", "kind": "int", "clientDefault": "syncId"},
        {"name": "parent_id", "kind": "int", "nullable": True, "constraint": "REFERENCES parents (id) ON DELETE CASCADE"},
        {"name": "state", "kind": "enum", "enum": "State", "sqlDefault": "'a'"},
    ],
    "primaryKey": ["id"], "uniqueKeys": [],
}


def broken(**changes):
    d = json.loads(json.dumps(GOOD))
    for key, value in changes.items():
        if key[:3] == "col" and key[3:].isdigit():
            index = int(key[3:])
            if value is None:
                del d["columns"][index]
            else:
                d["columns"][index] = value
        elif value is None:
            del d[key]
        else:
            d[key] = value
    return json.dumps(d)


class GeneratorTest(unittest.TestCase):
    def run_generator(self, text, name="things.json"):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "registry.json"), "w") as f:
                json.dump({"tables": ["parents", "things"]}, f)
            with open(os.path.join(tmp, "enums.json"), "w") as f:
                json.dump({"enums": [{"name": "State", "values": ["a", "b"]}]}, f)
            path = os.path.join(tmp, name)
            with open(path, "w") as f:
                f.write(text)
            out = os.path.join(tmp, "out")
            result = subprocess.run(
                [sys.executable, GENERATOR, "--out", out, "--registry", os.path.join(tmp, "registry.json"),
                 "--enums", os.path.join(tmp, "enums.json"), path], capture_output=True, text=True)
            generated = sorted(os.listdir(out)) if os.path.isdir(out) else []
            return result.returncode, result.stderr, generated

    def test_well_formed_declaration_generates_its_files(self):
        code, err, generated = self.run_generator(json.dumps(GOOD))
        self.assertEqual(code, 0, err)
        for f in ("things.h", "things.cpp", "enums.h", "registry.h", "registry.cpp", "all_tables.h",
                  "database_tables.h"):
            self.assertIn(f, generated)

    def test_malformed_declarations_stop_with_a_clear_message(self):
        cases = [
            ("{ not json", "malformed JSON"),
            (broken(columns=None), "missing keys ['columns']"),
            (broken(colour="red"), "unknown keys ['colour']"),
            (broken(table="other"), "named after 'things'"),
            (broken(col0={"name": "id", "kind": "integer"}), "column 1 (id): unknown kind 'integer'"),
            (broken(col2={"name": "state", "kind": "enum", "enum": "Nope"}), "enumeration 'Nope' is not declared"),
            (broken(col0={"name": "Id", "kind": "int"}), "snake_case"),
            (broken(col0={"name": "id", "kind": "int", "nullable": "yes"}), '"nullable" must be true or false'),
            (broken(col0={"name": "id", "kind": "int", "clientDefault": "uuid"}), '"clientDefault" must be'),
            (broken(col1={"name": "parent_id", "kind": "int", "constraint": "REFERENCES nowhere (id)"}),
             "referenced table 'nowhere'"),
            (broken(col1={"name": "delete", "kind": "int"}), "C++ identifier"),
            (broken(col1={"name": "hash", "kind": "int"}), "taken by a generated member"),
            (broken(primaryKey=["nope"]), '"primaryKey" must list declared columns'),
            (broken(copyWith=["nope"]), '"copyWith" must list field names'),
            (broken(col1={"name": "parent_id", "kind": "int", "maxLength": 5}), "for text columns only"),
        ]
        for text, expected in cases:
            with self.subTest(expected=expected):
                code, err, _ = self.run_generator(text)
                self.assertEqual(code, 1)
                self.assertIn("things.json", err)
                self.assertIn(expected, err)

    def test_table_outside_the_registry_is_refused(self):
        code, err, _ = self.run_generator(broken(table="stray"), name="stray.json")
        self.assertEqual(code, 1)
        self.assertIn("not listed in registry.json", err)


if __name__ == "__main__":
    unittest.main()
