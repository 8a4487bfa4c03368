#include <gtest/gtest.h>

#include "storage/mail_cache.hpp"
#include "storage/mail_search.hpp"
#include "storage/tests/mail_fixtures.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::storage {
namespace {

using testing::count_rows;
using testing::message;
using testing::migrated_database;

constexpr const char* kSearchAccount = "ana@exemplo.com";

std::vector<std::uint32_t> hit_uids(const std::vector<MessageSearchHit>& hits) {
    std::vector<std::uint32_t> out;
    for (const auto& hit : hits) out.push_back(hit.uid);
    return out;
}

class MailSearch : public ::testing::Test {
protected:
    void SetUp() override {
        add(1, "Relatório mensal de vendas", "segue o relatório");
        add(2, "Reunião", "o contrato assinado está anexo");
        add(3, "Outra", "o contrato foi assinado ontem");
        add(4, "Faturas", "please find the invoice attached");
        add(5, "Citação", R"(ele disse "say hi" ao sair)");
        ASSERT_TRUE(upsert_email_message(db, message("INBOX", 6, 1, "Relatório de outra conta", std::nullopt,
                                                     "outra@exemplo.com")));
    }

    void add(std::uint32_t uid, const std::string& subject, const std::string& body) {
        ASSERT_TRUE(upsert_email_message(db, message("INBOX", uid, 1, subject)));
        ASSERT_TRUE(upsert_message_body(db, kSearchAccount, "INBOX", uid, 1, body, std::nullopt, "2026-06-01T09:00:00Z"));
    }

