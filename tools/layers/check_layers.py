#!/usr/bin/env python3
"""Checks the project's #include graph: no file may reach a higher layer than its own, and no
group of files may include each other in a circle.

Usage: check_layers.py [REPO_ROOT [LAYERS_FILE]]

The layers are declared in layers.txt beside this script, or in LAYERS_FILE. A header and its source file count as
one unit (Knob.h and Knob.cpp are "Knob"), so a circle is found even where it runs through a .cpp.
Exits 1 and names every offending include or circle; prints one summary line when all is well.
"""

import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".mm")
SEARCHED_FOLDERS = ("framework", "product", "tests", "tools", "benchmarks")
# Folders that quoted includes are resolved against, after the including file's own folder.
INCLUDE_ROOTS = ("", "tests", "tools", "benchmarks")


class Layer:
    def __init__(self, name, uses, line):
        self.name = name
        self.uses = uses
        self.line = line
        self.patterns = []
        self.reachable = {name}


def read_layers(path):
    layers = []
    by_name = {}
    with open(path, encoding="utf-8") as text:
        for number, raw in enumerate(text, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            heading = re.fullmatch(r"\[([\w.-]+)\](?:\s+uses\s+(.+))?", line)
            if heading:
                uses = heading.group(2).split() if heading.group(2) else []
                layer = Layer(heading.group(1), uses, number)
                for used in uses:
                    if used not in by_name:
                        sys.exit(f"{path}:{number}: layer '{layer.name}' uses '{used}', which is not declared above it")
                    layer.reachable |= by_name[used].reachable
                if layer.name in by_name:
                    sys.exit(f"{path}:{number}: layer '{layer.name}' is declared twice")
                by_name[layer.name] = layer
                layers.append(layer)
            elif not layers:
                sys.exit(f"{path}:{number}: a pattern before the first [layer] heading")
            else:
                layers[-1].patterns.append(line)
    return layers


def unit_of(path):
    return os.path.splitext(path)[0]


def layer_of(unit, layers):
    """The layer whose pattern names the unit most precisely (the longest matching pattern)."""
    best, best_length = None, -1
    for layer in layers:
        for pattern in layer.patterns:
            if fnmatch.fnmatchcase(unit, pattern) and len(pattern) > best_length:
                best, best_length = layer, len(pattern)
    return best


def list_sources(root):
    sources = []
    for folder in SEARCHED_FOLDERS:
        for directory, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders[:] = [s for s in subfolders if not s.startswith(".")]
            for name in files:
                if name.endswith(SOURCE_ENDINGS):
                    sources.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(sources)


def resolve(root, including, target):
    candidates = [os.path.join(os.path.dirname(including), target)]
    candidates += [os.path.join(folder, target) for folder in INCLUDE_ROOTS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def find_circles(graph):
    """Tarjan's strongly connected components, iteratively; returns the groups of two or more."""
    index, low, on_stack, stack, circles = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1:
                    circles.append(sorted(group))
    return circles


def main(arguments):
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(arguments[0] if arguments else os.path.join(here, "..", ".."))
    layers = read_layers(arguments[1] if len(arguments) > 1 else os.path.join(here, "layers.txt"))
    problems = []
    graph = {}
    layered = 0

    for source in list_sources(root):
        unit = unit_of(source)
        graph.setdefault(unit, set())
        own_layer = layer_of(unit, layers)
        if source.startswith(("framework/", "product/")):
            if own_layer is None:
                problems.append(f"{source}: belongs to no layer")
            else:
                layered += 1
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as text:
            content = text.read()
        for match in INCLUDE.finditer(content):
            target = resolve(root, source, match.group(1))
            if target is None:
                continue
            target_unit = unit_of(target)
            if target_unit != unit:
                graph[unit].add(target_unit)
            target_layer = layer_of(target_unit, layers)
            if own_layer is not None and target_layer is not None and target_layer.name not in own_layer.reachable:
                line = content.count("\n", 0, match.start()) + 1
                problems.append(f"{source}:{line}: includes {target}, but layer '{own_layer.name}' may not use layer '{target_layer.name}'")

    for circle in find_circles(graph):
        problems.append("include circle between: " + ", ".join(circle))

    if problems:
        print("\n".join(problems))
        print(f"check_layers: {len(problems)} problem(s)")
        return 1
    print(f"check_layers: {len(graph)} units, {layered} layered files in {len(layers)} layers, no upward include, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
