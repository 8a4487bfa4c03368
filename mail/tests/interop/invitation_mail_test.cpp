// Meeting mail against a real SMTP server (aiosmtpd): the invitation, the answer, the
// counter-proposal and its refusal each arrive as one message whose "invite.ics" names its method,
// and python3-icalendar reads every attachment.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "core/time/clock.hpp"
#include "core/time/format.hpp"
#include "mail/invitation_mail.hpp"
#include "mail/tests/interop/smtp_sink_server.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail {
namespace {

using calendar::Attendee;
using calendar::CalendarEvent;
using calendar::PartStat;

constexpr const char* kInviteUser = "org@exemplo.test";
constexpr const char* kInvitePassword = "senha do convite";

class InvitationMail : public ::testing::Test {
protected:
    struct Peers {
        std::filesystem::path folder;
        testing_support::TestPki pki;
        testing_support::SmtpSink sink;
        std::string error;
    };
    static void SetUpTestSuite() {
        peers_ = new Peers;
        peers_->folder = testing_support::make_temp_dir("ondrel-invites");
        peers_->error = peers_->pki.make(peers_->folder);
        if (peers_->error.empty()) {
            peers_->error = peers_->sink.start(peers_->folder / "sink", peers_->pki, "starttls", 0, kInviteUser,
                                               kInvitePassword);
        }
    }
    static void TearDownTestSuite() {
        const auto folder = peers_->folder;
        delete peers_;
        std::filesystem::remove_all(folder);
    }
    void SetUp() override { ASSERT_EQ(peers_->error, ""); }

    static AccountConfig account() {
        AccountConfig a;
        a.email = kInviteUser;
        a.username = kInviteUser;
        a.display_name = "Organização";
        a.smtp_host = "localhost";
        a.smtp_port = peers_->sink.port();
        return a;
    }
    static InvitationSending sending(const time::Clock& clock) {
        InvitationSending s;
        s.smtp.ca_file = peers_->pki.ca_file.string();
        s.password_of = [](std::string_view user) -> std::expected<std::optional<SecretText>, KeyringError> {
            if (user == kInviteUser) return std::optional<SecretText>(SecretText(std::string(kInvitePassword)));
            return std::optional<SecretText>();
        };
        s.clock = &clock;
        return s;
    }

    // Python's reading of message n: the message's own content type, the attachment's file name,
    // content type and its method and charset parameters, then icalendar's view of the attachment: METHOD, and per VEVENT its UID,
    // DTSTART, ORGANIZER, each ATTENDEE with PARTSTAT, SUMMARY and COMMENT.
    static std::string python_reading(int n) {
        const std::string script = R"PY(
import sys
from email import policy
from email.parser import BytesParser
import icalendar
m = BytesParser(policy=policy.default).parse(open(sys.argv[1], 'rb'))
print(m.get_content_type(), '|', m['subject'], '|', m['to'])
for part in m.walk():
    if part.get_filename():
        print(part.get_filename(), '|', part.get_content_type(), 'method=' + str(part.get_param('method')),
              'charset=' + str(part.get_content_charset()))
        cal = icalendar.Calendar.from_ical(part.get_payload(decode=True))
        print('METHOD', cal.get('method'), 'count', str(part.get_payload(decode=True)).count('METHOD:'))
        for ev in cal.walk('VEVENT'):
            start = ev.get('dtstart')
            print('UID', ev.get('uid'), 'DTSTART', start.dt.isoformat() if start else '-', 'ORGANIZER', ev.get('organizer'))
            attendees = ev.get('attendee') or []
            if not isinstance(attendees, list): attendees = [attendees]
            for a in attendees:
                print('ATTENDEE', a, a.params.get('PARTSTAT', '-'), a.params.get('CN', '-'))
            print('SUMMARY', ev.get('summary'), 'COMMENT', ev.get('comment'))
    elif part.get_content_type() == 'text/plain':
        print('BODY', part.get_content().strip())
if m.defects: print('defects', m.defects)
)PY";
        const auto path = peers_->folder / "invite_read.py";
        std::ofstream(path) << script;
        std::string out;
        const std::string command = "/usr/bin/python3 " + path.string() + " " + peers_->sink.message_path(n).string() + " 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::array<char, 4096> buffer{};
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), got);
        return out;
    }

    static inline Peers* peers_ = nullptr;
};

CalendarEvent meeting() {
    CalendarEvent event;
    event.uid = "reuniao-42@exemplo.test";
    event.summary = "Planejamento; fase 2";
    event.start = *time::parse_rfc3339("2026-06-01T13:00:00Z");
    event.end = *time::parse_rfc3339("2026-06-01T14:00:00Z");
    event.organizer = Attendee{kInviteUser, PartStat::Accepted, std::nullopt, std::string("Org")};
    event.attendees = {Attendee{"bia@exemplo.test", PartStat::NeedsAction, std::string("REQ-PARTICIPANT"), std::nullopt},
                       Attendee{"", PartStat::NeedsAction, std::nullopt, std::nullopt},
                       Attendee{"Caio@Exemplo.test", PartStat::NeedsAction, std::nullopt, std::string("Caio")}};
    event.method = "PUBLISH";  // as read from a published file: the request must carry one METHOD only
    return event;
}

