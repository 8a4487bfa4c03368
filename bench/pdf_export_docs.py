#!/usr/bin/python3
"""Document PDF export through the render engine beside LibreOffice, whole process, in one run: a
DOCX of about 100 pages and a one-paragraph DOCX written by src/tests/interop/make_flow_docx.py,
exported by `lumaro invoke document_export_pdf` (renderer "engine") and by
`soffice --headless --convert-to pdf`, each the best of RUNS runs, then the in-process figures of
bench_pdf_export_docs on the long document.

usage: pdf_export_docs.py BUILD_DIR [RUNS]   (BUILD_DIR of the release preset, e.g. build/release)
"""
import json
import os
import random
import subprocess
import sys
import tempfile

from pdf_export_slides import best

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_DOCX = os.path.join(HERE, "..", "src", "tests", "interop", "make_flow_docx.py")
WORDS = ["casa", "documento", "página", "texto", "linha", "quebra", "exemplo", "tabela", "sistema",
         "palavra", "montanha", "rio", "escritório", "fonte", "medida", "largura", "parágrafo", "margem"]


def make_docx(work, name, paragraphs, env):
    request = os.path.join(work, name + ".json")
    with open(request, "w", encoding="utf-8") as f:
        json.dump({"font": "Calibri", "size_pt": 11, "margin_cm": 2.5,
                   "paragraphs": [{"text": t} for t in paragraphs]}, f, ensure_ascii=False)
    docx = os.path.join(work, name + ".docx")
    subprocess.run(["/usr/bin/python3", MAKE_DOCX, request, docx], check=True, env=env)
    return docx


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    rnd = random.Random(7)
    texts = [" ".join(rnd.choice(WORDS) for _ in range(rnd.randint(20, 160))) for _ in range(680)]
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=os.path.join(work, "home"), XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_STATE_HOME=os.path.join(work, "state"))
        big = make_docx(work, "longo", texts, env)
        one = make_docx(work, "curto", texts[:1], env)
        args = json.dumps({"path": big, "outPath": os.path.join(work, "ours.pdf"), "format": "docs",
                           "renderer": "engine"})
        ours = best(runs, [os.path.join(build, "src", "lumaro"), "invoke", "document_export_pdf", args], env)
        pages = subprocess.run(["pdfinfo", os.path.join(work, "ours.pdf")], capture_output=True, text=True).stdout
        pages = next(line.split()[1] for line in pages.splitlines() if line.startswith("Pages:"))
        lo_out = os.path.join(work, "lo")
        theirs = best(runs, ["soffice", "--headless", "--convert-to", "pdf", "--outdir", lo_out, big], env)
        start_up = best(runs, ["soffice", "--headless", "--convert-to", "pdf", "--outdir", lo_out, one], env)
        print(f"pages                            {pages}")
        print(f"lumaro invoke, long document     {ours:8.1f} ms")
        print(f"soffice, long document           {theirs:8.1f} ms   ({theirs / ours:.1f}x ours)")
        print(f"soffice, one paragraph           {start_up:8.1f} ms")
        print(f"soffice net of its start-up      {theirs - start_up:8.1f} ms")
        subprocess.run([os.path.join(build, "bench", "bench_pdf_export_docs"), big], check=True, env=env)


if __name__ == "__main__":
    main()
