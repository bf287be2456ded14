#!/usr/bin/env python3
"""Checks the unity batches of a configured tree: no batch may hold file-local names alike from different units
where one's lookup can reach the other's, and no two batched units of one target may share one, nor one unit
and a header that a unit of another batch includes (a shift of the batches would bring them together).
File-local are the functions, function templates, variables, constants, types, aliases and enumerators at
namespace scope that are in an anonymous namespace or static (a function declared static before its definition
too), and the constants neither extern nor inline. In one batch functions of one name become overloads of each
other wherever they are, and a call may silently take the other unit's; other names clash in one namespace,
and a unit that reads one of an enclosing namespace reads the other unit's of the inner one. Reads the batches
CMake generated (<target>.dir/Unity/unity_N_cxx.cxx) and scans each unit's source, and the project's headers
it includes: no build needed, optimised or not.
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
# Words that are never the name a declaration declares.
KEYWORDS = {'const', 'constexpr', 'constinit', 'consteval', 'static', 'inline', 'extern', 'thread_local',
            'volatile', 'mutable', 'auto', 'void', 'bool', 'char', 'char8_t', 'char16_t', 'char32_t', 'wchar_t',
            'short', 'int', 'long', 'signed', 'unsigned', 'float', 'double', 'struct', 'class', 'union', 'enum',
            'typename', 'template', 'operator', 'decltype', 'noexcept', 'nullptr', 'true', 'false', 'this',
            'new', 'delete', 'sizeof', 'return', 'using', 'typedef', 'friend', 'namespace', 'final', 'override'}
TYPE_KEYS = {'struct', 'class', 'union', 'enum'}
# Words a parameter list holds besides names and types' punctuation.
BUILTIN_TYPES = {'void', 'bool', 'char', 'char8_t', 'char16_t', 'char32_t', 'wchar_t', 'short', 'int', 'long',
                 'signed', 'unsigned', 'float', 'double', 'auto', 'const', 'volatile', 'typename', 'struct',
                 'class', 'enum', 'std', 'size_t'}
PARAM_OPS = {'::', '<', '>', '*', '&', '&&', ',', '[', ']', '.', '(', ')'}


class Local:
    """One file-local name: a function, a variable or constant, or a type (an alias or an enumerator too)."""
    __slots__ = ('name', 'kind', 'scope', 'line', 'alias')

    def __init__(self, name, kind, scope, line, alias=None):
        self.name, self.kind, self.scope, self.line, self.alias = name, kind, scope, line, alias

    def where(self):
        """The kind and namespace, for a message ('' for a function, which overloads at any level)."""
        if self.kind == 'function':
            return ''
        return f'{self.kind} in ' + ('::'.join(self.scope) if self.scope else 'the global namespace')


def tokens(text):
    """(kind, text, offset) of the code, without comments, literals' contents and preprocessor lines."""
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind == 'comment' or kind == 'pp':
            continue
        yield ('raw' if kind == 'delim' else kind), m.group(0), m.start()


def local_functions(path):
    """[(name, line)] of the file-local functions and function templates that the file defines at
    namespace scope: static ones, and every one in an anonymous namespace."""
    return [(n.name, n.line) for n in local_names(path) if n.kind == 'function']


