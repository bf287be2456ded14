#!/usr/bin/env python3
"""Lists the units that must compile alone in unity builds, from a tree built without them
(cmake -DVELQUIN_UNITY=OFF): units of one target whose file-local functions share a name. In one batch
they become overloads of each other, and a call may silently take another file's (variables and types that
share a name clash at compile time instead). One unit of each such group stays in its batch.
Usage: tools/unity/alone.py <tree> <source root>"""
import collections, concurrent.futures, os, re, subprocess, sys

tree, root = sys.argv[1], os.path.realpath(sys.argv[2])
by_target = collections.defaultdict(lambda: collections.defaultdict(set))


def local_functions(obj):
    """The names of the file-local functions defined in the unit itself (a header's are one definition
    wherever it is included)."""
    out = subprocess.run(['nm', '-C', '-l', '--defined-only', obj], capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split(' ', 2)
        if len(parts) < 3 or parts[1] != 't' or '\t' not in parts[2]:
            continue
        name, where = parts[2].rsplit('\t', 1)
        if not re.search(r'\.(cpp|cc):\d+$', where) or '(' not in name or '{lambda' in name or name.startswith('_'):
            continue
        base = re.sub(r'\[abi:\w+\]', '', name).replace('(anonymous namespace)', '@')
        base = re.sub(r'\(.*$', '', base)          # parameters
        base = re.sub(r'<.*>$', '', base)          # template arguments
        if '@::' in base:
            base = base.split('@::')[-1]
        else:
            base = base.rsplit('::', 1)[-1]        # a static function of a named namespace
        if re.match(r'^[A-Za-z_]\w*$', base):      # members of file-local classes clash loudly
            names.add(base)
    return names


objects = []
for dirpath, _, files in os.walk(tree):
    if '.dir' not in dirpath or '/Unity' in dirpath or '/usr/' in dirpath:
        continue                                   # third-party code is never batched
    target = dirpath[:dirpath.index('.dir') + 4]
    objects += [(target, os.path.join(dirpath, f)) for f in files if f.endswith('.cpp.o')]
with concurrent.futures.ProcessPoolExecutor() as pool:
    for (target, obj), names in zip(objects, pool.map(local_functions, [o for _, o in objects], chunksize=4)):
        for base in names:
            by_target[target][base].add(os.path.relpath(obj, target)[:-2])
alone = set()
for target, names in by_target.items():
    for base, units in names.items():
        if len(units) < 2:
            continue
        for rel in sorted(units)[1:]:
            alone.add((target, rel))
# Object paths name the source under the target's source folder, or under the root for absolute ones.
for target, rel in sorted(alone):
    folder = os.path.dirname(os.path.relpath(target, tree))
    folder = os.path.dirname(folder) if folder.endswith('CMakeFiles') else folder
    path = os.path.normpath(os.path.join(folder, rel))
    if ('/' + rel).startswith(root + '/'):
        path = os.path.relpath('/' + rel, root)
    print(path)