    sqlite::Connection db = migrated_database();
};

TEST_F(MailSearch, QueriesMatchAsOnePhraseIgnoringCaseAndAccents) {
    const std::pair<const char*, std::vector<std::uint32_t>> cases[] = {
        {"relatorio", {1}},
        {"RELATÓRIO", {1}},
        {"invoices", {4}},
        {"contrato assinado", {2}},
        {"say \"hi\"", {5}},
        {"\"unbalanced", {}},
        {"contrato AND assinado", {}},
        {"contr*", {}},
        {"subject:relatorio", {}},
        {"NEAR(contrato assinado)", {}},
        {"vendas)", {1}},
    };
    for (const auto& [query, expected] : cases) {
        auto hits = search_messages(db, kSearchAccount, query, 50);
        ASSERT_TRUE(hits.has_value()) << query << ": " << hits.error().message();
        EXPECT_EQ(hit_uids(*hits), expected) << query;
    }
}

TEST_F(MailSearch, BlankQueryRunsNothing) {
    ASSERT_TRUE(db.execute_batch("DROP TABLE email_messages_fts"));  // any statement would now fail
    for (const char* query : {"", "   ", "\t\n ", "\xe3\x80\x80"}) {
        auto hits = search_messages(db, kSearchAccount, query, 50);
        ASSERT_TRUE(hits.has_value()) << query;
        EXPECT_TRUE(hits->empty());
    }
}

TEST_F(MailSearch, HitCarriesKeyDisplayColumnsAndHighlightedExcerpt) {
    auto hits = search_messages(db, kSearchAccount, "relatorio", 50);
    ASSERT_EQ(hits->size(), 1u);
    const MessageSearchHit& hit = hits->front();
    EXPECT_EQ(hit.account_email, kSearchAccount);
    EXPECT_EQ(hit.folder, "INBOX");
    EXPECT_EQ(hit.uidvalidity, 1u);
    EXPECT_EQ(hit.subject, "Relatório mensal de vendas");
    EXPECT_EQ(hit.from_addr, "bia@exemplo.com");
    EXPECT_EQ(hit.snippet_excerpt, "<mark>Relatório</mark> mensal de vendas");
    EXPECT_LT(hit.rank, 0.0);
}

// Mail text is anyone's: it reaches the front end escaped, with only our own <mark> as markup.
TEST_F(MailSearch, ExcerptEscapesTheMailTextBeforeHighlighting) {
    add(7, "Aviso", R"html(<img src=x onerror="alert('oi')"> clique & ganhe <mark>premio</mark>)html");
    auto hits = search_messages(db, kSearchAccount, "ganhe", 50);
    ASSERT_EQ(hits->size(), 1u);
    EXPECT_EQ(hits->front().snippet_excerpt,
              "&lt;img src=x onerror=&quot;alert(&#39;oi&#39;)&quot;&gt; clique &amp; <mark>ganhe</mark> "
              "&lt;mark&gt;premio&lt;/mark&gt;");
}

TEST(MailSearchExcerpt, MarkersAreAlwaysBalanced) {
    const std::pair<std::string, std::string> cases[] = {
        {"a \x02" "b\x03 c", "a <mark>b</mark> c"},
        {"\x02" "a\x03\x02" "b\x03", "<mark>a</mark><mark>b</mark>"},
        {"stray \x03 close", "stray  close"},
        {"\x02\x02" "double\x03", "<mark>double</mark>"},
        {"\x02open at end", "<mark>open at end</mark>"},
        {"…fim", "…fim"},
    };
    for (const auto& [marked, html] : cases) EXPECT_EQ(detail::excerpt_to_html(marked), html);
}

TEST_F(MailSearch, BodyWordsFollowTheBodyRow) {
    EXPECT_EQ(hit_uids(*search_messages(db, kSearchAccount, "anexo", 50)), std::vector<std::uint32_t>{2});
    EXPECT_EQ(*set_message_read(db, kSearchAccount, "INBOX", 2, true), 1);
    EXPECT_EQ(hit_uids(*search_messages(db, kSearchAccount, "anexo", 50)), std::vector<std::uint32_t>{2})
        << "an update of the summary carries the body text over";
    ASSERT_TRUE(db.execute("DELETE FROM email_message_bodies WHERE uid = 2"));
    EXPECT_TRUE(search_messages(db, kSearchAccount, "anexo", 50)->empty());
    EXPECT_EQ(hit_uids(*search_messages(db, kSearchAccount, "reuniao", 50)), std::vector<std::uint32_t>{2});
}

TEST_F(MailSearch, AttachmentTextIsSearchableThroughItsTable) {
    ASSERT_TRUE(db.execute("INSERT INTO email_message_attachments_text VALUES (?1, 'INBOX', 3, 1, ?2, 't')", kSearchAccount,
                           "planilha orçamentária"));
    EXPECT_EQ(hit_uids(*search_messages(db, kSearchAccount, "orcamentaria", 50)), std::vector<std::uint32_t>{3});
    ASSERT_TRUE(db.execute("DELETE FROM email_message_attachments_text"));
    EXPECT_TRUE(search_messages(db, kSearchAccount, "orcamentaria", 50)->empty());
}

TEST_F(MailSearch, LimitKeepsTheBestRankedOfTheAccount) {
    for (std::uint32_t uid = 100; uid < 180; ++uid) {
        const std::string body = uid < 110 ? "alvo alvo alvo alvo" : "alvo e muito mais texto em volta do termo buscado";
        add(uid, "lote", body);
    }
    auto hits = search_messages(db, kSearchAccount, "alvo", 50);
    ASSERT_EQ(hits->size(), 50u);
    for (std::size_t i = 1; i < hits->size(); ++i) EXPECT_LE((*hits)[i - 1].rank, (*hits)[i].rank);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_LT((*hits)[i].uid, 110u) << "denser matches rank first";
    EXPECT_TRUE(search_messages(db, "outra@exemplo.com", "alvo", 50)->empty());
}

TEST_F(MailSearch, BodyStoreAndRead) {
    EXPECT_EQ(*get_message_body(db, kSearchAccount, "INBOX", 1, 1), (MessageBody{"segue o relatório", std::nullopt}));
    ASSERT_TRUE(upsert_message_body(db, kSearchAccount, "INBOX", 1, 1, "novo", std::string("<p>novo</p>"), "t2"));
    EXPECT_EQ(*get_message_body(db, kSearchAccount, "INBOX", 1, 1), (MessageBody{"novo", "<p>novo</p>"}));
    ASSERT_TRUE(upsert_message_body(db, kSearchAccount, "INBOX", 1, 1, "sem html", std::nullopt, "t3"));
    EXPECT_EQ(*get_message_body(db, kSearchAccount, "INBOX", 1, 1), (MessageBody{"sem html", std::nullopt}));
    EXPECT_EQ(*get_message_body(db, kSearchAccount, "INBOX", 2, 1), std::nullopt) << "another generation";

    auto orphan = upsert_message_body(db, kSearchAccount, "INBOX", 999, 1, "x", std::nullopt, "t");
    ASSERT_FALSE(orphan.has_value());
    EXPECT_EQ(orphan.error().message(), "erro de consulta SQL: FOREIGN KEY constraint failed");
}

// The body store asks for the generation first and attaches the body to the higher one.
TEST_F(MailSearch, BodyGoesToTheHighestGenerationOfTheUid) {
    ASSERT_TRUE(upsert_email_message(db, message("INBOX", 1, 2, "geração nova")));
    auto generation = uidvalidity_of_message(db, kSearchAccount, "INBOX", 1);
    ASSERT_EQ(*generation, 2u);
    ASSERT_TRUE(upsert_message_body(db, kSearchAccount, "INBOX", 1, **generation, "corpo novo", std::nullopt, "t"));
    EXPECT_EQ(count_rows(db, "SELECT count(*) FROM email_message_bodies WHERE uid = 1 AND uidvalidity = 2"), 1);
    EXPECT_EQ(hit_uids(*search_messages(db, kSearchAccount, "corpo novo", 50)), std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace ondrel::storage
