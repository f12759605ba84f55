#!/usr/bin/env python3
"""scripts/function-lengths: which braces are functions, and how long each is."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "function-lengths")


def Run(source, *options):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "Sample.cpp")
        with open(path, "w", encoding="utf-8") as sample:
            sample.write(source)
        result = subprocess.run([sys.executable, SCRIPT, *options, path], capture_output=True, text=True)
        return result.returncode, result.stdout.replace(path, "Sample.cpp")


def Listed(source):
    """(line, name, length) of every function the script sees."""
    code, out = Run(source, "--list")
    assert code == 0, out
    rows = []
    for row in out.splitlines():
        place, name, length = row.rsplit(" ", 2)
        rows.append((int(place.split(":")[1]), name, int(length)))
    return rows


CASES = [
    ("a table is data, a lambda in it a function",
        'const Row kRows[] = {\n    {"a", [](int x) {\n        (void)x;\n    }},\n    {"b", nullptr},\n};\n',
        [(2, "lambda", 3)]),
    ("braces in strings, characters, comments and raw strings",
        "void F()\n{\n    char c = '{';\n    const char* s = \"{{\";\n    // {\n    /* { */\n"
        "    const char* r = R\"x(}\" {)x\";\n    int n = 1'000;\n}\nvoid G() {}\n",
        [(2, "F", 8), (10, "G", 1)]),
    ("a constructor's member braces belong to its head",
        "C::C(int a)\n    : B(a)\n    , m_n{a}\n{\n    m_b = {1, 2};\n}\n",
        [(4, "C::C", 3)]),
    ("lambdas in a constructor's member list leave its body a function",
        "C::C(W w)\n    : m_a([this] { Stop(); })\n    , m_b([this](int c) { Run(c); })\n{\n    Start();\n}\n"
        "void C::Next()\n{\n}\n",
        [(2, "lambda", 1), (3, "lambda", 1), (4, "C::C", 3), (8, "C::Next", 2)]),
    ("namespaces, classes, enums and member initialisers are not functions",
        "namespace n {\nnamespace {\nenum class E : int {\n    A,\n};\n}\nclass C final : public B {\npublic:\n"
        "    int Get() const { return m_n; }\n    auto Trail() -> int\n    {\n        return 1;\n    }\n"
        "    bool operator==(const C&) const noexcept(true) { return true; }\nprivate:\n    int m_n{0};\n};\n"
        "template <typename T, class U>\nvoid C::Run(T t = x->y)\n{\n}\n} // namespace n\n",
        [(9, "Get", 1), (11, "Trail", 3), (14, "operator==", 1), (20, "C::Run", 2)]),
    ("a lambda counts toward its function; a directive's braces are skipped",
        "#define M(a) { a; }\n#define L \\\n    {\nvoid F()\n{\n    auto f = [&] {\n        if (x) {\n"
        "        }\n    };\n}\nconst auto kF = [] { return 1; };\n",
        [(5, "F", 6), (11, "lambda", 1)]),
]


class FunctionLengthsTest(unittest.TestCase):
    def test_finds_the_functions(self):
        for title, source, expected in CASES:
            with self.subTest(title):
                self.assertEqual(Listed(source), expected)

    def test_a_function_over_the_limit_fails(self):
        body = "\n".join("    ++n;" for _ in range(48))
        code, out = Run("void Fits()\n{\n" + body + "\n}\n")
        self.assertEqual((code, out), (0, ""))
        code, out = Run("void TooLong()\n{\n" + body + "\n    ++n;\n}\n")
        self.assertEqual((code, out), (1, "Sample.cpp:2: TooLong is 51 lines (limit 50)\n"))

    def test_a_file_over_the_limit_fails(self):
        code, out = Run("int n;\n" * 700)
        self.assertEqual((code, out), (0, ""))
        code, out = Run("int n;\n" * 701)
        self.assertEqual((code, out), (1, "Sample.cpp: file of 701 lines (limit 700)\n"))


if __name__ == "__main__":
    unittest.main()
