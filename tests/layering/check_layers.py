#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own, or an
operating-system header in a library folder other than platform/, or
draws with OpenGL itself outside display/ and platform/.

Drawing goes through the drawing layer (display/draw/): only display/ and
platform/ (where the context is made) include OpenGL's headers or call gl*
and glu* functions.

The allowed directions are the q2<folder> links in the top CMakeLists.txt:
a folder may include itself and every folder its library links, directly or
through others. tools/ stands on top and may include every library folder; like every
folder but platform/, it reaches the operating system only through platform/.
    check_layers.py REPOSITORY_ROOT
"""
import os
import re
import sys

LINK = re.compile(r"^\s*target_link_libraries\(q2(\w+)\s+PUBLIC\s+([^)]*)\)", re.M)
FOLDER = re.compile(r"^\s*foreach\(folder\s+([^)]*)\)", re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# Headers that talk to the operating system, its window or its audio device.
OS_HEADERS = re.compile(r"^(unistd\.h|fcntl\.h|strings\.h|dirent\.h|sys/.*|windows\.h|"
                        r"pthread\.h|chrono|thread|ctime|time\.h|SDL.*|emscripten.*)$")
SOURCE_SUFFIXES = (".cpp", ".h")
GL_HEADER = re.compile(r"^(GL|GLES\d*|EGL|KHR)/")
GL_CALL = re.compile(r"\b(gl|glu)[A-Z]\w*\s*\(")
GL_FOLDERS = ("display", "platform")
LINE_COMMENT = re.compile(r"//.*")


def read_layers(root):
    text = open(os.path.join(root, "CMakeLists.txt")).read()
    folders = FOLDER.search(text).group(1).split()
    direct = {folder: set() for folder in folders}
    for user, used in LINK.findall(text):
        direct[user] |= {name[2:] for name in used.split() if name.startswith("q2")}
    allowed = {}
    for folder in folders:
        reach, todo = {folder}, [folder]
        while todo:
            for below in direct.get(todo.pop(), ()):
                if below in reach:
                    continue
                reach.add(below)
                todo.append(below)
        allowed[folder] = reach
    for folder in folders:
        for below in allowed[folder] - {folder}:
            if folder in allowed[below]:
                sys.exit(f"layers: {folder} and {below} use each other")
    allowed["tools"] = set(folders) | {"tools"}
    return allowed


def uses_gl(text):
    """The first line that includes an OpenGL header or calls gl*, else 0."""
    for number, line in enumerate(text.split("\n"), 1):
        match = INCLUDE.match(line)
        if match and GL_HEADER.match(match.group(2)):
            return number
        if GL_CALL.search(LINE_COMMENT.sub("", line)):
            return number
    return 0


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    allowed = read_layers(root)
    faults = []
    for folder, may_include in sorted(allowed.items()):
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(base, name)
                where = os.path.relpath(path, root)
                if folder not in GL_FOLDERS:
                    gl_line = uses_gl(open(path, errors="replace").read())
                    if gl_line:
                        faults.append(f"{where}:{gl_line}: only display/ and platform/ use OpenGL; draw through display/draw/")
                for number, line in enumerate(open(path, errors="replace"), 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    quote, header = match.groups()
                    if quote == '"' and "/" in header:
                        target = header.split("/", 1)[0]
                        if target in allowed and target not in may_include:
                            faults.append(f"{where}:{number}: {folder}/ may not include {header}")
                    elif quote == "<" and folder != "platform" and OS_HEADERS.match(header):
                        faults.append(f"{where}:{number}: only platform/ includes <{header}>")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against the layers")
        return 1
    print("layers: " + ", ".join(f"{f} -> {' '.join(sorted(allowed[f] - {f})) or '-'}" for f in allowed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
