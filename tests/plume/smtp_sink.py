"""An SMTP sink for the mail tests, on 127.0.0.1 and a free port (printed as "PORT n").

Every mail taken is written to OUT/mail-N.json: sender, recipients, subject, text and, for each
attachment, its file name, size and SHA-256 of the decoded bytes.

--mode accept   take every mail
--mode refuse   refuse every recipient with 550
--mode drop     drop the connection when the mail's data has arrived, without an answer
--user U --password P   require this login (plain connection allowed: the test is on loopback)
--tls starttls|ssl --cert C --key K   offer STARTTLS (and require it), or speak TLS from the first byte
"""
import argparse
import logging
import warnings
import asyncio
import email
import email.policy
import hashlib
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Sink:
    def __init__(self, out, mode):
        self.out = out
        self.mode = mode
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "refuse":
            return "550 5.1.1 <%s>: Recipient address rejected: no such user" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "drop":
            server.transport.abort()
            return "250 never said"
        self.count += 1
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        attachments = []
        text = ""
        for part in message.walk():
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                data = part.get_payload(decode=True)
                attachments.append({"filename": part.get_filename(), "size": len(data),
                                    "sha256": hashlib.sha256(data).hexdigest()})
            elif part.get_content_type() == "text/plain":
                text = part.get_content()
        summary = {"from": envelope.mail_from, "to": envelope.rcpt_tos,
                   "subject": str(message["subject"]), "text": text, "attachments": attachments}
        path = os.path.join(self.out, "mail-%d.json" % self.count)
        with open(path + ".part", "w", encoding="utf-8") as f:
            json.dump(summary, f, ensure_ascii=False)
        os.rename(path + ".part", path)
        return "250 Message accepted"


def main():
    warnings.filterwarnings("ignore")
    logging.disable(logging.WARNING)
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--mode", default="accept", choices=["accept", "refuse", "drop"])
    parser.add_argument("--user")
    parser.add_argument("--password")
    parser.add_argument("--tls", default="none", choices=["none", "starttls", "ssl"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False)

    handler = Sink(args.out, args.mode)
    kwargs = {"auth_require_tls": False, "data_size_limit": 0}
    if args.user:
        kwargs.update(authenticator=authenticate, auth_required=True)
    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    if args.tls == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(handler, loop=loop, **kwargs), "127.0.0.1", 0,
                           ssl=context if args.tls == "ssl" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    # The test ends the sink by closing its standard input.
    loop.add_reader(sys.stdin, lambda: loop.stop() if not sys.stdin.readline() else None)
    loop.run_forever()


if __name__ == "__main__":
    main()