TEST_F(InvitationMail, EachMethodArrivesAsItsOwnAttachment) {
    time::ManualClock clock{*time::parse_rfc3339("2026-05-20T08:30:00Z")};
    const CalendarEvent event = meeting();
    const int before = peers_->sink.count();

    const auto sent_ok = [](const std::expected<void, std::string>& sent) { return sent ? std::string() : sent.error(); };
    ASSERT_EQ(sent_ok(send_calendar_invite(account(), event, sending(clock))), "");
    const auto answered = send_rsvp(account(), event, "  caio@exemplo.TEST ", std::string("Caio, o \"C\""),
                                    PartStat::Accepted, sending(clock));
    ASSERT_TRUE(answered) << answered.error();
    ASSERT_EQ(sent_ok(send_rsvp_counter(account(), event, " 2026-06-01T15:00:00-03:00",
                                        std::string("2026-06-01T19:00:00Z"), "caio@exemplo.test", std::nullopt,
                                        std::string("  pode ser mais tarde?  "), sending(clock))),
              "");
    ASSERT_EQ(sent_ok(send_decline_counter(account(), event, " caio@exemplo.test ", std::string("   "), sending(clock))),
              "");
    ASSERT_EQ(peers_->sink.count(), before + 4);

    // The answered event: only Caio's status changed.
    CalendarEvent expected = event;
    expected.attendees[2].partstat = PartStat::Accepted;
    EXPECT_EQ(*answered, expected) << serde::to_json(*answered);

    const std::string head = "multipart/mixed | ";
    const std::string caio = "mailto:caio@exemplo.test";
    const std::string readings[] = {
        head + "Convite: Planejamento; fase 2 | bia@exemplo.test, Caio@Exemplo.test\n"
               "BODY Você foi convidado para \"Planejamento; fase 2\". Responda Aceitar/Talvez/Recusar.\n"
               "invite.ics | text/calendar method=REQUEST charset=utf-8\n"
               "METHOD REQUEST count 1\n"
               "UID reuniao-42@exemplo.test DTSTART 2026-06-01T13:00:00+00:00 ORGANIZER mailto:org@exemplo.test\n"
               "ATTENDEE mailto:bia@exemplo.test NEEDS-ACTION -\n"
               "ATTENDEE mailto: NEEDS-ACTION -\n"
               "ATTENDEE mailto:Caio@Exemplo.test NEEDS-ACTION Caio\n"
               "SUMMARY Planejamento; fase 2 COMMENT None\n",
        head + "Accepted: Planejamento; fase 2 | org@exemplo.test\n"
               "BODY Your RSVP for \"Planejamento; fase 2\": ACCEPTED\n"
               "invite.ics | text/calendar method=REPLY charset=utf-8\n"
               "METHOD REPLY count 1\n"
               "UID reuniao-42@exemplo.test DTSTART - ORGANIZER mailto:org@exemplo.test\n"
               "ATTENDEE mailto:  caio@exemplo.TEST  ACCEPTED Caio o C\n"
               "SUMMARY Planejamento; fase 2 COMMENT None\n",
        head + "Novo horário proposto: Planejamento; fase 2 | org@exemplo.test\n"
               "BODY Proposta de novo horário para \"Planejamento; fase 2\": 01/06/2026 18:00 UTC\n"
               "invite.ics | text/calendar method=COUNTER charset=utf-8\n"
               "METHOD COUNTER count 1\n"
               "UID reuniao-42@exemplo.test DTSTART 2026-06-01T18:00:00+00:00 ORGANIZER mailto:org@exemplo.test\n"
               "ATTENDEE " + caio + " TENTATIVE -\n"
               "SUMMARY Planejamento; fase 2 COMMENT pode ser mais tarde?\n",
        head + "Contraproposta recusada: Planejamento; fase 2 | caio@exemplo.test\n"
               "BODY A proposta de novo horário para \"Planejamento; fase 2\" foi recusada; o horário original permanece.\n"
               "invite.ics | text/calendar method=DECLINECOUNTER charset=utf-8\n"
               "METHOD DECLINECOUNTER count 1\n"
               "UID reuniao-42@exemplo.test DTSTART - ORGANIZER mailto:org@exemplo.test\n"
               "ATTENDEE " + caio + " - -\n"
               "SUMMARY Planejamento; fase 2 COMMENT None\n",
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(python_reading(before + i + 1), readings[i]) << "mensagem " << i + 1;
}

TEST_F(InvitationMail, RefusalsOfTheServerReachTheUser) {
    time::ManualClock clock{*time::parse_rfc3339("2026-05-20T08:30:00Z")};
    CalendarEvent event = meeting();
    event.attendees = {Attendee{"policy@exemplo.test", PartStat::NeedsAction, std::nullopt, std::nullopt}};
    const auto refused = send_calendar_invite(account(), event, sending(clock));
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().starts_with("falha SMTP: ")) << refused.error();

    event.attendees = {Attendee{"não é endereço", PartStat::NeedsAction, std::nullopt, std::nullopt}};
    const auto invalid = send_calendar_invite(account(), event, sending(clock));
    ASSERT_FALSE(invalid);
    EXPECT_TRUE(invalid.error().starts_with("endereço inválido: 'não é endereço'")) << invalid.error();

    InvitationSending wrong = sending(clock);
    wrong.password_of = [](std::string_view) -> std::expected<std::optional<SecretText>, KeyringError> {
        return std::optional<SecretText>(SecretText(std::string("outra")));
    };
    const auto rejected = send_decline_counter(account(), meeting(), "caio@exemplo.test", std::nullopt, wrong);
    ASSERT_FALSE(rejected);
    EXPECT_EQ(rejected.error(), "autenticação SMTP rejeitada — verifique email/senha (App Password se for Gmail/Mail)");
}

}  // namespace
}  // namespace ondrel::mail
