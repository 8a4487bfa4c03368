#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/contacts/contact_rows.hpp"
#include "mail/contacts/vcard.hpp"
#include "serde/serde.hpp"

namespace ondrel::mail::contacts {
namespace {

VCardContact named(const char* full_name) {
    VCardContact contact;
    contact.full_name = full_name;
    return contact;
}

VCardContact read_one(const std::string& lines) {
    auto contact = parse_vcard("BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD");
    EXPECT_TRUE(contact.has_value()) << lines;
    return contact.value_or(VCardContact{});
}

TEST(VCardReader, TypeParameters) {
    const std::pair<const char*, const char*> cases[] = {
        {"EMAIL;TYPE=INTERNET,HOME;TYPE=pref", "home,pref"},
        {"TEL;TYPE=CELL,VOICE", "cell"},
        {"TEL;TYPE=\"work\"", "work"},
        {"TEL;CELL;PREF", "cell,pref"},
        {"TEL;PREF=1", ""},
        {"TEL;TYPE=pref", "pref"},
        {"EMAIL;type=work;TYPE=WORK,home", "work,home"},
        {"EMAIL", ""},
    };
    for (const auto& [params, expected] : cases) EXPECT_EQ(parse_type_params(params), expected) << params;
}

TEST(VCardReader, ListValues) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"one\\,two,three", {"one,two", "three"}},
        {"", {}},
        {"x\\;y", {"x;y"}},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(split_list_value(value), expected) << value;
}

TEST(VCardReader, RejectsCardsWithoutName) {
    const char* cards[] = {
        "BEGIN:VCARD\nN:Silva;Ana;;;\nEND:VCARD",
        "BEGIN:VCARD\nFN:\nEND:VCARD",
        "BEGIN:VCARD\nFN:   \nEND:VCARD",
        "BEGIN:VCARD\nFN:Ana\nFN:\nEND:VCARD",
    };
    for (const char* card : cards) EXPECT_FALSE(parse_vcard(card).has_value()) << card;
}

