# Writes cards with python3-vobject, the independent vCard writer of the contact tests.
# usage: write_cards.py <folder> [count]
#   without count: one file per card (card-<n>.vcf) of a small varied address book;
#   with count: one file cards.vcf of that many plain cards.
import base64
import os
import sys

import vobject

PHOTO = bytes(range(256)) * 3


def card(uid, fn, emails=(), tels=(), photo=False, kind=None, categories=None, note=None, org=None):
    c = vobject.vCard()
    if uid is not None:
        c.add("uid").value = uid
    c.add("fn").value = fn
    c.add("n").value = vobject.vcard.Name(family=fn)
    for email in emails:
        e = c.add("email")
        e.value = email
        e.type_param = "INTERNET"
    for tel in tels:
        t = c.add("tel")
        t.value = tel
        t.type_param = "CELL"
    if org:
        c.add("org").value = org
    if categories:
        c.add("categories").value = categories
    if note:
        c.add("note").value = note
    if kind:
        c.add("kind").value = kind
    if photo:
        p = c.add("photo")
        p.encoding_param = "b"
        p.type_param = "PNG"
        p.value = PHOTO
    return c.serialize()


def main():
    folder = sys.argv[1]
    if len(sys.argv) > 2:
        with open(os.path.join(folder, "cards.vcf"), "w", encoding="utf-8", newline="") as f:
            for n in range(int(sys.argv[2])):
                f.write(card("u-%d" % n, "Pessoa %05d" % n, ["p%d@exemplo.com" % n], ["+55 11 %08d" % n]))
        return
    cards = [
        card("ana-1", "Ana Conceição", ["ana@exemplo.com"], ["+55 11 1111"], photo=True,
             categories=["amigos", "trabalho"], org=["Ação & Cia", "Vendas"],
             note="Uma nota longa com acentos: " + "ção " * 30),
        card("grupo-1", "Equipe Azul", kind="group"),
        card("bruno-1", "Bruno Ávila", ["BRUNO@Exemplo.com"]),
    ]
    for n, text in enumerate(cards):
        with open(os.path.join(folder, "card-%d.vcf" % n), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    # The import file: two byte-order marks, a card without FN, two UID-less cards of one name.
    nameless = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sem;Nome;;;\r\nEND:VCARD\r\n"
    with open(os.path.join(folder, "import.vcf"), "w", encoding="utf-8", newline="") as f:
        f.write("\ufeff\ufeff" + cards[0] + nameless + card(None, "João Silva", tels=["1"]) +
                card(None, "João Silva", tels=["2"]))


main()
