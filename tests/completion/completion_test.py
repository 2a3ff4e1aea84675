# SPDX-License-Identifier: GPL-3.0-or-later
"""The bash completion of zefrun-cli and zefrun-reg as it is installed (cmake --install, the
tools' component), run by a real bash with the installed programs, on a store of the
test's own filled by the installed zefrun-reg.

    completion_test.py CMAKE BUILD_DIR
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time
import unittest

CMAKE, BUILD = sys.argv[1], sys.argv[2]
SITES = ["zbeta", "zb one", "zbx", "zbar", "alpha", "ZBig", "xzb", "eu,one", "a$(touch FILE)", "q'uote\"d`x`"]

# Completes the last of the words, as the shell's completion would: the file the loader
# reads for the command, then the function `complete` names for it.
BASH = r'''
source "$1/$2" || exit 1
shift
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
COMP_LINE="$*"
COMP_POINT=${#COMP_LINE}
function=$(complete -p "$1" | sed -n 's/.* -F \([^ ]*\) .*/\1/p')
"$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%s\n' "${COMPREPLY[@]}"
'''


def install_with_sites(folder, sites):
    """The tools' component installed below folder, with a store of its own holding the
    sites; the completions' folder and the environment to run the tools in."""
    prefix = os.path.join(folder, "usr")
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix, "--component", "tools"], check=True,
                   stdout=subprocess.DEVNULL)
    env = {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin", "HOME": folder, "LC_ALL": "C.UTF-8",
           "ZEFRUN_REGISTRY": os.path.join(folder, "store.db")}
    for site in sites:
        subprocess.run(["zefrun-reg", "add", "HKCU\\Kolvenbra\\SiTES\\" + site, "/v", "HostName", "/d", "h"],
                       env=env, check=True, capture_output=True)
    return os.path.join(prefix, "share", "bash-completion", "completions"), env


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.completions, cls.env = install_with_sites(cls.tmp.name, SITES)
        cls.run_tool(["zefrun-reg", "add", "HKCU\\Kolvenbra\\Settings\\TfrmMain"])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def run_tool(cls, command):
        return subprocess.run(command, env=cls.env, check=True, capture_output=True, text=True).stdout

    def complete(self, *words):
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", BASH, "bash", self.completions] + list(words),
                                env=self.env, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        return sorted(line for line in result.stdout.split("\n") if line)

    def test_the_candidates_are_those_the_words_before_allow(self):
        cases = [
            # The saved sites that start with the word, as zefrun-cli list names them.
            (["zefrun-cli", "run", "zb"], ["ZBig", "zb\\ one", "zbar", "zbeta", "zbx"]),
            # Without regard to case, as the store matches names.
            (["zefrun-cli", "run", "ZBE"], ["zbeta"]),
            (["zefrun-cli", "site", "show", "Al"], ["alpha"]),
            (["zefrun-cli", "run", "--json", "--timeout", "5", "zbe"], ["zbeta"]),
            (["zefrun-cli", "run", "'zb o"], ["'zb one"]),
            (["zefrun-cli", "run", "zbeta", "SITE WHO", ""], []),
            (["zefrun-cli", "run", "--all", ""], []),
            (["zefrun-cli", "run", "--sites", "alpha,zbe"], ["alpha\\,zbeta"]),
            (["zefrun-cli", "run", "--sites", "alpha,ZBE"], ["alpha\\,zbeta"]),
            # "--sites=..." reaches the function cut at its "=", as the shell cuts it.
            (["zefrun-cli", "run", "--sites", "=", "al"], ["alpha"]),
            (["zefrun-cli", "run", "--sites", "=", "ALPHA,zbe"], ["ALPHA\\,zbeta"]),
            (["zefrun-cli", "list", "--exclude", "=", "xz"], ["xzb"]),
            # A comma within a name is "\\," for the program, and the shell's own escapes
            # come on top of that.
            (["zefrun-cli", "run", "--sites", "=", "alpha,eu"], ["alpha\\,eu\\\\\\,one"]),
            (["zefrun-cli", "run", "--sites", "'eu"], ["'eu\\,one"]),
            (["zefrun-cli", "site", "set", "alpha", "--security", "=", "E"], ["explicit"]),
            (["zefrun-cli", "run", "--sites", "=", "zbeta", "--j"], ["--jobs", "--json"]),
            (["zefrun-cli", "run", "--sites", "=", "zbeta", "SITE WHO", ""], []),
            # A name is written so the shell runs nothing of it, in every quoting.
            (["zefrun-cli", "run", "a"], ["a\\$\\(touch\\ FILE\\)", "alpha"]),
            (["zefrun-cli", "run", "\"a$"], ["\"a\\$(touch FILE)"]),
            (["zefrun-cli", "run", "'a$"], ["'a$(touch FILE)"]),
            (["zefrun-cli", "run", "\"q"], ["\"q'uote\\\"d\\`x\\`"]),
            (["zefrun-cli", "run", "'q"], ["'q'\\''uote\"d`x`"]),
            (["zefrun-cli", ""], ["list", "log", "run", "site"]),
            (["zefrun-cli", "log", "al"], ["alpha"]),
            (["zefrun-cli", "log", "alpha", "--"], ["--grep", "--since", "--until"]),
            (["zefrun-cli", "log", "alpha", "--since", ""], []),
            (["zefrun-cli", "--"], ["--help", "--version"]),
            (["zefrun-cli", "list", "--"], ["--exclude", "--json", "--sites"]),
            (["zefrun-cli", "site", ""], ["add", "remove", "set", "show"]),
            (["zefrun-cli", "site", "remove", "al"], ["alpha"]),
            (["zefrun-cli", "site", "add", "z"], []),
            (["zefrun-cli", "site", "set", "alpha", "--security", "e"], ["explicit"]),
            (["zefrun-cli", "site", "set", "alpha", "--p"], ["--password-stdin", "--port"]),
            # Commands, switches, and key paths under the program's key.
            (["zefrun-reg", "re"], ["rekey"]),
            (["zefrun-reg", "query", ""], ["HKCU\\\\Kolvenbra", "HKEY_CURRENT_USER\\\\Kolvenbra", "Kolvenbra"]),
            (["zefrun-reg", "query", "HKCU\\\\"], ["HKCU\\\\Kolvenbra"]),
            (["zefrun-reg", "query", "HKCU\\\\Kolvenbra\\\\S"],
             ["HKCU\\\\Kolvenbra\\\\SiTES", "HKCU\\\\Kolvenbra\\\\Settings"]),
            (["zefrun-reg", "export", "hkcu\\\\kolvenbra\\\\settings\\\\t"], ["hkcu\\\\kolvenbra\\\\settings\\\\TfrmMain"]),
            (["zefrun-reg", "delete", "'HKCU\\Kolvenbra\\SiTES\\zb"],
             ["'HKCU\\Kolvenbra\\SiTES\\ZBig", "'HKCU\\Kolvenbra\\SiTES\\zb one", "'HKCU\\Kolvenbra\\SiTES\\zbar",
              "'HKCU\\Kolvenbra\\SiTES\\zbeta", "'HKCU\\Kolvenbra\\SiTES\\zbx"]),
            (["zefrun-reg", "add", "x", "/t", "REG_D"], ["REG_DWORD"]),
            (["zefrun-reg", "add", "x", "/"], ["/d", "/f", "/t", "/v", "/ve"]),
            (["zefrun-reg", "protect", ""], ["keyring", "master"]),
        ]
        for words, expected in cases:
            with self.subTest(words=words):
                self.assertEqual(self.complete(*words), sorted(expected))

    def test_every_action_option_and_command_of_the_help_is_offered(self):
        cli_help = self.run_tool(["zefrun-cli", "--help"])
        offered = set()
        for words in (["--"], ["list", "-"], ["run", "-"], ["site", "add", "x", "-"], ["site", "set", "x", "-"],
                      ["site", "show", "x", "-"], ["log", "x", "-"], [""], ["site", ""]):
            offered.update(self.complete("zefrun-cli", *words))
        # Its options, and its actions with site's own ("site add NAME").
        named = set(re.findall(r"(?:^ +|, )(-[-\w]+)", cli_help, re.M))
        for action, own in re.findall(r"^  zefrun-cli ([a-z]+)(?: ([a-z]+))?", cli_help, re.M):
            named.update(word for word in (action, own) if word)
        self.assertEqual(named - offered, set())

        reg_help = self.run_tool(["zefrun-reg", "--help"])
        for command, rest in re.findall(r"^  zefrun-reg (\w+)(.*)$", reg_help, re.M):
            with self.subTest(command=command):
                self.assertIn(command, self.complete("zefrun-reg", command[:2]))
                switches = set(re.findall(r"(?<![\w/-])(/\w+|--[\w-]+)", rest))
                offered = set(self.complete("zefrun-reg", command, "x", "/") +
                              self.complete("zefrun-reg", command, "x", "--"))
                self.assertEqual(switches - offered, set())

    def test_the_options_are_the_programs_own(self):
        # Every option the program's table gives for an action is offered for it, and no
        # other: the completion has no list of its own.
        table = self.run_tool(["zefrun-cli", "--complete-options"])
        by_action = {}
        for line in table.splitlines():
            action, option, _ = line.split("\t")
            by_action.setdefault(action, set()).add(option)
        self.assertNotIn("--password", set().union(*by_action.values()))
        words = {"/": [], "list/": ["list"], "run/": ["run"], "site/add": ["site", "add", "x"],
                 "site/set": ["site", "set", "x"], "site/show": ["site", "show", "x"], "log/": ["log", "x"]}
        for action, options in by_action.items():
            with self.subTest(action=action):
                self.assertEqual(set(self.complete("zefrun-cli", *words[action], "-")), options)
        # zefrun-reg's commands and switches, and the choices of a switch's value, likewise.
        switches = {}
        for line in self.run_tool(["zefrun-reg", "--complete-options"]).splitlines():
            command, switch, value = line.split("\t")
            if command:
                switches.setdefault(command, set()).update({switch} if switch else set())
            if "|" in value:
                self.assertEqual(self.complete("zefrun-reg", command, "x", switch, ""), sorted(value.split("|")))
        self.assertEqual(set(self.complete("zefrun-reg", "")), set(switches) | {"--help", "--version"})
        for command, offered in switches.items():
            with self.subTest(command=command):
                self.assertEqual(set(self.complete("zefrun-reg", command, "x", "/") +
                                     self.complete("zefrun-reg", command, "x", "--")), offered)

    def test_a_name_with_a_line_break_is_never_offered(self):
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c",
                                 'source "$1/zefrun-cli"; _zefrun_reply "" "$2" ok; printf "%s\\n" "${COMPREPLY[@]}"',
                                 "bash", self.completions, "nl\nx"], env=self.env, capture_output=True, text=True)
        self.assertEqual(result.stdout, "ok\n")


