#!/usr/bin/env python3
"""Writes a deterministic home-like folder tree for the benchmarks.

  bench/make-home-tree.py DEST [--files N] [--seed S]
  bench/make-home-tree.py DEST --npm-projects N [--seed S]

DEST must not exist or be an empty folder. About N file entries (regular files, hard-link names and
symbolic links; default 100,000) are spread over what a developer's and musician's home holds:

  Projects/     dependency trees (nested node_modules with scoped packages, .bin links, identical
                licence files, hard links into a package store) and build output (object files,
                DerivedData-like and cargo-like target folders)
  Developer/    repositories: .git with fanned-out objects, refs and packs, and a working tree
  Music/        music projects (Logic-like .logicx packages, Ableton-like project folders with
                samples) and Library/Audio/Plug-Ins bundles (.component, .vst3) with links inside,
                one of which leads out of its bundle
  Documents/    documents with non-ASCII, long, spaced and newline names, a few invalid UTF-8
                bytes, a deep chain of folders, dangling links and a link loop

With --npm-projects the home holds only N small npm projects, Projects/app-<n>, as npm installs
them (a lock file, a few packages, a nested one, .bin links; about 20 entries a project), every
tenth as pnpm does (hard links into a content store, links to the packages).

The same N and seed always give the same tree: names, bytes, modification times and links. A JSON
summary of what was written is printed on stdout.
"""
import argparse
import json
import os
import random
import sys

EPOCH = 1_546_300_800  # 2019-01-01: modification times fall in the five years after it
SPAN = 5 * 365 * 86400

# Shares of the file entries per kind of content, in the order the tree is written.
SHARES = (
    ('dependencies', 0.45),
    ('build', 0.15),
    ('repositories', 0.12),
    ('music', 0.10),
    ('plugins', 0.06),
    ('documents', 0.12),
)

LICENSE = b'MIT License\n\nPermission is hereby granted, free of charge, to any person obtaining a copy.\n' * 8
WORDS = ('alpha', 'bravo', 'core', 'delta', 'echo', 'flux', 'grid', 'helix', 'ion', 'jade', 'kite', 'lumen',
         'mesa', 'nova', 'orbit', 'pixel', 'quark', 'relay', 'sigma', 'tempo', 'umbra', 'vector', 'wave', 'zen')
DOCUMENT_NAMES = ('Résumé', 'Überweisung', 'naïve café', '日本語のメモ', '한국어 문서', 'Ελληνικά', 'emoji 🎵 notes',
                  'quarterly report', 'Tax 2023', 'invoice #42')


