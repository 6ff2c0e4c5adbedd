#!/usr/bin/env python3
"""Reads every RTF file of the reference corpus with rtfdump and compares the
text with the reference converter's (rtf-compare --strip-labels --split-tabs).

Fails when fewer than 95% of the files reach a similarity of 0.98, or when any
file shows a control word or the content of a skipped destination (long runs
of hexadecimal picture or theme data) that the reference does not show.
Exits 77 (skipped) when the corpus or rtf-compare is not there.

usage: rtf_corpus_check.py RTFDUMP CORPUS_DIR RTF_COMPARE
"""
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77
THRESHOLD = 0.98
REQUIRED_SHARE = 0.95
# A control word or a group start the reader should have consumed, or a run
# of hex digits from a picture, theme or object it should have skipped.
LEAK = re.compile(r"\\[a-zA-Z]{2,}-?\d*|\{\\\*|[0-9a-fA-F]{40,}")
RATIO = re.compile(r"char ratio (\d+\.\d+)")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    rtfdump, corpus, compare = sys.argv[1:]
    if not os.path.isdir(corpus) or not os.path.isfile(compare):
        print(f"corpus or rtf-compare missing ({corpus}, {compare}): skipped")
        return SKIP
    files = sorted(f for f in os.listdir(corpus) if f.endswith(".rtf"))
    if not files:
        print(f"no RTF files in {corpus}: skipped")
        return SKIP

    passed = 0
    leaks = []
    with tempfile.TemporaryDirectory() as tmp:
        for name in files:
            path = os.path.join(corpus, name)
            ours = os.path.join(tmp, name[:-4] + ".txt")
            dump = subprocess.run([rtfdump, path], capture_output=True, timeout=60)
            if dump.returncode != 0:
                print(f"{name}: rtfdump failed ({dump.returncode}): {dump.stderr.decode(errors='replace')}")
                continue
            with open(ours, "wb") as out:
                out.write(dump.stdout)
            # rtfdump writes a table row on one line, its cells separated by
            # tabs; the reference gives each cell a line of its own. Tabs count
            # as line breaks on both sides.
            result = subprocess.run([sys.executable, compare, "--strip-labels", "--split-tabs", path, ours],
                                    capture_output=True, text=True, timeout=120)
            match = RATIO.search(result.stdout)
            ratio = float(match.group(1)) if match else 0.0
            ok = ratio >= THRESHOLD
            passed += ok

            expected_path = path[:-4] + ".expected.txt"
            expected = ""
            if os.path.exists(expected_path):
                with open(expected_path, encoding="utf-8", errors="replace") as f:
                    expected = f.read()
            text = dump.stdout.decode("utf-8", errors="replace")
            leaked = sorted({m for m in LEAK.findall(text) if m not in expected})
            if leaked:
                leaks.append(name)
            print(f"{'ok  ' if ok else 'LOW '} {ratio:.4f}  {name}"
                  + (f"  LEAK: {' '.join(leaked[:5])}" if leaked else ""))
            if not ok:
                print("\n".join("      " + line for line in result.stdout.splitlines()[1:12]))

    share = passed / len(files)
    print(f"{passed} of {len(files)} files at {THRESHOLD} or more ({share:.0%}); "
          f"{len(leaks)} with leaked control words or skipped data")
    return 0 if share >= REQUIRED_SHARE and not leaks else 1


if __name__ == "__main__":
    sys.exit(main())
