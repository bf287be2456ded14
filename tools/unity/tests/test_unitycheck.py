#!/usr/bin/env python3
"""The unity check on a configured scratch project whose two units each define a file-local TellValue
(one taking int, one std::size_t), and its scan of file-local functions on small sources."""
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import unitycheck  # noqa: E402

PAIR = os.path.join(HERE, 'pair')


def run_check(tree, root):
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        code = unitycheck.main([tree, '--root', root])
    return code, out.getvalue()


class PlantedPairTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='unitycheck-test-')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def configure(self, batch, size_alone=False):
        tree = os.path.join(self.work, f'batch{batch}{"alone" if size_alone else ""}')
        subprocess.run(['cmake', '-S', PAIR, '-B', tree, '-G', 'Ninja', f'-DPAIR_BATCH={batch}',
                        f'-DPAIR_SIZE_ALONE={"ON" if size_alone else "OFF"}'], check=True, stdout=subprocess.DEVNULL)
        return tree

    def test_one_batch_with_both_units_fails_and_names_them_and_the_batch(self):
        code, out = run_check(self.configure(8), PAIR)
        self.assertEqual(code, 1, out)
        self.assertIn('CMakeFiles/pair.dir/Unity/unity_0_cxx.cxx (pair): file-local "TellValue" in 2 units of one '
                      'batch: Count.cpp:6, Size.cpp:6', out)
        self.assertIn('1 problems', out)

    def test_namesakes_in_different_batches_fail_as_one_shift_would_join_them(self):
        code, out = run_check(self.configure(1), PAIR)
        self.assertEqual(code, 1, out)
        self.assertIn('pair: file-local "TellValue" in batched units of different batches: Count.cpp:6 (unity_0_cxx.cxx), '
                      'Size.cpp:6 (unity_1_cxx.cxx)', out)

    def test_a_namesake_compiled_alone_passes(self):
        code, out = run_check(self.configure(8, size_alone=True), PAIR)
        self.assertEqual(code, 0, out)
        self.assertIn('0 problems', out)

    def test_a_tree_without_batches_fails(self):
        empty = os.path.join(self.work, 'empty')
        os.makedirs(empty, exist_ok=True)
        code, out = run_check(empty, PAIR)
        self.assertEqual(code, 1)
        self.assertIn('no unity batches', out)


class ScanTest(unittest.TestCase):
    CASES = [
        # source, the file-local functions found
        ('static int Twice(int v) { return 2 * v; }', ['Twice']),
        ('namespace { std::string Name(const char* p) { return p; } }', ['Name']),
        ('namespace a::b { namespace { template <typename T, int N = 3> const T* Find(const T& t) { return &t; } } }',
         ['Find']),
        ('namespace { [[nodiscard]] auto Later() -> int { return 1; } }', ['Later']),
        ('namespace { constexpr bool Small(int v) noexcept { return v < 3; } }', ['Small']),
        ('namespace { decltype(auto) Same(int& v) { return (v); } }', ['Same']),
        # not file-local: external functions, members, forward declarations, definitions of named ones
        ('int Twice(int v) { return 2 * v; }', []),
        ('namespace x { int Twice(int v); } int x::Twice(int v) { return v; }', []),
        ('namespace { struct S { static int Get() { return 1; } int Other() const { return 2; } }; }', []),
        ('namespace { int Declared(int); }', []),
        ('extern "C" { static int Plain() { return 0; } }', ['Plain']),
        # variables, lambdas, macros' uses and operators are no functions
        ('namespace { const auto kTwice = [](int v) { return 2 * v; }; std::vector<int> kList{1, 2}; }', []),
        ('namespace { TEST(Suite, Case) { EXPECT_TRUE(true); } }', []),
        ('namespace { bool operator==(const S& a, const S& b) { return true; } }', []),
        ('static const Table kTable = Table::Make(3);', []),
        # comments, strings and preprocessor lines hide nothing and add nothing
        ('// static int Hidden() { }\n#define STATIC static int Macro() {}\n'
         'static const char* Text() { return "{ static int InString() {"; }', ['Text']),
        ('static std::string Raw() { return R"x(})x"; }\nstatic int After() { return 0; }', ['Raw', 'After']),
    ]

    def test_finds_the_file_local_functions(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'unit.cpp')
            for source, expected in self.CASES:
                with self.subTest(source=source):
                    with open(path, 'w') as f:
                        f.write(source)
                    self.assertEqual([n for n, _ in unitycheck.local_functions(path)], expected)


if __name__ == '__main__':
    unittest.main()
