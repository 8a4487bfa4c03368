# Writes the documents of the version_history benchmark with python-docx: a document of about
# 48 MB with 30 pictures (noise, so they do not compress) and ten later states of it, each with
# one paragraph edited, saved by python-docx as a user's edits would be.
# Run with Debian's own python3: /usr/bin/python3 bench/version_history_make_docs.py OUT_DIR
import os
import random
import struct
import sys
import zlib

import docx
from docx.shared import Cm

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def png(width, height, seed):
    rnd = random.Random(seed)
    raw = b''.join(b'\x00' + rnd.randbytes(width * 3) for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 1)) +
            chunk(b'IEND', b''))


pictures = []
for i in range(30):
    path = os.path.join(out, f'imagem{i}.png')
    with open(path, 'wb') as f:
        f.write(png(740, 720, i))
    pictures.append(path)

d = docx.Document()
for i, path in enumerate(pictures):
    d.add_heading(f'Seção {i + 1}', 2)
    d.add_paragraph(f'Texto da seção {i + 1}. ' * 40)
    d.add_picture(path, width=Cm(12))
d.save(os.path.join(out, 'v00.docx'))

for edit in range(1, 11):
    d = docx.Document(os.path.join(out, f'v{edit - 1:02d}.docx'))
    paragraph = d.paragraphs[1 + 3 * (edit % 30)]
    paragraph.add_run(f' Revisão {edit}: uma frase a mais.')
    d.save(os.path.join(out, f'v{edit:02d}.docx'))

for path in pictures:
    os.remove(path)
