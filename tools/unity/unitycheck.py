#!/usr/bin/env python3
"""Checks the unity batches of a configured tree: no batch may hold file-local functions or function
templates of one name from different units, and no two batched units of one target may share one (a shift
of the batches would bring them together). In one batch they become overloads of each other, and a call
may silently take the other unit's (variables and types that share a name clash at compile time instead).
Reads the batches CMake generated (<target>.dir/Unity/unity_N_cxx.cxx) and scans each unit's source, and
the project's headers it includes, for functions at namespace scope that are static or in an anonymous
namespace: no build needed, optimised or not.
Usage: tools/unity/unitycheck.py <tree> [--root <source root>] [--counts]"""
import argparse
import collections
import glob
import json
import os
import re
import sys

TOKEN = re.compile(r'''
    (?P<raw>R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<str>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<comment>//[^\n]*|/\*(?:.|\n)*?\*/)
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<num>\.?[0-9](?:[eEpP][+-]|[\w.'])*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<op>::|->|\S)
''', re.VERBOSE | re.MULTILINE)

# Words before a parenthesis that are not a function's name.
NOT_NAMES = {'decltype', 'alignas', 'noexcept', 'sizeof', 'alignof', 'static_assert', 'operator', 'return',
             '__attribute__', '__declspec', 'requires', 'typeid', 'throw', 'if', 'while', 'for', 'switch'}
SPECIFIERS = {'static', 'inline', 'constexpr', 'consteval', 'extern', 'template', '[[', 'maybe_unused',
              'nodiscard'}
AFTER_PARAMS = {'const', 'noexcept', 'override', 'final', 'volatile', '&', '&&', 'mutable', 'throw'}


def tokens(text):
    """(kind, text, line) of the code, without comments, literals' contents and preprocessor lines."""
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count('\n', pos, m.start())
        pos = m.start()
        kind = m.lastgroup if m.lastgroup != 'delim' else 'raw'
        if kind in ('comment', 'pp'):
            continue
        yield kind, m.group(0), line


def local_functions(path):
    """[(name, line)] of the file-local functions and function templates that the file defines at
    namespace scope: static ones, and every one in an anonymous namespace."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            toks = list(tokens(f.read()))
    except OSError:
        return []
    found = []
    scopes = []           # per open brace: 'ns', 'anon' or 'other'
    statement = []        # tokens of the current declaration at namespace scope
    i = 0
    n = len(toks)
    while i < n:
        kind, text, line = toks[i]
        at_namespace_scope = all(s != 'other' for s in scopes)
        if text == '{':
            if at_namespace_scope and statement and statement[0][1] in ('namespace', 'inline', 'extern'):
                named = [t for t in statement if t[0] == 'id' and t[1] not in ('namespace', 'inline')]
                anonymous = statement[0][1] != 'extern' and not named
                scopes.append('anon' if anonymous else 'ns')
            else:
                if at_namespace_scope:
                    function = declared_function(statement, 'anon' in scopes)
                    if function:
                        found.append(function)
                scopes.append('other')
            statement = []
        elif text == '}':
            if scopes:
                scopes.pop()
            statement = []
        elif text == ';':
            statement = []
        elif at_namespace_scope:
            statement.append(toks[i])
        i += 1
    return found


def declared_function(statement, in_anonymous):
    """(name, line) when the declaration before a '{' defines a file-local free function."""
    depth = 0
    angle = 0
    j = 0
    while j < len(statement):
        kind, text, line = statement[j]
        if text == '=' and depth == 0 and angle == 0:
            return None   # a variable and its initialiser (a lambda, a brace list)
        if text == '<':
            angle += 1
        elif text == '>' and angle:
            angle -= 1
        elif text == '(':
            prev = statement[j - 1] if j else None
            if prev and prev[1] in NOT_NAMES:
                depth = 1
                j += 1
                while j < len(statement) and depth:
                    depth += {'(': 1, ')': -1}.get(statement[j][1], 0)
                    j += 1
                continue
            if angle or not prev or prev[0] != 'id':
                return None
            before = statement[:j - 1]
            if before and before[-1][1] == '::':
                return None   # a member or a function of a named namespace defined outside it
            if not [t for t in before if t[1] not in SPECIFIERS and t[1] not in ('[', ']')]:
                return None   # no return type: a macro's use (TEST(...) {) or a constructor
            words = {t[1] for t in before}
            if not in_anonymous and 'static' not in words:
                return None
            if 'extern' in words or 'friend' in words or 'using' in words or 'typedef' in words:
                return None
            if not params_end_well(statement, j):
                return None
            return prev[1], prev[2]
        j += 1
    return None


def params_end_well(statement, open_at):
    """Whether what follows the parenthesis opened at open_at is what follows a function's parameters."""
    depth = 0
    j = open_at
    while j < len(statement):
        depth += {'(': 1, ')': -1}.get(statement[j][1], 0)
        j += 1
        if depth == 0:
            break
    rest = [t[1] for t in statement[j:]]
    if not rest:
        return True
    if rest[0] in AFTER_PARAMS or rest[0] in ('->', '[', 'requires'):
        return True
    return False


INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.MULTILINE)


def own_headers(path, root, seen):
    """The project's headers that the file includes, directly or not."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
    except OSError:
        return
    for name in INCLUDE.findall(text):
        for base in (os.path.dirname(path), root):
            header = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(header):
                if header not in seen and header.startswith(root + os.sep) and '/build/' not in header[len(root):]:
                    seen.add(header)
                    yield header
                    yield from own_headers(header, root, seen)
                break


def batches(tree):
    """{unity file: [unit paths]} of the tree."""
    out = {}
    # CMake leaves the batch files of an earlier configuration behind: only those it compiles count.
    compiled = None
    commands = os.path.join(tree, 'compile_commands.json')
    if os.path.isfile(commands):
        with open(commands, encoding='utf-8') as f:
            compiled = {os.path.realpath(e['file']) for e in json.load(f)}
    for unity in sorted(glob.glob(os.path.join(tree, '**', 'Unity', 'unity_*_cxx.cxx'), recursive=True)):
        if compiled is not None and os.path.realpath(unity) not in compiled:
            continue
        with open(unity, encoding='utf-8') as f:
            out[unity] = re.findall(r'^#include "([^"]+)"', f.read(), re.MULTILINE)
    return out


def target_of(unity):
    m = re.search(r'([^/]+)\.dir/Unity/', unity)
    return m.group(1) if m else '?'


def check(tree, root):
    """The problems found, one text each."""
    problems = []
    cache = {}

    def functions(path):
        if path not in cache:
            cache[path] = local_functions(path)
        return cache[path]

    by_target = collections.defaultdict(lambda: collections.defaultdict(list))  # target -> name -> [(batch, unit)]
    for unity, units in batches(tree).items():
        by_name = collections.defaultdict(list)   # name -> [(unit, file, line)]
        seen = set()
        for unit in units:
            files = [unit] + [h for h in own_headers(unit, root, seen)]
            for file in files:
                for name, line in functions(file):
                    by_name[name].append((unit, file, line))
        for name, places in sorted(by_name.items()):
            units_of = sorted({p[0] for p in places})
            for unit, file, line in places:
                if file == unit:
                    by_target[target_of(unity)][name].append((unity, unit, line))
            if len({p[1] for p in places}) < 2:
                continue
            where = ', '.join(f'{rel(file, root)}:{line}' + ('' if file == unit else f' (in {rel(unit, root)})')
                              for unit, file, line in places)
            problems.append(f'{rel(unity, tree)} ({target_of(unity)}): file-local "{name}" in '
                            f'{len(units_of)} units of one batch: {where}')
    # Batches are slices of the target's units in source order: one unit added or taken out before two
    # namesakes in different batches can put them in one, in this tree or in one that compiles fewer tests.
    for target, names in sorted(by_target.items()):
        for name, places in sorted(names.items()):
            if len({unity for unity, _, _ in places}) < 2:
                continue
            where = ', '.join(f'{rel(unit, root)}:{line} ({os.path.basename(unity)})' for unity, unit, line in places)
            problems.append(f'{target}: file-local "{name}" in batched units of different batches: {where}')
    return problems


def rel(path, base):
    r = os.path.relpath(path, base)
    return path if r.startswith('..') else r


def counts(tree):
    """Units batched, unity units, and units of the batched targets compiled alone."""
    found = batches(tree)
    targets = {target_of(u) for u in found}
    alone = 0
    with open(os.path.join(tree, 'compile_commands.json'), encoding='utf-8') as f:
        for entry in json.load(f):
            if '/Unity/unity_' in entry['file']:
                continue
            m = re.search(r'CMakeFiles/([^/]+)\.dir/', entry.get('output', '') or entry['command'])
            if m and m.group(1) in targets:
                alone += 1
    return sum(len(u) for u in found.values()), len(found), alone


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('tree')
    parser.add_argument('--root', default=os.path.normpath(os.path.join(os.path.dirname(__file__), '..', '..')))
    parser.add_argument('--counts', action='store_true', help='also print how many units are batched')
    args = parser.parse_args(argv)
    tree, root = os.path.realpath(args.tree), os.path.realpath(args.root)
    if not batches(tree):
        print(f'no unity batches in {tree}: configure it with -DVELQUIN_UNITY=ON')
        return 1
    problems = check(tree, root)
    for p in problems:
        print(p)
    if args.counts:
        batched, unity, alone = counts(tree)
        print(f'{batched} units batched into {unity} unity units, {alone} compiled alone')
    print(f'{len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