TEST(VCardReader, PropertiesAndLineForms) {
    const auto c = read_one(
        "FN: Ana\r\nNOTE:abc\r\n def\r\nNOTE:second\r\n\tline\r\nORG:ACME;Sales\r\nORG:;;\r\n"
        "ADR;TYPE=home:;;Street 1;Town;;;Country\r\nADR:;;;;;;\r\nEMAIL:a@x\r\nEMAIL;TYPE=work:b@x\r\n"
        "TEL:1\r\nTEL:2\r\nitem1.EMAIL:c@x\r\nKIND:individual\r\nno colon here\r\nCATEGORIES:a,b\r\n"
        "GROUP:x,y\r\nGROUP:y,z\r\nMEMBER:urn:uuid:1234\r\nUID: u-1 \r\nROLE:Boss\r\nTITLE:Chief\r\n"
        "X-SKYPE:ana\r\nIMPP:ana\r\n");
    EXPECT_EQ(c.full_name, " Ana");
    EXPECT_EQ(c.note, "abcdef\nsecondline");
    EXPECT_EQ(c.organization, "ACME / Sales");
    EXPECT_EQ(c.addresses, std::vector<std::string>{"Street 1, Town, Country"});
    EXPECT_EQ(c.address_values, std::vector<std::string>{";;Street 1;Town;;;Country"});
    EXPECT_EQ(c.address_types, std::vector<std::string>{"home"});
    EXPECT_EQ(c.emails, (std::vector<std::string>{"a@x", "b@x"}));
    EXPECT_EQ(c.email_types, (std::vector<std::string>{"", "work"}));
    EXPECT_TRUE(c.phone_types.empty());
    EXPECT_EQ(c.extra_lines, (std::vector<std::string>{"item1.EMAIL:c@x", "KIND:individual"}));
    EXPECT_EQ(c.categories, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c.groups, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(c.members, std::vector<std::string>{"urn:uuid:1234"});
    EXPECT_EQ(c.uid, "u-1");
    EXPECT_EQ(c.title, "Chief");
    EXPECT_EQ(c.impp, std::vector<std::string>{"ana"});
    EXPECT_FALSE(c.is_group);

    // CR-only line ends, an empty CATEGORIES line, escapes inside ORG components.
    const auto d = *parse_vcard("BEGIN:VCARD\rFN:B\rCATEGORIES:a,b\rCATEGORIES:\rORG:A\\, Inc;B\\;C\rKIND:group\rEND:VCARD");
    EXPECT_TRUE(d.categories.empty());
    EXPECT_EQ(d.organization, "A, Inc / B;C");
    EXPECT_TRUE(d.is_group);
}

TEST(VCardReader, PhotoForms) {
    struct Case {
        const char* line;
        std::optional<VCardPhoto> photo;
    };
    const Case cases[] = {
        {"PHOTO;ENCODING=b;TYPE=PNG:iVBO Rw==", VCardPhoto{"image/png", "iVBORw=="}},
        {"PHOTO;JPEG;ENCODING=BASE64:/9j/", VCardPhoto{"image/jpeg", "/9j/"}},
        {"PHOTO;TYPE=webp:UklG", VCardPhoto{"image/webp", "UklG"}},
        {"PHOTO:data:image/png;base64,iV BO", VCardPhoto{"image/png", "iVBO"}},
        {"PHOTO:data:image/png;base64", std::nullopt},
        {"PHOTO:data:,abc", std::nullopt},
        {"PHOTO;VALUE=uri:HTTPS://example.com/a.jpg", std::nullopt},
        {"PHOTO:", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_one(std::string("FN:X\r\n") + c.line + "\r\n").photo, c.photo) << c.line;
        EXPECT_TRUE(read_one(std::string("FN:X\r\n") + c.line + "\r\n").extra_lines.empty()) << c.line;
    }
}

TEST(VCardReader, SplitsBlocksOutOfMultistatusAndFiles) {
    const std::string body =
        "<d:response><c:address-data>BEGIN:VCARD\nFN:A &amp; B\nEND:VCARD</c:address-data></d:response>"
        "<d:response><c:address-data>BEGIN:VCARD\nFN:C\nEND:VCARD</c:address-data></d:response>"
        "begin:vcard\nFN:lower\nend:vcard BEGIN:VCARD\nFN:unfinished";
    const auto blocks = split_vcards(body);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "BEGIN:VCARD\nFN:A & B\nEND:VCARD");

    const std::string bom = "\xEF\xBB\xBF";
    const auto contacts = read_vcf(bom + bom + "BEGIN:VCARD\r\nFN:One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:x\r\nEND:VCARD\r\n" +
                                   "BEGIN:VCARD\r\nFN:Two\r\nEND:VCARD\r\n");
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].full_name, "One");
    EXPECT_EQ(contacts[1].full_name, "Two");
}

TEST(VCardWriter, OrderingAndTypeRules) {
    struct Case {
        const char* what;
        VCardContact contact;
        std::string body;  // between VERSION and END
    };
    VCardContact full;
    full.uid = "u1";
    full.full_name = "Silva, Ana";
    full.emails = {"", "b@x"};
    full.email_types = {"work", "home"};
    full.phones = {"1", "2", "3"};
    full.phone_types = {"cell"};
    full.title = "Chefe";
    full.organization = "A / B / C/D";
    full.addresses = {"Rua 1", "Rua 2"};
    full.address_values = {";;Rua 1;;;;"};
    full.categories = {"x", "", "y"};
    full.members = {"urn:uuid:1"};
    full.extra_lines = {"X-CUSTOM:1"};
    VCardContact group;
    group.full_name = "Equipe";
    group.structured_name = "Equipe,Nova;;;;";
    group.is_group = true;
    group.members = {"urn:uuid:1", ""};
    VCardContact nameless;
    nameless.structured_name = "Silva;Ana;;;";
    nameless.emails = {"a@x"};
    const Case cases[] = {
        {"name only", named("Ana"), "FN:Ana\r\nN:Ana;;;;\r\n"},
        {"full", full,
         "UID:u1\r\nFN:Silva\\, Ana\r\nN:Silva\\, Ana;;;;\r\nEMAIL;TYPE=HOME:b@x\r\nTEL;TYPE=CELL:1\r\nTEL:2\r\nTEL:3\r\n"
         "TITLE:Chefe\r\nORG:A;B;C/D\r\nADR:;;Rua 1;;;;\r\nADR:;;Rua 2;;;;\r\nCATEGORIES:x,,y\r\nX-CUSTOM:1\r\n"},
        {"group", group, "KIND:group\r\nFN:Equipe\r\nN:Equipe,Nova;;;;\r\nMEMBER:urn:uuid:1\r\n"},
        {"no name", nameless, "EMAIL:a@x\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_vcard(c.contact), "BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.body + "END:VCARD\r\n") << c.what;
    }
}

