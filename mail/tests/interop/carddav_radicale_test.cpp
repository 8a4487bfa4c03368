// The contact-server client against Radicale, with cards and files written and read back by
// python3-vobject: the pull into the address book, the push under its ETag, .vcf import and export.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "mail/contacts/address_book.hpp"
#include "mail/contacts/carddav.hpp"
#include "mail/contacts/contact_rows.hpp"
#include "mail/dav/dav_request.hpp"
#include "mail/tests/interop/calendar_peers.hpp"
#include "mail/tests/interop/test_pki.hpp"
#include "serde/json.hpp"
#include "storage/tests/schema_helpers.hpp"

namespace ondrel::mail::contacts {
namespace {

constexpr const char* kCardUser = "bia";
constexpr const char* kCardPassword = "outra senha";
const std::string kScripts = std::string(ONDREL_SOURCE_DIR) + "/mail/tests/interop/vcard_scripts/";

std::string run_python(const std::string& arguments) {
    const std::string command = "/usr/bin/python3 " + arguments;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << command;
    }
    return out;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CardDavRadicale : public ::testing::Test {
protected:
    using Peers = testing_support::RadicalePeers;

    static void SetUpTestSuite() { peers_ = new Peers("ondrel-carddav", std::string(kCardUser) + ":" + kCardPassword + "\n"); }
    static void TearDownTestSuite() { delete peers_; }
    void SetUp() override { ASSERT_EQ(peers_->error, ""); }

    static dav::DavSettings settings() {
        dav::DavSettings s;
        s.ca_file = peers_->pki.ca_file.string();
        return s;
    }
    static PasswordLookup lookup() {
        return [](std::string_view key) -> std::expected<std::optional<SecretText>, KeyringError> {
            if (key == std::string("carddav:") + kCardUser) return SecretText(std::string(kCardPassword));
            return std::optional<SecretText>();
        };
    }

    static dav::DavResponse send(std::string method, std::string url, std::string body,
                                 std::vector<std::pair<std::string, std::string>> headers) {
        dav::DavRequest request;
        request.method = std::move(method);
        request.url = std::move(url);
        request.body = std::move(body);
        request.headers = std::move(headers);
        request.credentials = dav::BasicCredentials{kCardUser, SecretText(std::string(kCardPassword))};
        auto response = dav::send_dav_request(request, settings());
        EXPECT_TRUE(response.has_value()) << (response ? "" : response.error().text);
        return response.value_or(dav::DavResponse{});
    }

    static std::string new_address_book(const std::string& name) {
        const std::string url = peers_->radicale.base_url() + "/" + kCardUser + "/" + name + "/";
        const auto made = send("MKCOL", url,
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:mkcol xmlns:d=\"DAV:\" "
                               "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop><d:resourcetype>"
                               "<d:collection/><c:addressbook/></d:resourcetype></d:prop></d:set></d:mkcol>",
                               {{"Content-Type", "application/xml; charset=utf-8"}});
        EXPECT_EQ(made.status, 201);
        return url;
    }

    static inline Peers* peers_ = nullptr;
};

const storage::ContactRow* by_uid(const std::vector<storage::ContactRow>& rows, std::string_view uid) {
    for (const auto& row : rows) {
        if (row.uid == uid) return &row;
    }
    return nullptr;
}

TEST_F(CardDavRadicale, SyncStoresTheCardsBringsBackLocalDeletesAndKeepsServerDeletes) {
    const auto book = new_address_book("amigos");
    ondrel::testing::TempDir dir;
    run_python(kScripts + "write_cards.py " + dir.path().string());
    for (int n = 0; n < 3; ++n) {
        const auto card = slurp(dir / ("card-" + std::to_string(n) + ".vcf"));
        EXPECT_EQ(send("PUT", book + "c" + std::to_string(n) + ".vcf", card, {{"Content-Type", "text/vcard"}}).status,
                  201);
    }
    storage::DbState db{storage::testing::migrated_database()};
    time::ManualClock clock{time::UtcTime{1'750'000'000, 0}};
    auto rows = sync_carddav(db, kCardUser, book, clock, lookup(), settings());
    ASSERT_TRUE(rows.has_value()) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    const auto* ana = by_uid(*rows, "ana-1");
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->full_name, "Ana Conceição");
    EXPECT_EQ(ana->organization, "Ação & Cia / Vendas");
    EXPECT_EQ(ana->categories_json, R"(["amigos","trabalho"])");
    EXPECT_EQ(ana->emails_json, R"(["ana@exemplo.com"])");
    EXPECT_EQ(ana->photo_mime, "image/png");
    const auto photo = run_python(kScripts + "read_cards.py " + (dir / "card-0.vcf").string());
    EXPECT_NE(photo.find("\"photo\": \"" + ana->photo_base64.value_or("?") + "\""), std::string::npos);
    EXPECT_NE(ana->raw_vcard.find("ção"), std::string::npos);
    ASSERT_NE(by_uid(*rows, "grupo-1"), nullptr);
    EXPECT_NE(by_uid(*rows, "grupo-1")->raw_vcard.find("KIND:group"), std::string::npos);

    ASSERT_TRUE(delete_contact(db, ana->id, clock).value());
    EXPECT_EQ(send("DELETE", book + "c2.vcf", "", {}).status, 200);
    rows = sync_carddav(db, kCardUser, book, clock, lookup(), settings());
    ASSERT_TRUE(rows.has_value()) << rows.error();
    EXPECT_NE(by_uid(*rows, "ana-1"), nullptr);
    EXPECT_NE(by_uid(*rows, "bruno-1"), nullptr);

    const auto refused = sync_carddav(db, "nobody", book, clock, lookup(), settings());
    EXPECT_EQ(refused.error(), "nenhuma senha CardDAV salva pra 'nobody' — salve antes de sincronizar");
    const auto plain = sync_carddav(db, kCardUser, "http://127.0.0.1:1/x/", clock, lookup(), settings());
    EXPECT_TRUE(plain.error().starts_with("URL CardDAV inválida: ")) << plain.error();
    const auto missing = sync_carddav(db, kCardUser, peers_->radicale.base_url() + "/outra/", clock, lookup(), settings());
    EXPECT_TRUE(missing.error().starts_with("CardDAV respondeu 403: ") ||
                missing.error().starts_with("CardDAV respondeu 404: "))
        << missing.error();
}

TEST_F(CardDavRadicale, PushStoresTheEtagAndAnEditElsewhereGives412) {
    const auto book = new_address_book("push");
    storage::DbState db{storage::testing::migrated_database()};
    storage::ContactRow row;
    row.account_email = kCardUser;
    row.uid = "pessoa #1";
    row.full_name = "Carla";
    row.emails_json = R"(["carla@exemplo.com"])";
    row.created_at = row.updated_at = "t";
    const auto id = save_contact(db, row).value();

    const auto first = push_contact_to_server(db, kCardUser, book, id, lookup(), settings());
    ASSERT_TRUE(first.has_value()) << first.error();
    ASSERT_FALSE(first->empty());
    EXPECT_EQ(list_address_book(db, kCardUser, 0).value()[0].ctag, *first);

    const auto second = push_contact_to_server(db, kCardUser, book, id, lookup(), settings());
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(list_address_book(db, kCardUser, 0).value()[0].ctag, *second);

    const auto resource = dav::resource_url(book, row.uid, ".vcf");
    EXPECT_TRUE(dav::is_success(send("PUT", resource,
                                     "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:pessoa #1\r\nFN:Carla (editada)\r\nEND:VCARD\r\n",
                                     {{"Content-Type", "text/vcard"}})
                                    .status));
    const auto stale = push_contact_to_server(db, kCardUser, book, id, lookup(), settings());
    EXPECT_EQ(stale.error(), "CardDAV PUT respondeu 412: contato foi modificado em outro dispositivo, recarregue");
    EXPECT_EQ(list_address_book(db, kCardUser, 0).value()[0].ctag, *second);

    EXPECT_EQ(put_carddav_contact(book, kCardUser, SecretText(std::string(kCardPassword)), contact_row_to_vcard(storage::ContactRow{}),
                                  std::nullopt, settings())
                  .error(),
              "URL CardDAV inválida: contato sem UID — gere antes de PUT");
    EXPECT_EQ(push_contact_to_server(db, kCardUser, book, id + 100, lookup(), settings()).error(),
              "contato id=" + std::to_string(id + 100) + " não encontrado em bia");
}

TEST_F(CardDavRadicale, VcfFilesOfAnIndependentWriterAndReader) {
    ondrel::testing::TempDir dir;
    run_python(kScripts + "write_cards.py " + dir.path().string());
    storage::DbState db{storage::testing::migrated_database()};
    time::ManualClock clock{time::UtcTime{1'750'000'000, 0}};
    EXPECT_EQ(import_vcf_file(db, (dir / "import.vcf").string(), "me@x", clock).value(), 3u);
    const auto rows = list_address_book(db, "me@x", 0).value();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].full_name, "João Silva");
    EXPECT_EQ(rows[2].full_name, "João Silva");
    EXPECT_NE(rows[1].uid, rows[2].uid);

    const auto out = dir / "export.vcf";
    EXPECT_EQ(export_vcf_file(db, "me@x", out.string()).value(), 3u);
    const auto ours = run_python(kScripts + "read_cards.py " + out.string());
    const auto theirs = run_python(kScripts + "read_cards.py " + (dir / "card-0.vcf").string());
    EXPECT_NE(ours.find(theirs), std::string::npos) << ours << "\n" << theirs;

    run_python(kScripts + "write_cards.py " + dir.path().string() + " 600");
    EXPECT_EQ(import_vcf_file(db, (dir / "cards.vcf").string(), "many@x", clock).value(), 600u);
    EXPECT_EQ(export_vcf_file(db, "many@x", out.string()).value(), 600u);
    const auto reread = run_python(kScripts + "read_cards.py " + out.string());
    EXPECT_EQ(std::count(reread.begin(), reread.end(), '\n'), 600);
    EXPECT_NE(reread.find(R"({"fn": "Pessoa 00599", "emails": ["p599@exemplo.com"], "tels": ["+55 11 00000599"], "photo": ""})"),
              std::string::npos);
}

}  // namespace
}  // namespace ondrel::mail::contacts