def local_names(path):
    """[Local] of the names the file defines at namespace scope with internal linkage: functions and
    function templates that are static (or declared static before) or in an anonymous namespace,
    variables that are static or in one, constants, and the types, aliases and enumerators of one."""
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
    except OSError:
        return []
    toks = list(tokens(text))
    found = []            # (name, kind, scope, offset, alias)
    namespaces = []       # per open namespace brace: (names it adds to the scope, whether anonymous)
    scope = ()            # the named namespaces around the current position
    anonymous = 0         # anonymous namespaces open
    other = 0             # braces open inside a namespace: a body, a class, an initialiser
    closes_type = False   # the outermost 'other' brace is a type's body: declarators may follow it
    enumerators = None    # an unscoped enum's body in an anonymous namespace: (expecting a name, depth)
    statics = set()       # (scope, name) of functions declared static before their definition
    statement = []        # tokens of the current declaration at namespace scope
    for tok in toks:
        word = tok[1]
        if other:
            if word == '{':
                other += 1
            elif word == '}':
                other -= 1
                if not other:
                    statement = [('id', '<type>', tok[2])] if closes_type else []
                    closes_type = False
                    enumerators = None
            elif enumerators is not None and other == 1:
                expecting, depth = enumerators
                if word in ('(', '['):
                    depth += 1
                elif word in (')', ']'):
                    depth -= 1
                elif word == ',' and not depth:
                    expecting = True
                elif expecting and tok[0] == 'id':
                    found.append((word, 'enumerator', scope, tok[2], None))
                    expecting = False
                enumerators = (expecting, depth)
            continue
        if word == '{':
            opened = opens_namespace(statement)
            if opened is not None:
                names, anon = opened
                namespaces.append((names, anon))
                scope += names
                anonymous += anon
            else:
                closes_type, enum_body = brace_definition(statement, scope, anonymous, statics, found)
                if enum_body:
                    enumerators = (True, 0)
                other = 1
            statement = []
        elif word == '}':
            if namespaces:
                names, anon = namespaces.pop()
                scope = scope[:len(scope) - len(names)]
                anonymous -= anon
            statement = []
        elif word == ';':
            if statement:
                declaration(statement, scope, anonymous, statics, found)
            statement = []
        else:
            statement.append(tok)
    out = []
    line = 1
    at = 0
    for name, kind, where, offset, alias in sorted(found, key=lambda f: f[3]):
        line += text.count('\n', at, offset)
        at = offset
        out.append(Local(name, kind, where, line, alias))
    return out


def opens_namespace(statement):
    """(names it adds to the scope, whether anonymous) when the statement before a '{' opens a namespace or
    a linkage block, else None."""
    if not statement or statement[0][1] not in ('namespace', 'inline', 'extern'):
        return None
    words = [t[1] for t in statement]
    if words[0] == 'extern':
        return ((), False) if len(words) == 2 and statement[1][0] == 'str' else None
    if 'namespace' not in words:
        return None
    if words[0] == 'inline':
        return (), False   # its names are the enclosing namespace's to lookup
    named = tuple(t[1] for t in statement[1:] if t[0] == 'id' and t[1] != 'inline')
    return named, not named


def skip_template_head(statement):
    """The statement without its 'template <...>' heads and attributes."""
    j = 0
    n = len(statement)
    while j < n:
        text = statement[j][1]
        if text == 'template' and j + 1 < n and statement[j + 1][1] == '<':
            depth = 0
            j += 1
            while j < n:
                t = statement[j][1]
                if t == '<':
                    depth += 1
                elif t == '>':
                    depth -= 1
                    if not depth:
                        break
                elif t == '(':
                    j = close_of(statement, j)
                j += 1
            j += 1
        elif text == '[' and j + 1 < n and statement[j + 1][1] == '[':
            while j < n and not (statement[j][1] == ']' and j + 1 < n and statement[j + 1][1] == ']'):
                j += 1
            j += 2
        else:
            break
    return statement[j:]


def close_of(statement, j):
    """The index of the bracket that closes the one at j (or the last index)."""
    pairs = {'(': ')', '[': ']', '{': '}'}
    opening = statement[j][1]
    closing = pairs[opening]
    depth = 0
    n = len(statement)
    while j < n:
        t = statement[j][1]
        if t == opening:
            depth += 1
        elif t == closing:
            depth -= 1
            if not depth:
                return j
        j += 1
    return n - 1