TEST(VCardWriter, PhotoTypesAndFolding) {
    const std::pair<const char*, const char*> cases[] = {
        {"image/jpg", "JPEG"}, {"image/jpeg", "JPEG"}, {"image/png", "PNG"},
        {"image/webp", "WEBP"}, {"image/", "JPEG"},    {"gif", "GIF"},
    };
    for (const auto& [mime, type] : cases) {
        VCardContact contact = named("P");
        contact.photo = VCardPhoto{mime, "QUJD"};
        EXPECT_NE(write_vcard(contact).find(std::string("PHOTO;ENCODING=b;TYPE=") + type + ":QUJD\r\n"), std::string::npos)
            << mime;
    }
    VCardContact big = named("Grande");
    big.photo = VCardPhoto{"image/png", std::string(1000, 'A')};
    const auto text = write_vcard(big);
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        EXPECT_LE(end - start, 75u);
        start = end + 2;
    }
    const auto back = parse_vcard(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->photo, big.photo);
}

TEST(VCardWriter, RoundTripKeepsTheRecord) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:abc\r\nFN:José Ação\r\nN:Ação;José;;;\r\nEMAIL;TYPE=work:j@x\r\n"
        "TEL;TYPE=cell:+55 11\r\nORG:Empresa;Vendas\r\nADR;TYPE=home:;;Rua\\, 5;São Paulo;;;BR\r\n"
        "NOTE:linha 1\\nlinha 2\r\nCATEGORIES:amigos,trabalho\r\nX-FOO:bar\r\nEND:VCARD\r\n";
    const auto first = *parse_vcard(card);
    auto second = *parse_vcard(write_vcard(first));
    second.raw_vcard = first.raw_vcard;
    EXPECT_EQ(second, first);
}

TEST(ContactRows, FromVCard) {
    VCardContact card = named("Café Central");
    card.raw_vcard = "BEGIN:VCARD\r\nFN:Café Central\r\nEND:VCARD";
    const auto row = contact_row_from_vcard(card, "me@x", "2026-01-01T00:00:00Z");
    EXPECT_TRUE(row.uid.starts_with("sync-Caf--Central-")) << row.uid;
    EXPECT_EQ(row.uid.size(), std::string("sync-Caf--Central-").size() + 8);
    EXPECT_EQ(row.emails_json, "[]");
    EXPECT_FALSE(row.photo_mime.has_value());
    EXPECT_EQ(row.created_at, "2026-01-01T00:00:00Z");

    // Same name, other card: another key; the same card folded otherwise: the same key.
    VCardContact other = card;
    other.raw_vcard = "BEGIN:VCARD\r\nFN:Café Central\r\nTEL:1\r\nEND:VCARD";
    EXPECT_NE(contact_row_from_vcard(other, "me@x", "t").uid, row.uid);
    VCardContact refolded = card;
    refolded.raw_vcard = "BEGIN:VCARD\nFN:Caf\n é Central\nEND:VCARD";
    EXPECT_EQ(contact_row_from_vcard(refolded, "me@x", "t").uid, row.uid);
    VCardContact empty_uid = card;
    empty_uid.uid = "";
    EXPECT_EQ(contact_row_from_vcard(empty_uid, "me@x", "t").uid, row.uid);

    VCardContact with_all = named("A");
    with_all.uid = "id-1";
    with_all.emails = {"a@x", "b\"q@x"};
    with_all.photo = VCardPhoto{"image/png", "QUJD"};
    with_all.categories = {"c"};
    const auto full = contact_row_from_vcard(with_all, "me@x", "t");
    EXPECT_EQ(full.uid, "id-1");
    EXPECT_EQ(full.emails_json, R"(["a@x","b\"q@x"])");
    EXPECT_EQ(full.categories_json, R"(["c"])");
    EXPECT_EQ(full.photo_base64, "QUJD");

    const auto back = contact_row_to_vcard(full);
    EXPECT_EQ(back.emails, with_all.emails);
    EXPECT_EQ(back.photo, with_all.photo);
    auto broken = full;
    broken.emails_json = "{\"a\":1}";
    broken.photo_base64 = "";
    EXPECT_TRUE(contact_row_to_vcard(broken).emails.empty());
    EXPECT_FALSE(contact_row_to_vcard(broken).photo.has_value());
}

