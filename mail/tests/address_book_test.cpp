#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "mail/contacts/address_book.hpp"
#include "mail/contacts/vcard.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail::contacts {
namespace {

constexpr std::string_view kAccount = "ana@x";

storage::ContactRow draft(std::string uid, std::string name) {
    storage::ContactRow row;
    row.account_email = std::string(kAccount);
    row.uid = std::move(uid);
    row.full_name = std::move(name);
    row.created_at = "2026-06-01T09:00:00Z";
    row.updated_at = row.created_at;
    return row;
}

struct AddressBook : ::testing::Test {
    storage::DbState db{storage::testing::migrated_database()};
    time::ManualClock clock{time::UtcTime{1'750'000'000, 0}};
    ondrel::testing::TempDir dir;

    std::vector<storage::ContactRow> live() { return list_address_book(db, kAccount, 0).value(); }
};

TEST_F(AddressBook, SaveChecksInOrderAndRefusesLineBreaks) {
    struct Case {
        const char* what;
        void (*change)(storage::ContactRow&);
        const char* message;
    };
    const Case cases[] = {
        {"bad phones before blank name",
         [](storage::ContactRow& r) { r.phones_json = "{}"; r.full_name = ""; },
         "phones_json: esperava array JSON, recebeu object"},
        {"element kind", [](storage::ContactRow& r) { r.emails_json = "[\"a\",1]"; },
         "emails_json[1]: esperava string, recebeu number"},
        {"blank name before blank account",
         [](storage::ContactRow& r) { r.full_name = "  "; r.account_email = ""; },
         "contato sem full_name — nome é obrigatório"},
        {"blank account", [](storage::ContactRow& r) { r.account_email = " "; }, "contato sem account_email"},
        {"blank uid", [](storage::ContactRow& r) { r.uid = "\t"; }, "contato sem uid"},
        {"uid with a line break", [](storage::ContactRow& r) { r.uid = "a\r\nFN:x"; }, "uid: contém quebra de linha"},
        {"e-mail with a line break", [](storage::ContactRow& r) { r.emails_json = R"(["a@x\nTEL:1"])"; },
         "emails_json: contém quebra de linha"},
        {"photo with a line break", [](storage::ContactRow& r) { r.photo_base64 = "QU\nJD"; },
         "photo_base64: contém quebra de linha"},
        {"missing row", [](storage::ContactRow& r) { r.id = 999; }, "Query returned no rows"},
    };
    for (const auto& c : cases) {
        auto row = draft("u1", "Ana");
        c.change(row);
        const auto saved = save_contact(db, row);
        ASSERT_FALSE(saved.has_value()) << c.what;
        EXPECT_NE(saved.error().find(c.message), std::string::npos) << c.what << ": " << saved.error();
    }
    EXPECT_TRUE(live().empty());
}

TEST_F(AddressBook, SaveMergesByUidUpdatesByIdAndDeletesSoftly) {
    auto row = draft("u1", "Ana");
    row.emails_json = "  [\"a@x\"]  ";
    const auto id = save_contact(db, row).value();
    row.id = -5;
    row.full_name = "Ana Maria";
    row.created_at = "later";
    EXPECT_EQ(save_contact(db, row).value(), id);
    auto stored = live();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].full_name, "Ana Maria");
    EXPECT_EQ(stored[0].emails_json, "[\"a@x\"]");
    EXPECT_EQ(stored[0].created_at, "2026-06-01T09:00:00Z");

    EXPECT_TRUE(delete_contact(db, id, clock).value());
    EXPECT_FALSE(delete_contact(db, id, clock).value());
    EXPECT_TRUE(live().empty());
    row.id = id;
    row.uid = "other";
    EXPECT_EQ(save_contact(db, row).value(), id);
    stored = live();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].uid, "u1");
}

TEST_F(AddressBook, GroupsMergeByNameInAnyAsciiCaseAndExpand) {
    storage::ContactGroupRow group;
    group.account_email = std::string(kAccount);
    group.name = "Equipe";
    group.members_json = "   ";
    group.created_at = group.updated_at = "t";
    const auto id = save_contact_group(db, group).value();

    const std::pair<const char*, const char*> renames[] = {{"EQUIPE", "[\"a@x\"]"}, {"equipe", "[\"b@x\",\"b@x\"]"}};
    for (const auto& [name, members] : renames) {
        group.name = name;
        group.members_json = members;
        EXPECT_EQ(save_contact_group(db, group).value(), id) << name;
    }
    const auto groups = list_address_book_groups(db, kAccount, 0).value();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "Equipe");
    EXPECT_EQ(expand_contact_group(db, kAccount, "eQuIpE").value(), (std::vector<std::string>{"b@x", "b@x"}));
    EXPECT_FALSE(expand_contact_group(db, kAccount, " Equipe").value().has_value());

    const std::pair<const char*, const char*> refusals[] = {
        {"{}", "members_json: esperava array JSON, recebeu object"},
        {"[null]", "members_json[0]: esperava string, recebeu null"},
    };
    for (const auto& [members, message] : refusals) {
        group.members_json = members;
        EXPECT_EQ(save_contact_group(db, group).error(), message);
    }
    group.members_json = "[]";
    group.name = " ";
    group.account_email = "";
    EXPECT_EQ(save_contact_group(db, group).error(), "grupo sem nome");

    EXPECT_TRUE(delete_contact_group(db, id, clock).value());
    EXPECT_FALSE(expand_contact_group(db, kAccount, "Equipe").value().has_value());
}

