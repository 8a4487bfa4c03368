"""SMTP sink for the sending tests, run with Debian's /usr/bin/python3 and its aiosmtpd.

Usage: smtp_sink.py MODE PORT OUT_DIR CERT KEY USER PASSWORD
MODE: starttls (STARTTLS offered and required), implicit (TLS from the first byte) or plain
(no STARTTLS offered). Every accepted message is saved as OUT_DIR/N.eml with OUT_DIR/N.json
holding the envelope. A recipient whose local part starts with "policy" is refused at RCPT
with "550 5.7.0"; bad logins get AuthResult(success=False, handled=False).
"""
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

mode, port, out_dir, cert, key, user, password = sys.argv[1:8]


class Sink:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("policy"):
            return "550 5.7.0 Recipient refused by policy"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Sink.count += 1
        base = os.path.join(out_dir, str(Sink.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".json", "w") as f:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}, f)
        return "250 OK guardada"


def authenticator(server, session, envelope, mechanism, auth_data):
    if isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == password:
        return AuthResult(success=True)
    return AuthResult(success=False, handled=False)


def main():
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    kwargs = dict(hostname="localhost", authenticator=authenticator, auth_required=True)
    if mode == "starttls":
        factory = lambda: SMTP(Sink(), tls_context=context, require_starttls=True, **kwargs)
        server_ssl = None
    elif mode == "implicit":
        factory = lambda: SMTP(Sink(), auth_require_tls=False, **kwargs)
        server_ssl = context
    else:
        factory = lambda: SMTP(Sink(), auth_require_tls=False, **kwargs)
        server_ssl = None
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", int(port), ssl=server_ssl))
    with open(os.path.join(out_dir, "ready"), "w") as f:
        f.write("ok")
    try:
        loop.run_forever()
    finally:
        server.close()


main()
