#!/usr/bin/env python3
"""Checks the dependencies between the project's targets against allowed-edges.txt.

The link graph comes from CMake's --graphviz output, the targets' files from the part map that the build
writes (cmake/VelquinGraph.cmake). Each target's files are scanned for #include lines: including a file of
another target, or a header that the allowed-edges file assigns to a target, is an edge too, link or not.

Fails (exit 1) on:
  - an edge of a part (link or include) that no "allow" line lists; a part's tests may use what the part
    may use, and the part itself;
  - a "never" rule reached through any chain of edges;
  - an "allow" line that a "never" rule contradicts;
  - a cycle between targets.

  graphcheck.py --source <project> [--allowed <file>] [--work <dir>] [-D<var>=<value>...]
configures the project into a scratch folder (never an existing build tree) and checks it.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict, deque

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
EDGE = re.compile(r'^\s*"node\d+"\s*->\s*"node\d+".*//\s*(\S+)\s*->\s*(\S+)\s*$')
SCANNED = ('.h', '.hpp', '.cpp', '.cc', '.inl')


class Rules:
    """The allowed-edges file: allow lines, never rules, groups and header owners."""

    def __init__(self, path):
        self.allowed = defaultdict(set)   # from -> {to}
        self.never = []                   # (from, to, line)
        self.headers = []                 # (prefix, target)
        self.errors = []
        groups = {}

        def expand(word, lineno):
            if word.startswith('@'):
                if word[1:] not in groups:
                    self.errors.append(f'{path}:{lineno}: unknown group {word}')
                    return []
                return groups[word[1:]]
            return [word]

        with open(path, encoding='utf-8') as f:
            for lineno, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                words = line.split()
                kind = words[0]
                if kind == 'group' and len(words) >= 3 and words[2] == '=':
                    groups[words[1]] = [t for w in words[3:] for t in expand(w, lineno)]
                elif kind == 'headers' and len(words) >= 3:
                    self.headers += [(prefix, words[1]) for prefix in words[2:]]
                elif kind in ('allow', 'never'):
                    edge, _, reason = line.partition(' : ')
                    left, arrow, right = edge[len(kind):].partition('->')
                    sources = [t for w in left.split() for t in expand(w, lineno)]
                    targets = [t for w in right.split() for t in expand(w, lineno)]
                    # Every line says why.
                    if not arrow or not sources or not targets or not reason.strip():
                        self.errors.append(f'{path}:{lineno}: expected "{kind} <from>... -> <to>... : <why>"')
                        continue
                    for s in sources:
                        for t in targets:
                            if kind == 'allow':
                                self.allowed[s].add(t)
                            else:
                                self.never.append((s, t, lineno))
                else:
                    self.errors.append(f'{path}:{lineno}: cannot read "{line}"')
        for s, t, lineno in self.never:
            if t in self.allowed.get(s, ()):
                self.errors.append(f'{path}:{lineno}: {s} -> {t} is both allowed and never allowed')

    def header_owner(self, name):
        for prefix, target in self.headers:
            if name.startswith(prefix):
                return target
        return None


def read_parts(path):
    """The part map: root folder, and per target its kind and absolute file paths."""
    root, targets = None, {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'root':
                root = fields[1]
            elif fields[0] == 'target':
                name, kind, folder = fields[1:4]
                files = [os.path.normpath(os.path.join(folder, s)) for s in fields[4:] if s]
                targets[name] = (kind, files)
    return root, targets


def read_links(path, known):
    links = set()
    with open(path, encoding='utf-8') as f:
        for line in f:
            m = EDGE.match(line)
            if m and m.group(1) in known and m.group(2) in known and m.group(1) != m.group(2):
                links.add((m.group(1), m.group(2)))
    return links


def scan_includes(root, targets, rules):
    """Include edges: (from, to) -> first 'file:line: #include ...' seen."""
    owner = {}
    for name, (kind, files) in targets.items():
        for f in files:
            owner.setdefault(f, name)
    edges = {}
    for name, (kind, files) in targets.items():
        if kind == 'platform':
            continue
        seen = set()
        todo = deque(f for f in files if f.endswith(SCANNED))
        while todo:
            path = todo.popleft()
            if path in seen or not os.path.isfile(path):
                continue
            seen.add(path)
            with open(path, encoding='utf-8', errors='replace') as f:
                for lineno, text in enumerate(f, 1):
                    m = INCLUDE.match(text)
                    if not m:
                        continue
                    quote, included = m.groups()
                    target = None
                    if quote == '"':
                        for base in (os.path.dirname(path), root):
                            candidate = os.path.normpath(os.path.join(base, included))
                            if os.path.isfile(candidate):
                                target = owner.get(candidate)
                                if target is None:
                                    todo.append(candidate)  # a test's own helper: its includes count
                                break
                    if target is None:
                        target = rules.header_owner(included)
                    if target and target != name:
                        where = f'{os.path.relpath(path, root)}:{lineno}: {text.strip()}'
                        edges.setdefault((name, target), where)
    return edges


def part_of(name, targets):
    """The part whose rules a target follows: a part's tests follow the part's."""
    if targets.get(name, ('',))[0] == 'test' and name.endswith('_tests'):
        return name[:-len('_tests')]
    return name


def find_cycles(graph):
    """One report per cycle found by a depth-first walk: parts must form layers."""
    problems, state = [], {}

    def walk(node, stack):
        state[node] = 'open'
        stack.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == 'open':
                cycle = stack[stack.index(nxt):] + [nxt]
                problems.append('cycle ' + ' -> '.join(cycle))
            elif nxt not in state:
                walk(nxt, stack)
        stack.pop()
        state[node] = 'done'

    for node in sorted(list(graph)):
        if node not in state:
            walk(node, [])
    return problems


def check(root, targets, links, includes, rules):
    problems = list(rules.errors)
    edges = defaultdict(list)  # (from, to) -> evidence
    for e in sorted(links):
        edges[e].append('link')
    for e, where in sorted(includes.items()):
        edges[e].append('include ' + where)

    for (src, dst), evidence in sorted(edges.items()):
        if targets[src][0] == 'platform':
            continue
        part = part_of(src, targets)
        if dst == part or dst in rules.allowed.get(src, ()) or dst in rules.allowed.get(part, ()):
            continue
        problems.append(f'forbidden edge {src} -> {dst} (not in the allowed edges): ' + '; '.join(evidence))

    graph = defaultdict(set)
    for src, dst in edges:
        graph[src].add(dst)
    problems += find_cycles(graph)
    for name in sorted(targets):
        part = part_of(name, targets)
        rules_here = [(t, lineno) for s, t, lineno in rules.never if s == part]
        if not rules_here:
            continue
        # Breadth-first from the target, remembering the way to each reached target.
        came_from = {name: None}
        todo = deque([name])
        while todo:
            node = todo.popleft()
            for nxt in sorted(graph[node]):
                if nxt not in came_from:
                    came_from[nxt] = node
                    todo.append(nxt)
        for forbidden, lineno in rules_here:
            if forbidden in came_from and forbidden != name:
                way, node = [], forbidden
                while node is not None:
                    way.append(node)
                    node = came_from[node]
                chain = ' -> '.join(reversed(way))
                first = (way[-1], way[-2])
                problems.append(f'never-rule {part} -> {forbidden} (allowed-edges line {lineno}) broken by '
                                f'{chain}; first step: ' + '; '.join(edges[first]))
    return problems


def configure(source, work, defines):
    build = os.path.join(work, 'build')
    os.makedirs(build, exist_ok=True)
    # One graph file only, without the per-target ones.
    with open(os.path.join(build, 'CMakeGraphVizOptions.cmake'), 'w') as f:
        f.write('set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n')
    dot = os.path.join(work, 'targets.dot')
    cmd = ['cmake', '-S', source, '-B', build, f'--graphviz={dot}'] + [f'-D{d}' for d in defines]
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stdout)
        raise SystemExit(f'graphcheck: configuring {source} failed')
    return dot, os.path.join(build, 'velquin-parts.txt')


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--source', required=True, help='the CMake project to check')
    parser.add_argument('--allowed', default=os.path.join(HERE, 'allowed-edges.txt'))
    parser.add_argument('--work', help='scratch folder (default: a temporary one)')
    parser.add_argument('-D', dest='defines', action='append', default=[], help='a cache entry for configuring')
    args = parser.parse_args(argv)

    rules = Rules(args.allowed)
    with tempfile.TemporaryDirectory(prefix='graphcheck-') as tmp:
        dot, parts = configure(os.path.abspath(args.source), args.work or tmp, args.defines)
        root, targets = read_parts(parts)
        links = read_links(dot, set(targets))
        includes = scan_includes(root, targets, rules)
    problems = check(root, targets, links, includes, rules)
    for p in problems:
        print('graphcheck: ' + p)
    print(f'graphcheck: {len(targets)} targets, {len(links)} links, {len(includes)} include edges, '
          f'{len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
