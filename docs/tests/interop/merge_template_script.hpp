#pragma once
// The mail-merge template the interop test and the merge benchmark share: a python-docx document
// with a picture (pixel.png in the working folder, see kPixelPngScript) and "{{nome}}" in the
// header, the body and a table cell, "{{cidade}}" in the body; written as modelo.docx.
#include <string_view>

namespace ondrel::docs::interop {

inline constexpr std::string_view kMergeTemplateScript = R"PY(
import csv, docx
from docx.shared import Inches
d = docx.Document()
d.sections[0].header.paragraphs[0].text = 'Cabeçalho para {{nome}}'
d.add_picture('pixel.png', width=Inches(0.5))
d.add_paragraph('Prezado(a) {{nome}}, de {{cidade}}.')
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = 'Cliente'
t.cell(0, 1).text = '{{nome}}'
d.save('modelo.docx')
)PY";

}  // namespace ondrel::docs::interop
