# Writes a document of about 200 pages with python-docx, for the docs_wml_read benchmark:
# headings, paragraphs of mixed formatting, bulleted and numbered items, and a table every few
# pages. Run with Debian's own python3: /usr/bin/python3 bench/docs_wml_make_200_pages.py OUT.docx
# [TIMES] (TIMES copies of the chapters, for measuring how reading time grows with length).
import sys
import docx
from docx.shared import Pt

WORDS = ('o relatório descreve as vendas do trimestre com detalhes sobre cada região e os '
         'resultados obtidos pelas equipes comerciais ao longo do período analisado').split()

def sentence(seed, n):
    return ' '.join(WORDS[(seed + i * 7) % len(WORDS)] for i in range(n))

times = int(sys.argv[2]) if len(sys.argv) > 2 else 1
d = docx.Document()
for page in range(212 * times):
    d.add_heading(f'Capítulo {page + 1}', 1 if page % 10 == 0 else 2)
    for k in range(4):
        p = d.add_paragraph(sentence(page + k, 40) + ' ')
        r = p.add_run(sentence(page * 3 + k, 12))
        r.bold = True
        r = p.add_run(' ' + sentence(page * 5 + k, 30))
        r.italic = k % 2 == 0
        r.font.size = Pt(11)
    d.add_paragraph(sentence(page, 10), style='List Bullet')
    d.add_paragraph(sentence(page + 1, 10), style='List Number')
    if page % 4 == 0:
        t = d.add_table(rows=4, cols=4)
        for i, row in enumerate(t.rows):
            for j, cell in enumerate(row.cells):
                cell.text = f'{page}.{i}.{j}'
d.save(sys.argv[1])
