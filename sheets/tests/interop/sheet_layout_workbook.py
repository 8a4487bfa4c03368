"""Writes DIR/layout.fods, a flat ODS for LibreOffice to convert: sheet "Plano" landscape with its
margins, print area and a repeated first row, a header and a footer, a page break before row 6,
columns C and D hidden inside a collapsed group of columns C:D, a database range
"Vendas" with filter buttons over A1:D5, a picture and a bar chart of B2:B5."""
import sys

PNG = ("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP8z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==")

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:xlink="http://www.w3.org/1999/xlink" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:chart="urn:oasis:names:tc:opendocument:xmlns:chart:1.0" '
      'xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0" '
      'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" ')

STYLES = ('<office:automatic-styles>'
          '<style:page-layout style:name="pm1"><style:page-layout-properties style:print-orientation="landscape" '
          'fo:page-width="29.7cm" fo:page-height="21cm" fo:margin-top="2cm" fo:margin-bottom="2cm" '
          'fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>'
          '<style:header-style><style:header-footer-properties fo:min-height="0.75cm" fo:margin-bottom="0.25cm"/>'
          '</style:header-style><style:footer-style><style:header-footer-properties fo:min-height="0.75cm" '
          'fo:margin-top="0.25cm"/></style:footer-style></style:page-layout>'
          '<style:style style:name="ta1" style:family="table" style:master-page-name="Plano">'
          '<style:table-properties table:display="true"/></style:style>'
          '<style:style style:name="ro1" style:family="table-row"><style:table-row-properties '
          'style:row-height="0.45cm" fo:break-before="auto" style:use-optimal-row-height="false"/></style:style>'
          '<style:style style:name="ro2" style:family="table-row"><style:table-row-properties '
          'style:row-height="0.45cm" fo:break-before="page" style:use-optimal-row-height="false"/></style:style>'
          '<style:style style:name="co1" style:family="table-column"><style:table-column-properties '
          'fo:break-before="auto" style:column-width="2.5cm"/></style:style>'
          '</office:automatic-styles>'
          '<office:master-styles><style:master-page style:name="Plano" style:page-layout-name="pm1">'
          '<style:header><text:p>Relatório de vendas</text:p></style:header>'
          '<style:footer><text:p>Confidencial</text:p></style:footer>'
          '</style:master-page></office:master-styles>')


def cell(v):
    if isinstance(v, str):
        return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % v
    return '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' % (v, v)


def row(values, style="ro1"):
    return '<table:table-row table:style-name="%s">%s</table:table-row>' % (style, "".join(cell(v) for v in values))


CHART = ('<draw:frame draw:z-index="1" draw:name="Grafico" svg:width="8cm" svg:height="5cm" svg:x="6cm" svg:y="1cm">'
         '<draw:object draw:notify-on-update-of-ranges="Plano.B2:Plano.B5"><office:document '
         'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.chart"><office:body><office:chart>'
         '<chart:chart chart:class="chart:bar" svg:width="8cm" svg:height="5cm">'
         '<chart:plot-area table:cell-range-address="Plano.B2:Plano.B5"><chart:axis chart:dimension="x" '
         'chart:name="primary-x"/><chart:axis chart:dimension="y" chart:name="primary-y"/>'
         '<chart:series chart:values-cell-range-address="Plano.B2:Plano.B5" chart:class="chart:bar">'
         '<chart:data-point chart:repeated="4"/></chart:series></chart:plot-area>'
         '<table:table table:name="local-table"><table:table-rows>'
         + "".join('<table:table-row><table:table-cell office:value-type="float" office:value="%d"><text:p>%d</text:p>'
                   '</table:table-cell></table:table-row>' % (v, v) for v in (10, 20, 30, 40))
         + '</table:table-rows></table:table></chart:chart></office:chart></office:body></office:document>'
         '</draw:object></draw:frame>')

PICTURE = ('<draw:frame draw:z-index="0" draw:name="Logo" svg:width="1cm" svg:height="1cm" svg:x="15cm" svg:y="1cm">'
           '<draw:image><office:binary-data>%s</office:binary-data></draw:image></draw:frame>' % PNG)


def layout(folder):
    rows = [row(["Mês", "Valor", "Meta", "Nota"])]
    rows += [row([m, v, v + 5, "ok"], "ro1")
             for i, (m, v) in enumerate([("Jan", 10), ("Fev", 20), ("Mar", 30), ("Abr", 40)], start=1)]
    rows += [row(["Total", 100, 120, "fim"], "ro2")]
    body = ('<table:table table:name="Plano" table:style-name="ta1" table:print-ranges="Plano.A1:Plano.D6">'
            '<table:shapes>' + PICTURE + CHART + '</table:shapes>'
            '<table:table-column table:style-name="co1" table:number-columns-repeated="2"/>'
            '<table:table-column-group table:display="false">'
            '<table:table-column table:style-name="co1" table:visibility="collapse"/>'
            '<table:table-column table:style-name="co1" table:visibility="collapse"/>'
            '</table:table-column-group>'
            '<table:table-header-rows>' + rows[0] + '</table:table-header-rows>' + "".join(rows[1:]) + '</table:table>'
            '<table:database-ranges><table:database-range table:name="Vendas" '
            'table:target-range-address="Plano.A1:Plano.D5" table:display-filter-buttons="true"/>'
            '</table:database-ranges>')
    with open(folder + "/layout.fods", "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document ' + NS + 'office:version="1.2" '
                'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">' + STYLES
                + '<office:body><office:spreadsheet>' + body + '</office:spreadsheet></office:body></office:document>\n')


layout(sys.argv[1])