def type_definition(statement):
    """(name or None, whether an unscoped enum) when the statement before a '{' opens a class, struct, union
    or enum body; else None."""
    head = skip_template_head(statement)
    while head and head[0][1] in ('static', 'inline', 'constexpr', 'const', 'typedef'):
        head = head[1:]
    if not head or head[0][1] not in TYPE_KEYS:
        return None
    if any(t[1] == '(' and head[i - 1][1] != 'alignas' for i, t in enumerate(head)):
        return None   # a function that returns an elaborated type
    unscoped = head[0][1] == 'enum' and not (len(head) > 1 and head[1][1] in ('class', 'struct'))
    rest = head[2:] if head[0][1] == 'enum' and not unscoped else head[1:]
    while rest and rest[0][1] in ('[', 'alignas'):
        if rest[0][1] == 'alignas':
            rest = rest[close_of(rest, 1) + 1:] if len(rest) > 1 else []
        else:
            rest = skip_template_head(rest)
    if not rest or rest[0][0] != 'id' or rest[0][1] in ('final',):
        return None, unscoped
    if len(rest) > 1 and rest[1][1] in ('<', '::'):
        return '', unscoped   # a specialisation or a nested type defined outside: no new name
    return rest[0], unscoped


def brace_definition(statement, scope, anonymous, statics, found):
    """Records what the declaration before a '{' at namespace scope defines; returns (whether the brace opens a
    type's body, whether an unscoped enum's in an anonymous namespace)."""
    typed = type_definition(statement)
    if typed is not None:
        name, unscoped = typed
        if anonymous and name:
            found.append((name[1], 'type', scope, name[2], None))
        return True, bool(anonymous and unscoped)
    function = function_name(statement)
    if function is not None:
        name, words = function
        local = anonymous or 'static' in words
        if local or (scope, name[1]) in statics:
            found.append((name[1], 'function', scope, name[2], None))
        return False, False
    if internal_variable(statement, anonymous):
        for name in declarators(statement):
            found.append((name[1], 'variable', scope, name[2], None))
    return False, False


def declaration(statement, scope, anonymous, statics, found):
    """Records what the declaration before a ';' at namespace scope declares with internal linkage."""
    first = statement[0][1]
    if first in ('using', 'typedef', 'template'):
        head = skip_template_head(statement)
        if head and head[0][1] == 'using' and len(head) > 3 and head[1][0] == 'id' and head[2][1] == '=':
            if anonymous:
                found.append((head[1][1], 'type', scope, head[1][2], ' '.join(t[1] for t in head[3:])))
            return
        if head and head[0][1] == 'typedef':
            if anonymous and '(' not in [t[1] for t in head] and head[-1][0] == 'id':
                found.append((head[-1][1], 'type', scope, head[-1][2], ' '.join(t[1] for t in head[1:-1])))
            return
        if not head or head[0][1] in ('using', 'typedef') or head is statement:
            return   # using-declarations and -directives, explicit instantiations
        statement = head
        first = statement[0][1]
    if first in ('static_assert', 'friend', 'extern', 'namespace', 'asm') or first in TYPE_KEYS:
        return
    function = function_name(statement)
    holds = function and parenthesis_holds(statement, function[0])
    if holds and holds != 'initialiser':
        name, words = function
        if 'static' in words and not anonymous:
            statics.add((scope, name[1]))
        if holds == 'parameters':
            return
    if internal_variable(statement, anonymous):
        for name in declarators(statement):
            found.append((name[1], 'variable', scope, name[2], None))


def internal_variable(statement, anonymous):
    """Whether a variable declared at namespace scope is the unit's own: in an anonymous namespace, static,
    or a constant object neither extern nor inline ('const char* k' is a variable pointer, 'const char* const
    k' a constant)."""
    if anonymous:
        return True
    specifiers = []
    for t in statement:
        if t[1] in ('=', '(', '{', '['):
            break
        specifiers.append(t[1])
    if 'static' in specifiers:
        return True
    if 'extern' in specifiers or 'inline' in specifiers or '&' in specifiers or 'volatile' in specifiers:
        return False
    if 'constexpr' in specifiers:
        return True
    pointer = max((i for i, t in enumerate(specifiers) if t == '*'), default=-1)
    return 'const' in specifiers[pointer + 1:]


