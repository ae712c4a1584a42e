#!/usr/bin/env python3
"""The layer check on small trees that break one rule each."""

import contextlib
import io
import os
import tempfile
import unittest

import check_layers

LAYERS = """
[low]
framework/low/*
[high] uses low
framework/high/*
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as out:
                out.write(text)
        with open(os.path.join(root, "layers.txt"), "w") as out:
            out.write(LAYERS)
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            status = check_layers.main([root, os.path.join(root, "layers.txt")])
        return status, printed.getvalue()


class CheckLayersTest(unittest.TestCase):
    def test_includes_down_the_layers_pass(self):
        status, _ = run({"framework/low/A.h": "", "framework/high/B.cpp": '#include "framework/low/A.h"\n'})
        self.assertEqual(status, 0)

    def test_an_include_up_the_layers_fails(self):
        status, printed = run({"framework/low/A.cpp": '#include "framework/high/B.h"\n', "framework/high/B.h": ""})
        self.assertEqual(status, 1)
        self.assertIn("framework/low/A.cpp:1: includes framework/high/B.h", printed)

    def test_a_circle_through_sources_fails(self):
        status, printed = run({
            "framework/low/A.h": "",
            "framework/low/A.cpp": '#include "B.h"\n',
            "framework/low/B.h": "",
            "framework/low/B.cpp": '#include "C.h"\n',
            "framework/low/C.h": '#include "A.h"\n',
        })
        self.assertEqual(status, 1)
        self.assertIn("include circle between: framework/low/A, framework/low/B, framework/low/C", printed)

    def test_a_file_outside_every_layer_fails(self):
        status, printed = run({"framework/other/D.h": ""})
        self.assertEqual(status, 1)
        self.assertIn("framework/other/D.h: belongs to no layer", printed)


if __name__ == "__main__":
    unittest.main()
