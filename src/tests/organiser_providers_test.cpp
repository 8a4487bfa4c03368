// The account form's proposal: the provider's servers for a listed domain, the conventional guess
// for any other, null for a text that is no address; never a display name.
#include <gtest/gtest.h>

#include "src/tests/organiser_fixture.hpp"

namespace ondrel::app {
namespace {

using testing::OrganiserCommands;

TEST_F(OrganiserCommands, DetectEmailProviderAnswers) {
    struct Case {
        const char* args;
        const char* answer;
    } cases[] = {
        {R"({"email":"  Ana@GMAIL.com "})",
         R"(ok: {"email":"Ana@GMAIL.com","imap_host":"imap.gmail.com","imap_port":993,"imap_tls":true,)"
         R"("smtp_host":"smtp.gmail.com","smtp_port":587,"smtp_tls":true,"username":"Ana@GMAIL.com"})"},
        {R"({"email":"eu@Firma.Example.BR"})",
         R"(ok: {"email":"eu@Firma.Example.BR","imap_host":"imap.firma.example.br","imap_port":993,"imap_tls":true,)"
         R"("smtp_host":"smtp.firma.example.br","smtp_port":587,"smtp_tls":true,"username":"eu@Firma.Example.BR"})"},
        {R"({"email":"a@b@icloud.com"})",
         R"(ok: {"email":"a@b@icloud.com","imap_host":"imap.mail.me.com","imap_port":993,"imap_tls":true,)"
         R"("smtp_host":"smtp.mail.me.com","smtp_port":587,"smtp_tls":true,"username":"a@b@icloud.com"})"},
        {R"({"email":""})", "ok: null"},
        {R"({"email":"   "})", "ok: null"},
        {R"({"email":"sem-arroba"})", "ok: null"},
        {R"({"email":"ana@"})", "ok: null"},
        {R"({})", "invalid args `email` for command `detect_email_provider`: command detect_email_provider missing "
                  "required key email"},
        {R"({"email":7})", "invalid args `email` for command `detect_email_provider`: invalid type: integer `7`, "
                           "expected a string"},
    };
    for (const Case& c : cases) EXPECT_EQ(run("detect_email_provider", c.args), c.answer) << c.args;
    poison();
    EXPECT_TRUE(run("detect_email_provider", R"({"email":"a@fastmail.fm"})").starts_with("ok: {"))
        << "no database, so no lock to find poisoned";
}

}  // namespace
}  // namespace ondrel::app