def parenthesis_holds(statement, name):
    """'parameters', 'initialiser' or 'either' for the parenthesis after a declared name: 'Foo kX(Bar::kBaz)'
    may declare a function taking a Bar::kBaz or a variable initialised with one."""
    j = next(i for i, t in enumerate(statement) if t is name) + 1
    end = close_of(statement, j)
    inner = statement[j + 1:end]
    if not inner or [t[1] for t in inner] == ['void']:
        return 'parameters'
    holds = 'parameters'
    part = []
    for t in inner + [('op', ',', 0)]:
        if t[1] != ',':
            part.append(t)
            continue
        texts = [p[1] for p in part]
        if '=' in texts:
            part = part[:texts.index('=')]   # a default argument
        if any(p[0] in ('num', 'str', 'chr', 'raw') or (p[0] == 'op' and p[1] not in PARAM_OPS) for p in part):
            return 'initialiser'
        words = [p for p in part if p[0] == 'id']
        if all(p[0] == 'id' or p[1] == '::' for p in part) and not [w for w in words if w[1] in BUILTIN_TYPES]:
            if len([p for p in part if p[1] != '::']) == len(words) and words and \
                    all(part[k][1] == '::' for k in range(1, len(part), 2)):
                holds = 'either'   # one name, qualified or not: a type or a value
        part = []
    return holds


def declarators(statement):
    """The name tokens of the variables a declaration declares (before '{', '=' or ';')."""
    head = skip_template_head(statement)
    if not head or head[0][1] in ('using', 'typedef', 'friend', 'extern', 'static_assert', 'namespace', 'template'):
        return []
    names = []
    part = []
    depth = 0
    angle = 0
    initialising = False
    for t in head + [('op', ',', 0)]:
        text = t[1]
        if text in ('(', '[', '{'):
            depth += 1
        elif text in (')', ']', '}'):
            depth -= 1
        elif text == '<' and not initialising and part and part[-1][0] == 'id':
            angle += 1
        elif text == '>' and angle:
            angle -= 1
        elif text == '=' and not depth and not angle:
            initialising = True
        if text == ',' and not depth and not angle:
            name = declarator_name(part, first=not names)
            if name is None:
                if not names:
                    return []
            else:
                names.append(name)
            part = []
            initialising = False
            continue
        part.append(t)
    return names


def declarator_name(part, first):
    """The name token of one declarator: before its '=', its array bounds and its parenthesised initialiser."""
    end = len(part)
    depth = 0
    for i, t in enumerate(part):
        if t[1] in ('(', '[', '{'):
            depth += 1
        elif t[1] in (')', ']', '}'):
            depth -= 1
        elif t[1] == '=' and not depth:
            end = i
            break
    j = end - 1
    while j >= 0 and part[j][1] in (')', ']'):
        opening = '(' if part[j][1] == ')' else '['
        depth = 0
        while j >= 0:
            if part[j][1] in (')', ']'):
                depth += 1
            elif part[j][1] in ('(', '['):
                depth -= 1
                if not depth:
                    break
            j -= 1
        if part[j][1] != opening:
            return None
        j -= 1
        if opening == '(':
            break
    if j < 0 or part[j][0] != 'id' or part[j][1] in KEYWORDS:
        return None
    if j and part[j - 1][1] in ('::', '.', '->', '~'):
        return None   # a member or a name of another namespace defined here
    if first and not [t for t in part[:j] if t[0] == 'id' and t[1] not in SPECIFIERS]:
        return None   # no type: a macro's use
    return part[j]


def function_name(statement):
    """(name token, words before it) when the declaration declares a free function at namespace scope."""
    depth = 0
    angle = 0
    j = 0
    while j < len(statement):
        kind, text, _ = statement[j]
        if text == '=' and depth == 0 and angle == 0:
            return None   # a variable and its initialiser (a lambda, a brace list)
        if text == '<':
            angle += 1
        elif text == '>' and angle:
            angle -= 1
        elif text == '(':
            prev = statement[j - 1] if j else None
            if angle or (prev and prev[1] in NOT_NAMES):
                j = close_of(statement, j) + 1   # a template argument's or a specifier's parentheses
                continue
            if not prev or prev[0] != 'id':
                return None
            before = statement[:j - 1]
            if before and before[-1][1] == '::':
                return None   # a member or a function of a named namespace defined outside it
            if not [t for t in before if t[1] not in SPECIFIERS and t[1] not in ('[', ']')]:
                return None   # no return type: a macro's use (TEST(...) {) or a constructor
            words = {t[1] for t in before}
            if 'extern' in words or 'friend' in words or 'using' in words or 'typedef' in words:
                return None
            if not params_end_well(statement, j):
                return None
            return prev, words
        j += 1
    return None