TEST_F(AddressBook, ImportKeepsNamesakesApartAndConverges) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string file = bom + bom +
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:João Silva\r\nTEL:1\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:João Silva\r\nTEL:2\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Sem;Nome;;;\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x-1\r\nFN:R &amp; S\r\nORG:R &amp; S\r\nEND:VCARD\r\n";
    ondrel::testing::write_file(dir / "in.vcf", file);
    const auto path = (dir / "in.vcf").string();
    EXPECT_EQ(import_vcf_file(db, path, kAccount, clock).value(), 3u);
    auto rows = live();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].uid, rows[1].uid);
    EXPECT_TRUE(rows[0].uid.starts_with("sync-Jo-o-Silva-")) << rows[0].uid;
    EXPECT_EQ(rows[2].organization, "R & S");

    ASSERT_TRUE(delete_contact(db, rows[2].id, clock).value());
    clock.advance(std::chrono::seconds(60));
    EXPECT_EQ(import_vcf_file(db, path, kAccount, clock).value(), 3u);
    const auto again = live();
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].id, rows[i].id);
        EXPECT_EQ(again[i].created_at, rows[i].created_at);
        EXPECT_NE(again[i].updated_at, rows[i].updated_at);
    }

    const std::string empty_files[] = {"", "no cards here", "begin:vcard\nFN:x\nend:vcard",
                                       "BEGIN:VCARD\nN:a;b\nEND:VCARD"};
    for (const auto& content : empty_files) {
        ondrel::testing::write_file(dir / "bad.vcf", content);
        EXPECT_EQ(import_vcf_file(db, (dir / "bad.vcf").string(), "other@x", clock).error(),
                  "arquivo .vcf não contém vCards válidos (esperava BEGIN:VCARD/FN/END:VCARD)");
    }
    EXPECT_TRUE(list_address_book(db, "other@x", 0).value().empty());
    EXPECT_TRUE(import_vcf_file(db, (dir / "missing.vcf").string(), kAccount, clock).error().starts_with(
        "ler arquivo vCard: "));
}

TEST_F(AddressBook, ImportStopsAtTheFirstFailedWriteKeepingTheRowsBefore) {
    ASSERT_TRUE((*db.lock())->execute_batch(
        "CREATE TRIGGER recusa BEFORE INSERT ON contacts WHEN NEW.full_name = 'Falha' "
        "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    ondrel::testing::write_file(dir / "in.vcf", "BEGIN:VCARD\nUID:1\nFN:Antes\nEND:VCARD\nBEGIN:VCARD\nUID:2\nFN:Falha\n"
                                                "END:VCARD\nBEGIN:VCARD\nUID:3\nFN:Depois\nEND:VCARD\n");
    const auto imported = import_vcf_file(db, (dir / "in.vcf").string(), kAccount, clock);
    ASSERT_FALSE(imported.has_value());
    EXPECT_NE(imported.error().find("recusado"), std::string::npos) << imported.error();
    const auto rows = live();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].full_name, "Antes");
    EXPECT_TRUE(save_contact(db, draft("4", "Outro")).has_value());
}

TEST_F(AddressBook, ExportWritesEveryLiveContact) {
    {
        auto connection = db.lock();
        for (int i = 0; i < 600; ++i) {
            auto row = draft("u" + std::to_string(i), "Pessoa " + std::to_string(i));
            row.emails_json = i == 0 ? "not json" : "[\"p" + std::to_string(i) + "@x\"]";
            ASSERT_TRUE(storage::upsert_contact(**connection, row).has_value());
        }
    }
    const auto out = dir / "out.vcf";
    EXPECT_EQ(export_vcf_file(db, kAccount, out.string()).value(), 600u);
    const auto cards = read_vcf(ondrel::testing::read_file(out));
    ASSERT_EQ(cards.size(), 600u);
    EXPECT_EQ(cards[0].full_name, "Pessoa 0");
    EXPECT_TRUE(cards[0].emails.empty());
    EXPECT_EQ(cards[1].emails, std::vector<std::string>{"p1@x"});

    EXPECT_EQ(export_vcf_file(db, "nobody@x", out.string()).value(), 0u);
    EXPECT_EQ(ondrel::testing::read_file(out), "");
    EXPECT_TRUE(export_vcf_file(db, kAccount, (dir / "no/such/dir/x.vcf").string()).error().starts_with(
        "escrever arquivo vCard: "));
}

}  // namespace
}  // namespace ondrel::mail::contacts