class Writer:
    """Writes entries below the destination and counts them (folders are counted on disk at the
    end); every byte comes from one seeded generator."""

    def __init__(self, root: bytes, seed: int):
        self.root = root
        self.random = random.Random(seed)
        self.counts = {'files': 0, 'hard_links': 0, 'symlinks': 0, 'bytes': 0}

    def entries(self) -> int:
        return self.counts['files'] + self.counts['hard_links'] + self.counts['symlinks']

    def path(self, relative) -> bytes:
        return os.path.join(self.root, os.fsencode(relative) if isinstance(relative, str) else relative)

    def folder(self, relative):
        os.makedirs(self.path(relative), exist_ok=True)

    def mtime(self, path: bytes):
        when = EPOCH + self.random.randrange(SPAN)
        os.utime(path, (when, when), follow_symlinks=False)

    def file(self, relative, size=None, data=None):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is None:
            if size is None:
                size = 0 if self.random.random() < 0.03 else self.random.randrange(1, 4096)
            data = self.random.randbytes(size)
        with open(path, 'xb') as out:
            out.write(data)
        self.mtime(path)
        self.counts['files'] += 1
        self.counts['bytes'] += len(data)

    def mid_size(self, relative):
        """A file of 64 KiB to 1 MiB, sizes spread evenly on a log scale."""
        self.file(relative, size=int(2 ** self.random.uniform(16, 20)))

    def hard_link(self, existing, relative):
        target = self.path(relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(self.path(existing), target)
        self.counts['hard_links'] += 1

    def symlink(self, target, relative):
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        os.symlink(target, path)
        self.mtime(path)
        self.counts['symlinks'] += 1

    def name(self, parts=2):
        return '-'.join(self.random.choice(WORDS) for _ in range(parts))


def dependencies(w: Writer, budget: int):
    """Projects/<app>/node_modules: packages nested up to four levels, a store of hard links."""
    app = 0
    while budget > 0:
        app += 1
        modules = f'Projects/web-app-{app}/node_modules'
        w.file(f'Projects/web-app-{app}/package.json', data=b'{"name": "web-app", "private": true}\n')
        budget -= 1
        stack = [(modules, 0)]
        while stack and budget > 0:
            folder, depth = stack.pop()
            for _ in range(w.random.randrange(3, 9)):
                if budget <= 0:
                    break
                scoped = w.random.random() < 0.15
                name = (f'@{w.random.choice(WORDS)}/' if scoped else '') + w.name()
                package = f'{folder}/{name}'
                if os.path.exists(w.path(package)):
                    continue
                w.file(f'{package}/package.json', data=f'{{"name": "{name}", "version": "1.0.0"}}\n'.encode())
                w.file(f'{package}/LICENSE', data=LICENSE)
                w.file(f'{package}/README.md')
                budget -= 3
                for index in range(w.random.randrange(2, 12)):
                    w.file(f'{package}/lib/{w.random.choice(WORDS)}-{index}.js')
                    budget -= 1
                if w.random.random() < 0.3:
                    w.file(f'{package}/bin/cli.js')
                    w.symlink(f'../{name}/bin/cli.js', f'{folder}/.bin/{name.replace("/", "-")}')
                    budget -= 2
                if w.random.random() < 0.1:
                    store = f'Projects/web-app-{app}/.pnpm-store'
                    w.hard_link(f'{package}/LICENSE', f'{store}/{w.counts["hard_links"]}-{name.replace("/", "+")}-LICENSE')
                    budget -= 1
                if depth < 4 and w.random.random() < 0.35:
                    stack.append((f'{package}/node_modules', depth + 1))


def build_output(w: Writer, budget: int):
    """Object files and products in build/, DerivedData-like and cargo-like target folders."""
    project = 0
    while budget > 0:
        project += 1
        kind = project % 3
        if kind == 0:
            base = f'Projects/android-{project}/build/intermediates/javac/debug/classes'
        elif kind == 1:
            base = f'Library/Developer/Xcode/DerivedData/App{project}-{w.random.getrandbits(40):010x}/Build/Intermediates.noindex/App.build/Debug/App.build/Objects-normal/x86_64'
        else:
            base = f'Developer/crate-{project}/target/debug/deps'
        for index in range(min(budget, w.random.randrange(50, 400))):
            w.file(f'{base}/{w.name()}-{index}.o')
            budget -= 1
        w.mid_size(f'{base}/../product-{project}.bin')
        budget -= 1


def repositories(w: Writer, budget: int):
    """Developer/<repo>: .git with objects fanned out by their first two hexadecimal digits."""
    repo = 0
    while budget > 0:
        repo += 1
        git = f'Developer/repo-{repo}/.git'
        w.file(f'{git}/HEAD', data=b'ref: refs/heads/main\n')
        w.file(f'{git}/config', data=b'[core]\n\trepositoryformatversion = 0\n')
        w.file(f'{git}/refs/heads/main', data=b'%040x\n' % w.random.getrandbits(160))
        w.mid_size(f'{git}/objects/pack/pack-{w.random.getrandbits(160):040x}.pack')
        budget -= 4
        for _ in range(min(budget, w.random.randrange(100, 800))):
            digest = f'{w.random.getrandbits(160):040x}'
            w.file(f'{git}/objects/{digest[:2]}/{digest[2:]}')
            budget -= 1
        for index in range(min(max(budget, 0), w.random.randrange(10, 60))):
            w.file(f'Developer/repo-{repo}/src/{w.random.choice(WORDS)}/{w.name()}-{index}.c')
            budget -= 1


def music(w: Writer, budget: int):
    """Music/: Logic-like packages and Ableton-like project folders with recorded audio."""
    song = 0
    while budget > 0:
        song += 1
        if song % 2:
            package = f'Music/Logic/Song {song}.logicx'
            w.file(f'{package}/Alternatives/000/ProjectData')
            w.file(f'{package}/Resources/ProjectInformation.plist')
            files = min(budget, w.random.randrange(5, 40))
            for index in range(files):
                w.file(f'{package}/Media/Audio Files/Take {index}.wav')
            budget -= files + 2
        else:
            project = f'Music/Ableton/Song {song} Project'
            w.file(f'{project}/Song {song}.als')
            w.mid_size(f'{project}/Samples/Recorded/Bounce {song}.aif')
            files = min(budget, w.random.randrange(5, 40))
            for index in range(files):
                w.file(f'{project}/Samples/Imported/{w.name()} {index}.aif')
            budget -= files + 2


def plugins(w: Writer, budget: int):
    """Library/Audio/Plug-Ins: bundles with binaries, resources and links inside them."""
    bundle = 0
    while budget > 0:
        bundle += 1
        name = f'{w.name(1).capitalize()}Synth{bundle}'
        if bundle % 2:
            contents = f'Library/Audio/Plug-Ins/Components/{name}.component/Contents'
        else:
            contents = f'Library/Audio/Plug-Ins/VST3/{name}.vst3/Contents'
        w.file(f'{contents}/Info.plist', data=b'<?xml version="1.0"?><plist><dict/></plist>\n')
        w.mid_size(f'{contents}/MacOS/{name}')
        w.symlink(f'MacOS/{name}', f'{contents}/Binary')
        files = min(budget, w.random.randrange(5, 60))
        for index in range(files):
            w.file(f'{contents}/Resources/preset-{index}.png')
        budget -= files + 3
        if bundle % 7 == 0:
            w.symlink('/Library/Application Support/Shared Samples', f'{contents}/Resources/Samples')
            budget -= 1


def documents(w: Writer, budget: int):
    """Documents/: awkward names, a deep chain of folders and unusual links."""
    w.folder('Documents/chain/' + '/'.join(['d'] * 100))
    w.file('Documents/chain/' + '/'.join(['d'] * 100) + '/bottom.txt')
    w.symlink('missing-target.txt', 'Documents/dangling link')
    w.symlink('..', 'Documents/loop')
    w.file(b'Documents/invalid-\xff\xfe-bytes.txt')
    w.file('Documents/line\nbreak.txt')
    w.file('Documents/' + 'long-name-' * 24 + '.txt')
    budget -= 7
    index = 0
    while budget > 0:
        index += 1
        folder = w.random.choice(('Documents', 'Documents/Archive', 'Pictures/Holiday', '.config/editor'))
        name = w.random.choice(DOCUMENT_NAMES)
        if index % 200 == 0:
            w.mid_size(f'{folder}/{name} {index}.pdf')
        else:
            w.file(f'{folder}/{name} {index}.txt')
        budget -= 1


WRITERS = {'dependencies': dependencies, 'build': build_output, 'repositories': repositories, 'music': music,
           'plugins': plugins, 'documents': documents}


def npm_projects(w: Writer, count: int):
    """Projects/app-<n>: many small projects as npm and pnpm install them. npm's: a lock file and a
    node_modules of a few packages, one of them with a nested copy of a dependency in another
    version, and .bin links. Every tenth is pnpm's: node_modules/.pnpm holds the packages, their
    files hard links into the content store below ~/.local/share/pnpm, and node_modules/<name> is a
    link to the package there."""
    store = '.local/share/pnpm/store/v3/files'
    stored = []  # the store's files, which several pnpm projects link to
    for app in range(1, count + 1):
        project = f'Projects/app-{app:05d}'
        w.file(f'{project}/package.json', data=b'{"name": "app", "private": true}\n')
        w.file(f'{project}/package-lock.json', data=b'{"name": "app", "lockfileVersion": 3}\n')
        w.file(f'{project}/index.js')
        modules = f'{project}/node_modules'
        names = sorted({w.name() for _ in range(w.random.randrange(2, 4))})
        if app % 10 == 0:
            for name in names:
                package = f'{modules}/.pnpm/{name}@1.0.0/node_modules/{name}'
                for file in ('package.json', 'index.js'):
                    if len(stored) < 64 or w.random.random() < 0.2:
                        stored.append(f'{store}/{len(stored):02x}/{w.random.getrandbits(64):016x}')
                        w.file(stored[-1])
                    w.hard_link(w.random.choice(stored), f'{package}/{file}')
                w.symlink(f'.pnpm/{name}@1.0.0/node_modules/{name}', f'{modules}/{name}')
            w.file(f'{modules}/.modules.yaml', data=b'layoutVersion: 5\n')
            continue
        w.file(f'{modules}/.package-lock.json', data=b'{"name": "app", "lockfileVersion": 3}\n')
        for index, name in enumerate(names):
            package = f'{modules}/{name}'
            w.file(f'{package}/package.json', data=f'{{"name": "{name}", "version": "1.0.0"}}\n'.encode())
            w.file(f'{package}/index.js')
            w.file(f'{package}/LICENSE', data=LICENSE)
            if index == 0:
                w.file(f'{package}/bin/cli.js')
                w.symlink(f'../{name}/bin/cli.js', f'{modules}/.bin/{name}')
            if index == 1 and w.random.random() < 0.5:
                nested = f'{package}/node_modules/{names[0]}'
                w.file(f'{nested}/package.json', data=f'{{"name": "{names[0]}", "version": "0.9.0"}}\n'.encode())
                w.file(f'{nested}/index.js')


def census(root: bytes):
    """Folders (the root included) and allocated bytes of what is on disk, without following links."""
    folders, allocated = 0, 0
    for folder, subfolders, files in os.walk(root):
        folders += 1
        allocated += os.lstat(folder).st_blocks * 512
        for name in files + [s for s in subfolders if os.path.islink(os.path.join(folder, s))]:
            allocated += os.lstat(os.path.join(folder, name)).st_blocks * 512
    return folders, allocated


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('dest')
    parser.add_argument('--files', type=int, default=100_000, help='file entries to write (default 100,000)')
    parser.add_argument('--npm-projects', type=int, help='write only this many small npm projects')
    parser.add_argument('--seed', type=int, default=1)
    arguments = parser.parse_args()
    if arguments.npm_projects is None and arguments.files < 100:
        parser.error('--files must be at least 100')
    root = os.fsencode(os.path.abspath(arguments.dest))
    if os.path.lexists(root) and (not os.path.isdir(root) or os.path.islink(root) or os.listdir(root)):
        parser.error(f'{arguments.dest} exists and is not an empty folder')
    os.makedirs(root, exist_ok=True)

    writer = Writer(root, arguments.seed)
    if arguments.npm_projects is not None:
        npm_projects(writer, arguments.npm_projects)
    else:
        for kind, share in SHARES:
            WRITERS[kind](writer, int(arguments.files * share))
    folders, allocated = census(root)
    writer.counts['folders'] = folders
    summary = dict(writer.counts, entries=writer.entries() + folders, allocated=allocated)
    json.dump(summary, sys.stdout, sort_keys=True)
    sys.stdout.write('\n')


if __name__ == '__main__':
    main()
