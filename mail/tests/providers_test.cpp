// Account settings proposed from an address: listed providers by whole domain in lower case, the
// "imap." / "smtp." guess for any other domain, nothing for a text that is no address.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "mail/providers.hpp"

namespace ondrel::mail {
namespace {

struct Proposed {
    std::string email, imap_host, smtp_host;
};

void expect_proposal(const std::optional<AccountConfig>& got, const std::optional<Proposed>& want) {
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) return;
    EXPECT_EQ(got->email, want->email);
    EXPECT_EQ(got->username, want->email);
    EXPECT_EQ(got->imap_host, want->imap_host);
    EXPECT_EQ(got->smtp_host, want->smtp_host);
    EXPECT_EQ(got->imap_port, 993);
    EXPECT_EQ(got->smtp_port, 587);
    EXPECT_TRUE(got->imap_tls);
    EXPECT_TRUE(got->smtp_tls);
    EXPECT_FALSE(got->display_name);
}

TEST(Providers, ProposalFromAnAddress) {
    struct Case {
        const char* email;
        std::optional<Proposed> listed;    // the provider's row only
        std::optional<Proposed> proposed;  // with the guess for other domains
    } cases[] = {
        {"Ana.Silva@GMail.COM", Proposed{"Ana.Silva@GMail.COM", "imap.gmail.com", "smtp.gmail.com"},
         Proposed{"Ana.Silva@GMail.COM", "imap.gmail.com", "smtp.gmail.com"}},
        {" \t bia@hotmail.com.br\u00a0\n", Proposed{"bia@hotmail.com.br", "outlook.office365.com", "smtp-mail.outlook.com"},
         Proposed{"bia@hotmail.com.br", "outlook.office365.com", "smtp-mail.outlook.com"}},
        {"eu@me.com", Proposed{"eu@me.com", "imap.mail.me.com", "smtp.mail.me.com"},
         Proposed{"eu@me.com", "imap.mail.me.com", "smtp.mail.me.com"}},
        {"x@Empresa.Example", std::nullopt, Proposed{"x@Empresa.Example", "imap.empresa.example", "smtp.empresa.example"}},
        {"x@mail.gmail.com", std::nullopt, Proposed{"x@mail.gmail.com", "imap.mail.gmail.com", "smtp.mail.gmail.com"}},
        {"a@b@yahoo.com", Proposed{"a@b@yahoo.com", "imap.mail.yahoo.com", "smtp.mail.yahoo.com"},
         Proposed{"a@b@yahoo.com", "imap.mail.yahoo.com", "smtp.mail.yahoo.com"}},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"sem-arroba.com", std::nullopt, std::nullopt},
        {"@gmail.com", std::nullopt, std::nullopt},
        {"ana@", std::nullopt, std::nullopt},
    };
    const auto table = builtin_providers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        expect_proposal(provider_for_email(c.email), c.proposed);
        expect_proposal(listed_provider_for_email(c.email, table), c.listed);
    }
}

TEST(Providers, FiveRowsInOrderWithTheirDomainCounts) {
    const auto table = builtin_providers();
    ASSERT_EQ(table.size(), 5u);
    const std::pair<const char*, std::size_t> expected[] = {
        {"gmail", 2}, {"microsoft", 6}, {"yahoo", 3}, {"icloud", 3}, {"fastmail", 2}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].id, expected[i].first);
        EXPECT_EQ(table[i].domains.size(), expected[i].second) << table[i].id;
        EXPECT_EQ(table[i], make_provider_entry(table[i].id, table[i].display_name, table[i].domains,
                                                table[i].imap_host, table[i].smtp_host))
            << "ports 993 and 587 with TLS in every row";
    }
    // An injected table (a test domain pointing at a local server) is looked up the same way.
    const ProviderEntry local[] = {make_provider_entry("teste", "Teste", {"x.test"}, "127.0.0.1", "localhost")};
    expect_proposal(listed_provider_for_email("a@X.test", local), Proposed{"a@X.test", "127.0.0.1", "localhost"});
}

}  // namespace
}  // namespace ondrel::mail