class CompletionOnATerminal(unittest.TestCase):
    """The completion in an interactive bash on a pseudo-terminal, typed into with Tab."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.completions, self.env = install_with_sites(self.tmp.name, ["a$(touch FILE)", "EU,one"])
        self.env.update({"TERM": "dumb", "INPUTRC": "/dev/null"})

    def tearDown(self):
        self.tmp.cleanup()

    def type_into_bash(self, typed):
        """Types each line into an interactive bash that has the completion loaded; what
        the terminal showed."""
        main, child = pty.openpty()
        shell = subprocess.Popen(["bash", "--norc", "--noprofile", "-i"], stdin=child, stdout=child, stderr=child,
                                 cwd=self.tmp.name, env=self.env, start_new_session=True)
        os.close(child)
        shown = b""

        def read_until(marker):
            nonlocal shown
            deadline = time.monotonic() + 30
            while marker not in shown and time.monotonic() < deadline:
                if select.select([main], [], [], 0.2)[0]:
                    try:
                        shown += os.read(main, 65536)
                    except OSError:
                        break
            return marker in shown

        # Each marker is written in two halves, so only the shell's output, never the
        # terminal's echo of what was typed, holds it whole.
        os.write(main, b"PS1='$ '; source '" + self.completions.encode() + b"/zefrun-cli'; echo rea''dy-0\n")
        self.assertTrue(read_until(b"ready-0"), shown)
        for i, line in enumerate(typed, 1):
            os.write(main, line.encode() + b"\n")
            os.write(main, b"echo rea''dy-%d\n" % i)
            self.assertTrue(read_until(b"ready-%d" % i), shown)
        os.write(main, b"exit\n")
        shell.wait(timeout=30)
        os.close(main)
        return shown.decode(errors="replace")

    def test_a_completed_name_runs_nothing_and_reaches_the_program_whole(self):
        for start in ['"a', "'a", "a\\$"]:
            with self.subTest(start=start):
                shown = self.type_into_bash(["zefrun-cli site show " + start + "\t"])
                self.assertIn("name: a$(touch FILE)", shown)
                self.assertFalse(os.path.exists(os.path.join(self.tmp.name, "FILE")), shown)

    def test_sites_complete_after_the_equals_sign_in_any_case_with_commas_escaped(self):
        shown = self.type_into_bash(["zefrun-cli list --sites=eu\t"])
        self.assertIn("EU,one\th", shown.replace("\r", ""))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
