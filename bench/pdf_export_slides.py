#!/usr/bin/python3
"""Presentation PDF export beside LibreOffice, whole process, in one run: a 50-slide deck and a
one-slide deck written by src/tests/interop/make_slides_deck.py, exported by
`lumaro invoke document_export_pdf` and by `soffice --headless --convert-to pdf`, each the best of
RUNS runs, then the in-process figures of bench_pdf_export_slides on the 50-slide deck.

usage: pdf_export_slides.py BUILD_DIR [RUNS]   (BUILD_DIR of the release preset, e.g. build/release)
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_DECK = os.path.join(HERE, "..", "src", "tests", "interop", "make_slides_deck.py")


def best(runs, command, env):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, capture_output=True, env=env)
        times.append(time.perf_counter() - start)
    return min(times) * 1000


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_STATE_HOME=os.path.join(work, "state"))
        big, one = os.path.join(work, "d50"), os.path.join(work, "d1")
        subprocess.run(["/usr/bin/python3", MAKE_DECK, big, "50"], check=True, env=env)
        subprocess.run(["/usr/bin/python3", MAKE_DECK, one, "1"], check=True, env=env)
        with open(os.path.join(big, "input.json"), encoding="utf-8") as f:
            slides = json.load(f)
        args = json.dumps({"path": os.path.join(big, "deck.pptx"), "outPath": os.path.join(work, "ours.pdf"),
                           "format": "pptx", "slides": slides}, ensure_ascii=False)
        ours = best(runs, [os.path.join(build, "src", "lumaro"), "invoke", "document_export_pdf", args], env)
        lo_out = os.path.join(work, "lo")
        theirs = best(runs, ["soffice", "--headless", "--convert-to", "pdf", "--outdir", lo_out,
                             os.path.join(big, "deck.pptx")], env)
        start_up = best(runs, ["soffice", "--headless", "--convert-to", "pdf", "--outdir", lo_out,
                               os.path.join(one, "deck.pptx")], env)
        print(f"lumaro invoke, 50 slides        {ours:8.1f} ms")
        print(f"soffice, 50 slides              {theirs:8.1f} ms   ({theirs / ours:.1f}x ours)")
        print(f"soffice, 1 slide                {start_up:8.1f} ms")
        print(f"soffice net of its start-up     {theirs - start_up:8.1f} ms")
        subprocess.run([os.path.join(build, "bench", "bench_pdf_export_slides"), big], check=True, env=env)


if __name__ == "__main__":
    main()
