#!/usr/bin/env python3
"""The unity check on configured scratch projects: two units that each define a file-local TellValue (one
taking int, one std::size_t), and the pairs of tests/shapes/ that one batch mixes up in other ways; and its
scan of file-local names on small sources."""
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
SHAPES = os.path.join(HERE, 'shapes')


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


class PlantedShapesTest(unittest.TestCase):
    """Each pair of tests/shapes/: Second.cpp's static_assert holds alone and fails batched after First.cpp."""
    CASES = [
        # shape, what the check prints with both units in one batch, and with each in a batch of its own
        ('returns',
         'file-local "TellReturned" in 2 units of one batch: returns/First.cpp:3, returns/Second.cpp:6',
         'file-local "TellReturned" in batched units of different batches: '
         'returns/First.cpp:3 (unity_0_cxx.cxx), returns/Second.cpp:6 (unity_1_cxx.cxx)'),
        ('declared',
         'file-local "TellDeclared" in 2 units of one batch: declared/First.cpp:3, declared/Second.cpp:6',
         'file-local "TellDeclared" in batched units of different batches: '
         'declared/First.cpp:3 (unity_0_cxx.cxx), declared/Second.cpp:6 (unity_1_cxx.cxx)'),
        ('levels',
         'file-local "kTellLevel" in 2 units of one batch: levels/First.cpp:4 (variable in shapes::inner), '
         'levels/Second.cpp:3 (variable in the global namespace)',
         'file-local "kTellLevel" in batched units of different batches: '
         'levels/First.cpp:4 (unity_0_cxx.cxx, variable in shapes::inner), '
         'levels/Second.cpp:3 (unity_1_cxx.cxx, variable in the global namespace)'),
        ('types',
         'file-local "TellRecord" in 2 units of one batch: types/First.cpp:4 (type in shapes::inner), '
         'types/Second.cpp:3 (type in the global namespace)',
         'file-local "TellRecord" in batched units of different batches: '
         'types/First.cpp:4 (unity_0_cxx.cxx, type in shapes::inner), '
         'types/Second.cpp:3 (unity_1_cxx.cxx, type in the global namespace)'),
        # a constant of a header that the second unit reads
        ('headers',
         'file-local "kTellHeld" in 2 units of one batch: headers/First.cpp:4 (variable in shapes::inner), '
         'headers/Held.h:5 (variable in shapes, in headers/Second.cpp)',
         'file-local "kTellHeld" in batched units of different batches: '
         'headers/First.cpp:4 (unity_0_cxx.cxx, variable in shapes::inner), '
         'headers/Held.h:5 (unity_1_cxx.cxx, variable in shapes, in headers/Second.cpp)'),
        # one name in sibling namespaces: no lookup reaches the other
        ('siblings', None, None),
    ]

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix='unitycheck-shapes-')
        cls.tree = os.path.join(cls.work, 'tree')
        subprocess.run(['cmake', '-S', SHAPES, '-B', cls.tree, '-G', 'Ninja'], check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_the_check_fails_on_each_shape_in_one_batch_or_two(self):
        code, out = run_check(self.tree, SHAPES)
        for shape, batched, apart in self.CASES:
            with self.subTest(shape=shape):
                lines = [line for line in out.splitlines() if f'{shape}/' in line]
                if batched is None:
                    self.assertEqual(lines, [])
                    continue
                self.assertEqual(lines, [f'CMakeFiles/{shape}.dir/Unity/unity_0_cxx.cxx ({shape}): {batched}',
                                         f'{shape}_apart: {apart}'])
        self.assertIn(f'{2 * sum(1 for case in self.CASES if case[1])} problems', out)
        self.assertEqual(code, 1, out)

    def test_each_pair_holds_alone_and_mixes_up_batched(self):
        with open(os.path.join(self.tree, 'CMakeCache.txt')) as f:
            compiler = next(line.split('=', 1)[1].strip() for line in f if line.startswith('CMAKE_CXX_COMPILER:'))

        def compiles(source):
            return subprocess.run([compiler, '-std=c++17', '-fsyntax-only', source], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0

        for shape, batched, _ in self.CASES:
            with self.subTest(shape=shape):
                for unit in ('First.cpp', 'Second.cpp'):
                    self.assertTrue(compiles(os.path.join(SHAPES, shape, unit)), unit)
                unity = os.path.join(self.tree, 'CMakeFiles', f'{shape}.dir', 'Unity', 'unity_0_cxx.cxx')
                self.assertEqual(compiles(unity), batched is None)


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

    NAMES = [
        # source, the file-local names found: (name, kind, namespace)
        ('static std::function<int()> Later(std::size_t v) { return {}; }', [('Later', 'function', '')]),
        ('namespace { std::enable_if_t<(3 > 2), int> Gated() { return 1; } }', [('Gated', 'function', '')]),
        # internal linkage from a static declaration before; not from one in another namespace
        ('static constexpr int Declared(std::size_t); constexpr int Declared(std::size_t v) { return 1; }',
         [('Declared', 'function', '')]),
        ('namespace a { static int Twice(int); } namespace b { int Twice(int v) { return v; } }', []),
        ('namespace a::b { namespace { constexpr int kLimit = 10; const char* const kNames[] = {"x", "y"}; } }',
         [('kLimit', 'variable', 'a::b'), ('kNames', 'variable', 'a::b')]),
        ('static int gCount; static std::vector<int> gList{1, 2}; static const juce::Identifier kId("id");',
         [('gCount', 'variable', ''), ('gList', 'variable', ''), ('kId', 'variable', '')]),
        # a parenthesis that holds one name may be a parameter's type or an initialiser: both are taken
        ('namespace { const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier); '
         'const Keys kBoth(kLeft | kShift); }', [('kLeft', 'variable', ''), ('kBoth', 'variable', '')]),
        ('namespace { constexpr auto kTwice = [](int v) { return 2 * v; }; '
         'template <typename T> constexpr T kZero = T(); int kA = 1, kB(2); }',
         [('kTwice', 'variable', ''), ('kZero', 'variable', ''), ('kA', 'variable', ''), ('kB', 'variable', '')]),
        ('namespace { struct Record { int value = 1; }; class Fixture : public ::testing::Test { }; '
         'enum class Mode : int { A, B }; union Both { int i; float f; }; }',
         [('Record', 'type', ''), ('Fixture', 'type', ''), ('Mode', 'type', ''), ('Both', 'type', '')]),
        ('namespace { template <typename T> struct Box { T t; }; template <> struct Box<int> { int t; }; '
         'struct Later; }', [('Box', 'type', '')]),
        ('namespace { enum Colour { kRed, kGreen = 3 }; enum { kAnon = 1 }; struct { int x; } kPoint; }',
         [('Colour', 'type', ''), ('kRed', 'enumerator', ''), ('kGreen', 'enumerator', ''),
          ('kAnon', 'enumerator', ''), ('kPoint', 'variable', '')]),
        ('namespace { using Ms = std::chrono::milliseconds; typedef std::vector<int> Ints; using namespace juce; '
         'using std::string; }', [('Ms', 'type', ''), ('Ints', 'type', '')]),
        ('inline namespace v1 { namespace { int kInline = 1; } } extern "C" { static int gC = 0; }',
         [('kInline', 'variable', ''), ('gC', 'variable', '')]),
        # a constant at namespace scope is the unit's own, unless extern or inline; a pointer to const is not one
        ('namespace x { constexpr int kOwn = 1; const char* const kName = "n"; const std::string kText("t"); }',
         [('kOwn', 'variable', 'x'), ('kName', 'variable', 'x'), ('kText', 'variable', 'x')]),
        ('namespace x { const char* kPointer = "p"; inline constexpr int kShared = 1; extern const int kOut; '
         'const int& kRef = kShared; }', []),
        # not file-local: a named namespace's, members, externs, function-local statics, a static prototype
        ('namespace x { struct Shared {}; int gShared = 2; } int S::kMember = 3; const int S::kLimit = 4; '
         'extern int gOut;', []),
        ('namespace { struct S { static constexpr int kIn = 1; static int Get(); }; } '
         'void f() { static int sInside = 0; } static int Proto(int, const char*);', [('S', 'type', '')]),
        # macros' uses, assertions and instantiations declare nothing
        ('namespace { TEST(Suite, Case) { } INSTANTIATE_TEST_SUITE_P(All, Fixture, ::testing::Values(1, 2)); '
         'static_assert(sizeof(int) == 4); template class std::vector<int>; }', []),
    ]

    def assert_scans(self, cases, read):
        """Each source of the cases as a unit, and what read(path) finds in it."""
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'unit.cpp')
            for source, expected in cases:
                with self.subTest(source=source):
                    with open(path, 'w') as f:
                        f.write(source)
                    self.assertEqual(read(path), expected)

    def test_finds_the_file_local_names(self):
        self.assert_scans(self.NAMES, lambda path: [(n.name, n.kind, '::'.join(n.scope))
                                                    for n in unitycheck.local_names(path)])

    def test_names_collide_where_lookup_from_one_reaches_the_other(self):
        def local(kind, scope, alias=None):
            return unitycheck.Local('Name', kind, tuple(scope.split('::')) if scope else (), 1, alias)

        cases = [
            # one, the other, whether they collide
            (local('variable', 'a'), local('variable', 'a'), True),
            (local('variable', ''), local('type', 'a::b'), True),
            (local('type', 'a'), local('function', 'a::b'), True),
            (local('variable', 'a::b'), local('variable', 'a::c'), False),
            (local('enumerator', 'a'), local('variable', 'b'), False),
            # functions overload across namespaces (argument-dependent lookup)
            (local('function', 'a'), local('function', 'b'), True),
            # one alias of one type is no clash, two of two types are
            (local('type', 'a', 'int'), local('type', 'a', 'int'), False),
            (local('type', 'a', 'int'), local('type', '', 'long'), True),
        ]
        for one, other, expected in cases:
            with self.subTest(one=(one.kind, one.scope), other=(other.kind, other.scope)):
                self.assertEqual(unitycheck.collide(one, other), expected)
                self.assertEqual(unitycheck.collide(other, one), expected)

    def test_finds_the_file_local_functions(self):
        self.assert_scans(self.CASES, lambda path: [n for n, _ in unitycheck.local_functions(path)])


if __name__ == '__main__':
    unittest.main()
