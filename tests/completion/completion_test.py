# SPDX-License-Identifier: GPL-3.0-or-later
"""The bash completion of zefrun-cli and zefrun-reg as it is installed (cmake --install, the
tools' component), run by a real bash with the installed programs, on a store of the
test's own filled by the installed zefrun-reg.

    completion_test.py CMAKE BUILD_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD = sys.argv[1], sys.argv[2]
SITES = ["zbeta", "zb one", "zbx", "zbar", "alpha", "ZBig", "xzb"]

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


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        prefix = os.path.join(cls.tmp.name, "usr")
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix, "--component", "tools"], check=True,
                       stdout=subprocess.DEVNULL)
        cls.completions = os.path.join(prefix, "share", "bash-completion", "completions")
        cls.env = {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin", "HOME": cls.tmp.name,
                   "LC_ALL": "C.UTF-8", "ZEFRUN_REGISTRY": os.path.join(cls.tmp.name, "store.db")}
        for site in SITES:
            cls.run_tool(["zefrun-reg", "add", "HKCU\\Kolvenbra\\SiTES\\" + site, "/v", "HostName", "/d", "h"])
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
            (["zefrun-cli", "run", "zb"], ["zb\\ one", "zbar", "zbeta", "zbx"]),
            (["zefrun-cli", "run", "--json", "--timeout", "5", "zbe"], ["zbeta"]),
            (["zefrun-cli", "run", "'zb o"], ["'zb one"]),
            (["zefrun-cli", "run", "zbeta", "SITE WHO", ""], []),
            (["zefrun-cli", "run", "--all", ""], []),
            (["zefrun-cli", "run", "--sites", "alpha,zbe"], ["alpha,zbeta"]),
            (["zefrun-cli", ""], ["list", "log", "run", "site"]),
            (["zefrun-cli", "log", "al"], ["alpha"]),
            (["zefrun-cli", "log", "alpha", "--"], ["--grep", "--since", "--until"]),
            (["zefrun-cli", "log", "alpha", "--since", ""], []),
            (["zefrun-cli", "--"], ["--help", "--version"]),
            (["zefrun-cli", "list", "--"], ["--json"]),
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


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
