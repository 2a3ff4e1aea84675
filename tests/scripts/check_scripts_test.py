#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The checks CI runs, against small trees made to break them: a check that passes
everything would let the layering, the format, the guide and the licence lines drift
unseen."""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"


def write(root, rel, text):
    path = root / rel
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)


class CheckLayers(unittest.TestCase):
    # (file, what it includes, the reason expected in the report; None: allowed)
    CASES = [
        ("src/platform/ftp/Client.cpp", "platform/system/RunGuarded.h", None),
        ("src/platform/ftp/Client.cpp", "platform/ftp/Client.h", None),
        ("src/platform/ftp/Client.cpp", "platform/dialogs/Dialogs.h", "a peer on its layer"),
        ("src/platform/system/Text.cpp", "platform/widgets/Memo.h", "a layer above it"),
        ("src/platform/ftp/Client.cpp", "app/MainForm.h", "src/platform never includes the program's folders"),
        ("src/platform/registry/Store.cpp", "persistence/StoreLayout.h",
         "src/platform never includes the program's folders"),
        ("src/persistence/Store.cpp", "platform/registry/RegIniFile.h", None),
        ("src/persistence/Store.cpp", "profiles/SiteKey.h", "a layer above it"),
        ("src/profiles/Site.cpp", "core/StoreLayout.h", None),
        ("src/profiles/Site.cpp", "session/ClientEvents.h", "a peer on its layer"),
        ("src/core/sites/SiteLogin.cpp", "platform/ftp/NMFTP.h", None),
        ("src/core/sites/SiteLogin.cpp", "cipher/Diamond.h", None),
        ("src/core/sites/SiteLogin.cpp", "core/StoreLayout.h", None),
        ("src/core/sites/SiteLogin.cpp", "platform/widgets/Memo.h", "core/sites needs no window"),
        ("src/core/sites/SiteLogin.cpp", "profiles/SiteInfo.h", "core/sites needs no window"),
        ("src/core/sites/SiteLogin.cpp", "core/key/KeyInForce.h", "a peer on its layer"),
        ("src/core/key/ProfileKey.cpp", "core/sites/SiteKey.h", "a peer on its layer"),
        ("src/core/key/KeyringKey.cpp", "core/key/keyring/KeyringModule.h", None),
        ("src/core/key/keyring/KeyringModule.cpp", "core/key/KeyInForce.h", "a layer above it"),
        ("src/core/key/keyring/KeyringModule.cpp", "platform/dialogs/Dialogs.h",
         "core/key/keyring needs no window"),
        ("src/core/StoreLayout.h", "core/sites/SiteKey.h", "a layer above it"),
        ("tools/cli/Run.cpp", "core/sites/SiteLogin.h", None),
        ("tools/cli/Run.cpp", "platform/dialogs/Dialogs.h", "tools/cli needs no window"),
        ("tools/cli/Run.cpp", "app/MainForm.h", "tools/cli needs no window"),
        ("tools/reg/Rekey.cpp", "app/MainForm.h", "tools/reg needs no window"),
        ("src/session/Login.cpp", "app/MainForm.h", None),
        ("src/session/Login.cpp", "app/SplashForm.h", "a layer above it"),
        ("src/cipher/Diamond.cpp", "app/MainForm.h", "a layer above it"),
        ("src/app/MainForm.cpp", "commands/CommandCatalogue.h", None),
        ("tools/reg/Rekey.cpp", "core/key/ProfileKey.h", None),
        ("src/app/MainForm.cpp", "Local.h", None),
    ]

    def run_check(self, root):
        return subprocess.run([sys.executable, str(SCRIPTS / "check-layers"), str(root)],
                              capture_output=True, text=True)

    def test_each_include_is_judged_by_the_layers_of_both_ends(self):
        for source, header, reason in self.CASES:
            with self.subTest(source=source, header=header), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                write(root, source, f'#include "{header}"\n#include <vector>\n')
                result = self.run_check(root)
                if reason is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(f'{source}:1: includes "{header}": ', result.stderr)
                    self.assertIn(reason, result.stderr)

    def test_a_folder_outside_the_table_is_named(self):
        for source in ("src/network/Socket.cpp", "tools/Loose.cpp", "tools/gui/Window.cpp"):
            with self.subTest(source=source), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                write(root, source, "int x;\n")
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1)
                self.assertIn(f"{source}: lies in no layer", result.stderr)


class CheckGuide(unittest.TestCase):
    # (what the guide writes, whether the check lets it pass)
    CASES = [
        ("`src/app/MainForm.cpp`", True),
        ("`src/app/`", True),
        ("`tools/reg/*.cpp`", True),
        ("`README.md`", True),
        ("`src/app/Gone.cpp`", False),
        ("`tests/gone/`", False),
        ("`TfrmMain::closeEvent`", True),
        ("src/app/Gone.cpp outside backticks", True),
    ]

    def test_every_path_named_must_be_in_the_tree(self):
        for written, passes in self.CASES:
            with self.subTest(written=written), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                write(root, "src/app/MainForm.cpp", "")
                write(root, "tools/reg/Reg.cpp", "")
                write(root, "README.md", "")
                write(root, "docs/ARCHITECTURE.md", f"# Guide\n\nSee {written}.\n")
                result = subprocess.run([sys.executable, str(SCRIPTS / "check-guide"), str(root)],
                                        capture_output=True, text=True)
                self.assertEqual(result.returncode, 0 if passes else 1, result.stderr)
                if not passes:
                    self.assertIn(f"docs/ARCHITECTURE.md:3: names {written}", result.stderr)


@unittest.skipUnless(shutil.which("clang-tidy"), "needs clang-tidy")
class CheckNames(unittest.TestCase):
    # (a file of tools/cli, the names the check reports; empty: it passes)
    CASES = [
        ("int ReadSite() { return 0; }\n", []),
        ("namespace {\nint readLine() { return 1; }\n}\nint Use() { return readLine(); }\n", []),
        ("namespace {\nint ReadLine() { return 1; }\n}\nint Use() { return ReadLine(); }\n", ["ReadLine"]),
        ("int readSite() { return 0; }\n", ["readSite"]),
        ("class Printer {\npublic:\n    void Begin() {}\n    void end() {}\n};\n", ["Begin"]),
        ("class Store {\n    int count = 0;\n    int size_ = 0;\n\npublic:\n    int n() { return count + size_; }\n};\n",
         ["count"]),
        ("struct Options {\n    bool allSites = false;\n    int JobCount = 1;\n};\n", ["JobCount"]),
        ("const int kLimit = 3;\nconst int Other = 4;\nint Use() { return kLimit + Other; }\n", ["Other"]),
        ("enum class Exit { Ok, kUsage, bad };\n", ["bad"]),
    ]

    def test_each_name_is_held_to_the_rule_of_its_kind(self):
        for text, names in self.CASES:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as tmp:
                root = pathlib.Path(tmp)
                shutil.copy(SCRIPTS.parent / ".clang-tidy", root)
                write(root, "tools/cli/Run.cpp", text)
                (root / "build").mkdir()
                (root / "build" / "compile_commands.json").write_text(
                    '[{"directory": "%s", "command": "clang++ -std=c++20 -c tools/cli/Run.cpp", '
                    '"file": "tools/cli/Run.cpp"}]' % root)
                result = subprocess.run([str(SCRIPTS / "check-names"), str(root)], capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if names else 0, result.stderr)
                reported = sorted(set(re.findall(r"invalid case style for [a-z ]+ '(\w+)'", result.stderr)))
                self.assertEqual(reported, sorted(names), result.stderr)


@unittest.skipUnless(shutil.which("clang-format") and shutil.which("git"), "needs clang-format and git")
class CheckFormat(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)
        (self.root / "scripts").mkdir()
        shutil.copy(SCRIPTS / "check-format", self.root / "scripts")
        shutil.copy(SCRIPTS.parent / ".clang-format", self.root)
        env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
        subprocess.run(["git", "init", "-q"], cwd=self.root, check=True, env=env)

    def tearDown(self):
        self.tmp.cleanup()

    def run_check(self):
        return subprocess.run([str(self.root / "scripts" / "check-format")], capture_output=True, text=True)

    def test_only_files_off_the_format_are_named(self):
        write(self.root, "src/Good.cpp", "int add(int a, int b) {\n    return a + b;\n}\n")
        write(self.root, "src/Bad.h", "int  add(int a,int b);\n")
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/Bad.h: off the format", result.stderr)
        self.assertNotIn("Good.cpp", result.stderr)

    def test_a_formatted_tree_passes(self):
        write(self.root, "src/Good.cpp", "int add(int a, int b) {\n    return a + b;\n}\n")
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)


@unittest.skipUnless(shutil.which("git"), "needs git")
class CheckSpdx(unittest.TestCase):
    LINE = "SPDX-License-Identifier: GPL-3.0-or-later"
    # (file, its text, named as lacking the line?)
    CASES = [
        ("src/Good.cpp", f"// {LINE}\nint x;\n", False),
        ("src/Bad.h", "#pragma once\n", True),
        ("src/Late.cpp", f"// one\n// two\n// three\n// {LINE}\n", True),
        ("scripts/tool", f"#!/bin/sh\n# {LINE}\n", False),
        ("scripts/bare", "#!/bin/sh\necho\n", True),
        ("src/app/Version.h.in", "#pragma once\n", True),
        ("CMakeLists.txt", f"# {LINE}\n", False),
        ("cmake/Extra.cmake", "set(X 1)\n", True),
        ("docs/notes.txt", "no licence line needed\n", False),
        ("untracked.cpp", "int y;\n", False),
    ]

    def test_each_tracked_source_without_the_line_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            env = dict(os.environ, GIT_CONFIG_GLOBAL=os.devnull, GIT_CONFIG_NOSYSTEM="1")
            subprocess.run(["git", "init", "-q"], cwd=root, check=True, env=env)
            for rel, text, _ in self.CASES:
                write(root, rel, text)
            tracked = [rel for rel, _, _ in self.CASES if rel != "untracked.cpp"]
            subprocess.run(["git", "add", *tracked], cwd=root, check=True, env=env)
            result = subprocess.run([sys.executable, str(SCRIPTS / "check-spdx"), str(root)],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            for rel, _, named in self.CASES:
                with self.subTest(file=rel):
                    self.assertEqual(f"{rel}: no" in result.stderr, named, result.stderr)


if __name__ == "__main__":
    unittest.main()
