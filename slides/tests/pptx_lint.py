#!/usr/bin/python3
"""Structural lint of a PresentationML package, independent of the writer that made it.

Usage: pptx_lint.py FILE.pptx
Prints one line per problem and exits 1 when there is any, 0 otherwise. Checks: every XML and
relationships part is well-formed; every internal relationship target exists; every part has a
content type; every part is the target of some relationship (no orphans); one Default per
extension, letter case ignored; shape ids are unique within each slide; slide ids are at least 256.
"""
import posixpath
import sys
import zipfile

from lxml import etree

CT = '{http://schemas.openxmlformats.org/package/2006/content-types}'
RELS = '{http://schemas.openxmlformats.org/package/2006/relationships}'
P = '{http://schemas.openxmlformats.org/presentationml/2006/main}'


def rels_source(rels_name):
    """The part a relationships part belongs to ('' for the package)."""
    folder, file_name = posixpath.split(rels_name)
    owner_folder = posixpath.dirname(folder)
    return posixpath.join(owner_folder, file_name[:-len('.rels')]) if file_name != '.rels' else ''


def lint(path):
    problems = []
    archive = zipfile.ZipFile(path)
    names = [n for n in archive.namelist() if not n.endswith('/')]
    parts = set(names)
    trees = {}
    for name in names:
        lower = name.lower()
        if lower.endswith('.xml') or lower.endswith('.rels'):
            try:
                trees[name] = etree.fromstring(archive.read(name))
            except etree.XMLSyntaxError as error:
                problems.append('not well-formed: %s: %s' % (name, error))

    types = trees.get('[Content_Types].xml')
    defaults, overrides = {}, set()
    if types is None:
        problems.append('no [Content_Types].xml')
    else:
        for default in types.iter(CT + 'Default'):
            extension = default.get('Extension', '').lower()
            if extension in defaults:
                problems.append('two Defaults for extension %s' % extension)
            defaults[extension] = default.get('ContentType')
        for override in types.iter(CT + 'Override'):
            overrides.add(override.get('PartName', '').lstrip('/'))
    for name in names:
        if name == '[Content_Types].xml':
            continue
        extension = name.rsplit('.', 1)[-1].lower() if '.' in posixpath.basename(name) else ''
        if name not in overrides and extension not in defaults:
            problems.append('no content type: %s' % name)
    for name in sorted(overrides - parts):
        problems.append('override for a missing part: %s' % name)

    targeted = set()
    for name, tree in trees.items():
        if not name.endswith('.rels'):
            continue
        source = rels_source(name)
        if source and source not in parts:
            problems.append('relationships of a missing part: %s' % name)
        ids = set()
        for rel in tree.iter(RELS + 'Relationship'):
            rid = rel.get('Id')
            if rid in ids:
                problems.append('duplicate relationship id %s in %s' % (rid, name))
            ids.add(rid)
            if rel.get('TargetMode') == 'External':
                continue
            target = rel.get('Target', '')
            resolved = target.lstrip('/') if target.startswith('/') else posixpath.normpath(
                posixpath.join(posixpath.dirname(source), target))
            targeted.add(resolved)
            if resolved not in parts:
                problems.append('missing target %s of %s in %s' % (target, rid, name))
    for name in names:
        if name == '[Content_Types].xml' or name.endswith('.rels'):
            continue
        if name not in targeted:
            problems.append('orphan part: %s' % name)

    for name, tree in trees.items():
        if name.startswith('ppt/slides/slide') and name.endswith('.xml'):
            seen = set()
            for element in tree.iter():
                if isinstance(element.tag, str) and element.tag.endswith('}cNvPr'):
                    shape_id = element.get('id')
                    if shape_id in seen:
                        problems.append('shape id %s twice in %s' % (shape_id, name))
                    seen.add(shape_id)
    presentation = trees.get('ppt/presentation.xml')
    if presentation is not None:
        for slide_id in presentation.iter(P + 'sldId'):
            if int(slide_id.get('id', '0')) < 256:
                problems.append('slide id below 256: %s' % slide_id.get('id'))
    return problems


if __name__ == '__main__':
    found = lint(sys.argv[1])
    for problem in found:
        print(problem)
    sys.exit(1 if found else 0)
