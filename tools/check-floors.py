#!/usr/bin/env python3
"""Fails when a folder of the plug-in includes a folder on its own or a higher floor.

Usage: check-floors.py PLUGIN_DIR   (reads PLUGIN_DIR/floors.txt)

Every file is named with the line of each include that breaks the floors. An allow line
("allow FILE HEADER") lets exactly that file include that header; an allow line that no longer
matches an include fails too, so the list stays what the code does.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([a-z]+)/([^"]+)"|<KivChat/([a-z]+)/([^>]+)>)')


def read_floors(path):
    floors, allowed, problems = {}, set(), []
    level = 0
    with open(path, encoding='utf-8') as lines:
        for number, line in enumerate(lines, 1):
            words = line.split('#', 1)[0].split()
            if not words:
                continue
            if words[0] == 'allow':
                if len(words) != 3:
                    problems.append(f'{path}:{number}: an allow line names a file and a header')
                else:
                    allowed.add((words[1], words[2]))
                continue
            for folder in words:
                if folder in floors:
                    problems.append(f'{path}:{number}: {folder} is on two floors')
                floors[folder] = level
            level += 1
    return floors, allowed, problems


def check(root):
    floors, allowed, problems = read_floors(os.path.join(root, 'floors.txt'))
    used = set()
    for dirpath, _, files in sorted(os.walk(root)):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, name)
            relative = os.path.relpath(path, root).replace(os.sep, '/')
            folder = relative.split('/', 1)[0]
            if folder not in floors:
                problems.append(f'{relative}: folder {folder} is on no floor of floors.txt')
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1) or match.group(3)
                    header = f'{target}/{match.group(2) or match.group(4)}'
                    if target == folder:
                        continue
                    if target not in floors:
                        problems.append(f'{relative}:{number}: includes {header}, of a folder on no floor')
                    elif floors[target] >= floors[folder]:
                        if (relative, header) in allowed:
                            used.add((relative, header))
                            continue
                        where = 'the same' if floors[target] == floors[folder] else 'a higher'
                        problems.append(f'{relative}:{number}: {folder} includes {header}, on {where} floor')
    for relative, header in sorted(allowed - used):
        problems.append(f'floors.txt: allow {relative} {header} matches no upward include')
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
