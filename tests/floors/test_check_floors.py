#!/usr/bin/env python3
"""The floor check over small trees: what it lets through and what it names."""
import importlib.util
import os
import sys
import tempfile
import unittest

spec = importlib.util.spec_from_file_location('check_floors', sys.argv.pop(1))
check_floors = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_floors)

FLOORS = """# lowest first
base
rowsa rowsb
view
allow view/Back.cpp top/Page.h
top
"""


class CheckFloors(unittest.TestCase):
    def tree(self, files, floors=FLOORS):
        root = tempfile.mkdtemp()
        self.addCleanup(lambda: __import__('shutil').rmtree(root))
        files = dict(files)
        files['floors.txt'] = floors
        for relative, text in files.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as out:
                out.write(text)
        return check_floors.check(root)

    # A tree whose includes all point down, with the one allowed back edge.
    clean = {
        'base/Words.h': '#pragma once\n#include <QString>\n',
        'rowsa/Row.h': '#include "base/Words.h"\n#include "Row.h"\n',
        'rowsb/Other.cpp': '#include <KivChat/base/Words.h>\n',
        'view/View.cpp': '#include "rowsa/Row.h"\n#include "rowsb/Other.h"\n#include "view/View.h"\n',
        'view/Back.cpp': '#include "top/Page.h"\n',
        'top/Page.cpp': '#include "view/View.h"\n#include "base/Words.h"\n',
    }

    def test_includes_that_point_down_pass(self):
        self.assertEqual(self.tree(self.clean), [])

    def test_what_breaks_the_floors_is_named_by_file_and_line(self):
        cases = [
            ('an include upward', 'base/Words.h', '#pragma once\n\n#include "view/View.h"\n',
             'base/Words.h:3: base includes view/View.h, on a higher floor'),
            ('the library form upward', 'rowsa/Row.cpp', '// x\n#include <KivChat/top/Page.h>\n',
             'rowsa/Row.cpp:2: rowsa includes top/Page.h, on a higher floor'),
            ('a sibling on the same floor', 'rowsb/Other.cpp', '#include "rowsa/Row.h"\n',
             'rowsb/Other.cpp:1: rowsb includes rowsa/Row.h, on the same floor'),
            ('an allowed header from another file', 'view/View2.cpp', '#include "top/Page.h"\n',
             'view/View2.cpp:1: view includes top/Page.h, on a higher floor'),
            ('a folder on no floor', 'extra/Thing.cpp', '#include "base/Words.h"\n',
             'extra/Thing.cpp: folder extra is on no floor of floors.txt'),
            ('an include of a folder on no floor', 'top/Page.cpp', '#include "gone/Old.h"\n',
             'top/Page.cpp:1: includes gone/Old.h, of a folder on no floor'),
        ]
        for name, relative, text, expected in cases:
            with self.subTest(name):
                files = dict(self.clean)
                files[relative] = text
                self.assertIn(expected, self.tree(files))

    def test_an_allow_line_that_matches_nothing_fails(self):
        files = dict(self.clean)
        files['view/Back.cpp'] = '#include "base/Words.h"\n'
        self.assertEqual(self.tree(files), ['floors.txt: allow view/Back.cpp top/Page.h matches no upward include'])


if __name__ == '__main__':
    unittest.main(verbosity=2)