def params_end_well(statement, open_at):
    """Whether what follows the parenthesis opened at open_at is what follows a function's parameters."""
    j = close_of(statement, open_at) + 1
    rest = [t[1] for t in statement[j:]]
    if not rest:
        return True
    if rest[0] in AFTER_PARAMS or rest[0] in ('->', '[', 'requires'):
        return True
    return False


def collide(a, b):
    """Whether two file-local names of different files take each other's place in one batch: functions of one
    name overload wherever they are (argument-dependent lookup crosses namespaces); other names when one's
    namespace is the other's or encloses it, as lookup from the inner one reaches the outer."""
    if a.kind == 'function' and b.kind == 'function':
        return True
    if a.alias is not None and a.alias == b.alias:
        return False   # one type named twice alike
    short, long_ = (a.scope, b.scope) if len(a.scope) <= len(b.scope) else (b.scope, a.scope)
    return long_[:len(short)] == short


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


Place = collections.namedtuple('Place', 'batch unit file local')   # where a batch holds a file-local name


def check(tree, root):
    """The problems found, one text each."""
    problems = []
    cache = {}

    def names(path):
        if path not in cache:
            cache[path] = local_names(path)
        return cache[path]

    by_target = collections.defaultdict(lambda: collections.defaultdict(list))  # target -> name -> [Place]
    read = {}   # batch -> the files its units read
    for unity, units in batches(tree).items():
        by_name = collections.defaultdict(list)   # name -> [Place]
        seen = set()
        for unit in units:
            for file in [unit] + [h for h in own_headers(unit, root, seen)]:
                for local in names(file):
                    by_name[local.name].append(Place(unity, unit, file, local))
        read[unity] = set(units) | seen
        for name, places in sorted(by_name.items()):
            by_target[target_of(unity)][name].extend(places)
            clashing = [p for p in places if any(q.file != p.file and collide(p.local, q.local) for q in places)]
            if not clashing:
                continue
            where = ', '.join(f'{rel(p.file, root)}:{p.local.line}' +
                              described(p.local.where(), '' if p.file == p.unit else f'in {rel(p.unit, root)}')
                              for p in clashing)
            problems.append(f'{rel(unity, tree)} ({target_of(unity)}): file-local "{name}" in '
                            f'{len({p.unit for p in clashing})} units of one batch: {where}')

    # Batches are slices of the target's units in source order: one unit added or taken out before two
    # namesakes in different batches can put them in one, in this tree or in one that compiles fewer tests.
    # A unit's own name counts against another unit's and against a header that a unit of another batch
    # reads (one both batches read clashes in the first already).
    def apart(own, other):
        return own.file == own.unit and own.batch != other.batch and own.file != other.file and \
            (other.file == other.unit or other.file not in read[own.batch]) and collide(own.local, other.local)

    for target, named in sorted(by_target.items()):
        for name, places in sorted(named.items()):
            clashing = [p for p in places if any(apart(p, q) or apart(q, p) for q in places)]
            if not clashing:
                continue
            where = ', '.join(f'{rel(p.file, root)}:{p.local.line}' +
                              described(os.path.basename(p.batch), p.local.where(),
                                        '' if p.file == p.unit else f'in {rel(p.unit, root)}')
                              for p in clashing)
            problems.append(f'{target}: file-local "{name}" in batched units of different batches: {where}')
    return problems


def described(*notes):
    notes = [n for n in notes if n]
    return f' ({", ".join(notes)})' if notes else ''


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
