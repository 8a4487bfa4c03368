"""HTTP(S) peer of the calendar tests, run with Debian's /usr/bin/python3.

Usage: http_peer.py TLS_PORT PLAIN_PORT OUT_DIR CERT KEY
Serves the same routes over TLS and in plain text. Every request is appended to OUT_DIR/requests.jsonl
(method, path, headers in order, body); OUT_DIR/ready appears once both ports listen.

Routes (the path decides the answer, whatever the method):
  /cal.ics            a calendar of two events behind two byte-order marks
  /page.html          an HTML page served with status 200
  /missing            404 with a body
  /to-file            302 to a file:// address
  /to-plain           302 to the plain port's /cal.ics
  /hop/N              302 to /hop/N-1; /hop/0 is /cal.ics
  /dav/no-etag/...    204 without ETag
  /dav/odd-etag/...   201 with an ETag holding a byte above 0x7E
  /dav/quoted/...     201 with ETag W/"v1"
  /dav/refuse-500/... 500 with 300 bytes of body
  /dav/refuse-utf8/.. 500 whose 200th byte falls inside a two-byte character
  /dav/refuse-403/... 403 with 1000 bytes of body
  /dav/gone/...       404
  /dav/conflict/...   412 with a body of its own
  /dav/listing/...    207 with two calendar objects (entities, a foreign byte, one ETag)
  /dav/silent/...     waits 5 s before answering
  /dav/big/...        200 with 4096 bytes of body
"""
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import time

tls_port, plain_port, out_dir, cert, key = sys.argv[1:6]
lock = threading.Lock()

CALENDAR = (b"\xef\xbb\xbf\xef\xbb\xbfBEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//peer//EN\r\n"
            b"BEGIN:VEVENT\r\nUID:sub-1\r\nDTSTART:20260601T090000Z\r\nDTEND:20260601T100000Z\r\n"
            b"SUMMARY:Feriado\r\nEND:VEVENT\r\n"
            b"BEGIN:VEVENT\r\nUID:sub-2\r\nDTSTART;VALUE=DATE:20260602\r\nSUMMARY:Reuni\xc3\xa3o\r\nEND:VEVENT\r\n"
            b"END:VCALENDAR\r\n")

LISTING = (b'<?xml version="1.0"?>\n<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav">'
           b"<d:response><d:href>/c/a.ics</d:href><d:propstat><d:prop><d:getetag>&quot;e-a&quot;</d:getetag>"
           b"<c:calendar-data>BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:a\nDTSTART:20260601T090000Z\n"
           b"SUMMARY:Caf\xe9 &amp; bolo\nEND:VEVENT\nEND:VCALENDAR</c:calendar-data></d:prop></d:propstat></d:response>"
           b"<d:response><d:href>/c/b.ics</d:href><d:propstat><d:prop>"
           b"<c:calendar-data>BEGIN:VCALENDAR\nBEGIN:VEVENT\nUID:b\nDTSTART:20260602T090000Z\nEND:VEVENT\n"
           b"END:VCALENDAR</c:calendar-data></d:prop></d:propstat></d:response></d:multistatus>")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def record(self, body):
        entry = {"method": self.command, "path": self.path, "headers": list(self.headers.items()),
                 "body": body.decode("utf-8", "replace")}
        with lock:
            with open(os.path.join(out_dir, "requests.jsonl"), "a") as f:
                f.write(json.dumps(entry) + "\n")

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        path = self.path
        if path == "/cal.ics" or path == "/hop/0":
            return self.answer(200, CALENDAR, [("Content-Type", "text/calendar")])
        if path == "/page.html":
            return self.answer(200, b"<html><body>Nada aqui</body></html>", [("Content-Type", "text/html")])
        if path == "/missing":
            return self.answer(404, b"not here")
        if path == "/to-file":
            return self.answer(302, b"", [("Location", "file:///etc/hostname")])
        if path == "/to-plain":
            return self.answer(302, b"", [("Location", "http://127.0.0.1:%s/cal.ics" % plain_port)])
        if path.startswith("/hop/"):
            return self.answer(302, b"", [("Location", "/hop/%d" % (int(path[5:]) - 1))])
        if path.startswith("/dav/no-etag/"):
            return self.answer(204)
        if path.startswith("/dav/odd-etag/"):
            self.send_response(201)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/dav/quoted/"):
            return self.answer(201, b"", [("ETag", 'W/"v1"')])
        if path.startswith("/dav/refuse-500/"):
            return self.answer(500, b"x" * 300)
        if path.startswith("/dav/refuse-utf8/"):
            return self.answer(500, b"a" * 199 + "é".encode() + b"tail")
        if path.startswith("/dav/refuse-403/"):
            return self.answer(403, b"n" * 1000)
        if path.startswith("/dav/gone/"):
            return self.answer(404, b"no such resource")
        if path.startswith("/dav/conflict/"):
            return self.answer(412, b"precondition text of the server")
        if path.startswith("/dav/listing/"):
            return self.answer(207, LISTING, [("Content-Type", "application/xml")])
        if path.startswith("/dav/silent/"):
            time.sleep(5)
            return self.answer(200)
        if path.startswith("/dav/big/"):
            return self.answer(200, b"b" * 4096)
        return self.answer(404, b"unknown route")

    do_GET = do_PUT = do_DELETE = do_REPORT = do_POST = handle_any

    def send_response(self, code, message=None):
        super().send_response(code, message)
        if self.path.startswith("/dav/odd-etag/"):
            # http.server writes headers as Latin-1; the raw byte goes out as it is.
            self._headers_buffer.append(b"ETag: \"caf\xe9\"\r\n")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    secure = Server(("127.0.0.1", int(tls_port)), Handler)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    plain = Server(("127.0.0.1", int(plain_port)), Handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    with open(os.path.join(out_dir, "ready"), "w") as f:
        f.write("ok")
    secure.serve_forever()


main()