TEST(ContactRows, ListColumnRule) {
    const std::pair<const char*, std::string> cases[] = {
        {"   ", "[]"},
        {"  [\"a@x\", \"a@x\"]  ", "[\"a@x\", \"a@x\"]"},
        {"[\"\"]", "[\"\"]"},
        {"[1]", "emails_json[0]: esperava string, recebeu number"},
        {"[\"a\",null]", "emails_json[1]: esperava string, recebeu null"},
        {"{}", "emails_json: esperava array JSON, recebeu object"},
        {"\"a\"", "emails_json: esperava array JSON, recebeu string"},
        {"true", "emails_json: esperava array JSON, recebeu bool"},
    };
    for (const auto& [input, expected] : cases) {
        const auto result = validate_json_string_list(input, "emails_json");
        EXPECT_EQ(result ? *result : result.error(), expected) << input;
    }
    const auto bad = validate_json_string_list("[", "phones_json");
    ASSERT_FALSE(bad.has_value());
    EXPECT_TRUE(bad.error().starts_with("phones_json: JSON inválido — ")) << bad.error();
}

TEST(ContactRows, RecordReading) {
    const std::string required =
        R"("id":-3,"account_email":"a","uid":"u","full_name":"N","emails_json":"[\"x\"]","phones_json":"[]",)"
        R"("organization":"","addresses_json":"[]","raw_vcard":"","created_at":"c","updated_at":"u")";
    auto row = serde::from_json_text<storage::ContactRow>("{" + required + R"(,"ctag":null,"photo_base64":"","x":1})");
    ASSERT_TRUE(row.has_value()) << row.error().message();
    EXPECT_EQ(row->id, -3);
    EXPECT_FALSE(row->ctag.has_value());
    EXPECT_EQ(row->categories_json, "[]");
    EXPECT_EQ(serde::to_json(std::vector{*row}),
              "[{" + required + R"(,"photo_base64":"","categories_json":"[]"}])");

    const std::pair<std::string, const char*> failures[] = {
        {"{}", "missing field `id`"},
        {"{" + required + R"(,"categories_json":null})", "invalid type: null, expected a string"},
        {R"({"uid":5})", "invalid type"},
        {R"([1,"a","u","n","[]","[]","","[]","",null,"c"])", "invalid length 11, expected struct ContactRow with 16 elements"},
        {"\"text\"", "expected struct ContactRow"},
    };
    for (const auto& [json, message] : failures) {
        const auto failed = serde::from_json_text<storage::ContactRow>(json);
        ASSERT_FALSE(failed.has_value()) << json;
        EXPECT_NE(failed.error().message().find(message), std::string::npos) << failed.error().message();
    }
    const auto group = serde::from_json_text<storage::ContactGroupRow>(
        R"({"id":1,"account_email":"a","name":"G","members_json":"[]","created_at":"c","updated_at":"u"})");
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(serde::to_json(*group),
              R"({"id":1,"account_email":"a","name":"G","members_json":"[]","uid":"","created_at":"c","updated_at":"u"})");
}

}  // namespace
}  // namespace ondrel::mail::contacts
