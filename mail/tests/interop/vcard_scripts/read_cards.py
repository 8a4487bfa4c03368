# Reads a .vcf with python3-vobject and prints, per card, one JSON line of what a contact carries.
import base64
import json
import sys

import vobject

with open(sys.argv[1], encoding="utf-8") as f:
    for c in vobject.readComponents(f.read()):
        photo = c.contents.get("photo", [])
        data = photo[0].value if photo else b""
        if isinstance(data, str):
            data = base64.b64decode(data)
        print(json.dumps({
            "fn": c.fn.value,
            "emails": [e.value for e in c.contents.get("email", [])],
            "tels": [t.value for t in c.contents.get("tel", [])],
            "photo": base64.b64encode(data).decode(),
        }, ensure_ascii=False))
