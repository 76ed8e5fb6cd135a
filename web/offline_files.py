#!/usr/bin/env python3
"""Finishes the page for playing offline, after the link: tells index.html the size and
SHA-256 of each file it loads (for its progress bar, and to ask for and check exactly this
build's files) and writes sw.js, the service worker, from its template with the build's
version and every file's size and SHA-256.

    offline_files.py PAGE_DIR SERVICE_WORKER_TEMPLATE

Run again on the same folder, it writes the same files (or new ones where a file changed)."""

import hashlib
import json
import re
import sys
from pathlib import Path

# What the page loads before the game runs, with its progress bar over all of them.
LOADED = ["index.js", "index.wasm", "index.data"]
# Everything the page needs offline.
PAGE = ["index.html", "manifest.webmanifest"] + LOADED


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    page = Path(sys.argv[1])
    template = Path(sys.argv[2]).read_text(encoding="utf-8")
    files = PAGE + sorted("icons/" + p.name for p in (page / "icons").glob("*.png"))
    for name in files:
        if not (page / name).is_file():
            sys.exit(f"offline_files.py: {page / name} is missing")

    loaded = {}
    for name in LOADED:
        data = (page / name).read_bytes()
        loaded[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    index = page / "index.html"
    html = index.read_text(encoding="utf-8")
    line = "var pageFiles = " + json.dumps(loaded, sort_keys=True) + ";  // written by the build"
    html, n = re.subn(r"var pageFiles = .*;  // written by the build", lambda _: line, html)
    if n != 1:
        sys.exit("offline_files.py: index.html has no line for the file sizes")
    index.write_text(html, encoding="utf-8")

    listed = {}
    for name in files:
        # The icon tool writes its files for its own user only; a server may run as another.
        (page / name).chmod(0o644)
        data = (page / name).read_bytes()
        listed[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    whole = "".join(f"{n} {f['sha256']}\n" for n, f in listed.items())
    version = hashlib.sha256(whole.encode()).hexdigest()[:16]
    build = json.dumps({"version": version, "files": listed}, sort_keys=True)
    worker, n = re.subn(r"const build = .*;  // written by the build",
                        lambda _: f"const build = {build};  // written by the build", template)
    if n != 1:
        sys.exit("offline_files.py: the template has no line for the build")
    (page / "sw.js").write_text(worker, encoding="utf-8")
    print(f"offline files: build {version}, {len(listed)} files")


if __name__ == "__main__":
    main()
