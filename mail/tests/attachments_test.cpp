// Attachment lists and names from BODYSTRUCTURE, section encodings and their decoding, Content-ID
// lookup in raw messages, and the names attachments are written under.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf8.hpp"
#include "mail/attachments.hpp"
#include "mail/imap/fetch.hpp"
#include "mail/transfer_decoding.hpp"

namespace ondrel::mail {
namespace {

using imap::BodyPart;
using imap::Value;

constexpr const char* kNoEnvelope = "(NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL)";

// The BODYSTRUCTURE value of a FETCH answer carrying `structure`.
Value structure_value(const std::string& structure) {
    auto response = imap::parse_response("* 1 FETCH (UID 1 BODYSTRUCTURE " + structure + ")\r\n");
    EXPECT_TRUE(response) << response.error();
    auto fetched = imap::read_fetch(*response);
    EXPECT_TRUE(fetched) << fetched.error();
    return *fetched->body_structure;
}

BodyPart structure(const std::string& text) {
    auto root = imap::read_body_structure(structure_value(text));
    EXPECT_TRUE(root.has_value()) << text;
    return root.value_or(BodyPart{});
}

std::string text_part(const char* subtype, const char* encoding = "7bit", const char* tail = "") {
    return std::string("(\"text\" \"") + subtype + "\" (\"charset\" \"utf-8\") NIL NIL \"" + encoding + "\" 10 1" + tail + ")";
}

std::string message_part(const std::string& inner, const char* tail = "") {
    return std::string("(\"message\" \"rfc822\" NIL NIL NIL \"8bit\" 500 ") + kNoEnvelope + " " + inner + " 20" + tail + ")";
}

TEST(Attachments, ListedPartsNamesAndNumbers) {
    struct Case {
        const char* name;
        std::string structure;
        std::vector<AttachmentInfo> expected;
    } cases[] = {
        {"a lone nameless picture is part 1", R"(("image" "png" NIL NIL NIL "base64" 100))",
         {{"parte_1.png", "image/png", 100, "1"}}},
        {"a lone PDF", R"(("application" "pdf" NIL NIL NIL "base64" 7))", {{"parte_1.pdf", "application/pdf", 7, "1"}}},
        {"the body is left out, the disposition name wins over the type name",
         "(" + text_part("plain") +
             R"(("application" "pdf" ("name" "b.pdf") NIL NIL "base64" 2000 NIL ("attachment" ("filename" "a.pdf")) NIL))"
             R"(("IMAGE" "JPEG" NIL NIL NIL "base64" 30) "mixed"))",
         {{"a.pdf", "application/pdf", 2000, "2"}, {"parte_3.jpg", "IMAGE/JPEG", 30, "3"}}},
        {"a nameless picture inside related", "((" + text_part("html") + R"(("image" "gif" NIL "<i@x>" NIL "base64" 50) "related") "mixed"))",
         {{"parte_1_2.gif", "image/gif", 50, "1.2"}}},
        {"alternative bodies are not listed, a typed name is",
         "((" + text_part("plain") + text_part("html") + R"( "alternative")("image" "png" ("name" "x.png") NIL NIL "base64" 9) "mixed"))",
         {{"x.png", "image/png", 9, "2"}}},
        {"a named text part is listed, a nameless one not",
         "(" + text_part("plain") + text_part("calendar", "7bit", R"( NIL ("inline" ("filename" "invite.ics")) NIL)") + " \"mixed\")",
         {{"invite.ics", "text/calendar", 10, "2"}}},
        {"an attached message is one entry, its parts unlisted",
         "(" + text_part("plain") + message_part("(" + text_part("plain") + R"(("application" "pdf" NIL NIL NIL "base64" 10) "mixed"))") +
             " \"mixed\")",
         {{"mensagem.eml", "message/rfc822", 500, "2"}}},
        {"other message subtypes are ordinary parts",
         "(" + text_part("plain") + R"(("message" "delivery-status" NIL NIL NIL "7bit" 40) "report"))",
         {{"parte_2.delivery-status", "message/delivery-status", 40, "2"}}},
        {"the first of filename and filename* wins",
         R"(("application" "pdf" NIL NIL NIL "base64" 1 NIL ("attachment" ("filename" "plain.pdf" "filename*" "utf-8''outro.pdf")) NIL))",
         {{"plain.pdf", "application/pdf", 1, "1"}}},
        {"a disposition without a file name falls back to name*",
         R"(("application" "vnd.ms-excel" ("name*" "utf-8''%C3%A1rvore.xls") NIL NIL "base64" 1 NIL ("attachment" ("size" "1")) NIL))",
         {{"\xC3\xA1rvore.xls", "application/vnd.ms-excel", 1, "1"}}},
        {"continuations are not joined",
         R"(("application" "vnd.ms-excel" NIL NIL NIL "base64" 1 NIL ("attachment" ("filename*0*" "utf-8''a" "filename*1*" "b")) NIL))",
         {{"parte_1.vnd.ms-excel", "application/vnd.ms-excel", 1, "1"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(list_attachments(structure(c.structure)), c.expected) << c.name;
    EXPECT_EQ(attachments_json({{"a.pdf", "application/pdf", 3, "2"}}),
              R"([{"filename":"a.pdf","mime_type":"application/pdf","size_bytes":3,"part_id":"2"}])");
}

TEST(Attachments, Rfc2231Values) {
    const std::pair<const char*, const char*> cases[] = {
        {"UTF-8''%C3%A1rvore.pdf", "\xC3\xA1rvore.pdf"},
        {"utf-8'pt-br'%c3%a9", "\xC3\xA9"},
        {"ISO-8859-1''%E1rvore.pdf", "\xC3\xA1rvore.pdf"},
        {"latin1''caf%E9", "caf\xC3\xA9"},
        {"%41.txt", "A.txt"},
        {"a%4", "a%4"},
        {"a%zz", "a%zz"},
        {"koi8-r''%FF", "\xEF\xBF\xBD"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(decode_rfc2231_value(value), expected) << value;
}

TEST(Attachments, WhichStructuresHoldAnAttachment) {
    const std::pair<std::string, bool> cases[] = {
        {"(" + text_part("plain") + text_part("html") + " \"alternative\")", false},
        {"(" + text_part("plain") + R"(("application" "pdf" NIL NIL NIL "base64" 7) "mixed"))", true},
        {text_part("plain", "7bit", R"( NIL ("ATTACHMENT" NIL) NIL)"), true},
        {"(" + text_part("html") + R"(("image" "png" NIL NIL NIL "base64" 7) "related"))", true},
        {message_part(text_part("plain")), false},
        {message_part(text_part("plain"), R"( NIL ("attachment" NIL) NIL)"), true},
        {message_part("(" + text_part("plain") + R"(("application" "zip" NIL NIL NIL "base64" 7) "mixed"))"), true},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(has_attachment_part(structure(text)), expected) << text;
        EXPECT_EQ(imap::bodystructure_has_attachments(structure_value(text)), expected) << text;
    }
    EXPECT_FALSE(imap::bodystructure_has_attachments(std::nullopt));
}

// Built as values: the response reader would refuse text this deep before the structure reader.
TEST(Attachments, OversizedStructuresCountAsAttachmentsAndListNothing) {
    Value leaf = structure_value(text_part("plain"));
    Value deep = leaf;
    for (std::size_t i = 0; i < imap::kMaxBodyDepth; ++i) {
        Value wrapper{Value::Kind::List, {}, 0, {deep, Value{Value::Kind::String, "mixed", 0, {}}}};
        deep = std::move(wrapper);
    }
    Value wide{Value::Kind::List, {}, 0, std::vector<Value>(imap::kMaxBodyParts + 1, leaf)};
    wide.items.push_back(Value{Value::Kind::String, "mixed", 0, {}});
    for (const Value* v : {&deep, &wide}) {
        EXPECT_EQ(imap::read_body_structure(*v).error(), imap::BodyStructureError::TooLarge);
        EXPECT_TRUE(imap::bodystructure_has_attachments(*v));
    }
    const Value broken{Value::Kind::List, {}, 0, {Value{Value::Kind::String, "text", 0, {}}}};
    EXPECT_EQ(imap::read_body_structure(broken).error(), imap::BodyStructureError::Malformed);
    EXPECT_FALSE(imap::bodystructure_has_attachments(broken));
}

TEST(TransferDecoding, EncodingOfASection) {
    const BodyPart single = structure(R"(("application" "pdf" NIL NIL NIL "BASE64" 7))");
    const BodyPart mixed = structure("(" + text_part("plain") + "(" + text_part("html", "quoted-printable") +
                                     R"(("image" "png" NIL NIL NIL "base64" 1) "related"))" +
                                     message_part(text_part("plain", "base64")) + " \"mixed\")");
    const std::tuple<const BodyPart*, const char*, std::optional<std::string>> cases[] = {
        {&single, "1", "BASE64"},   {&single, "0", "BASE64"},        {&single, "2", std::nullopt},
        {&mixed, "1", "7bit"},      {&mixed, "2", "7bit"},           {&mixed, "2.1", "quoted-printable"},
        {&mixed, "2.2", "base64"},  {&mixed, "+2.x.2", "base64"},    {&mixed, "3", "8bit"},
        {&mixed, "3.1", "8bit"},    {&mixed, "3.2", std::nullopt},   {&mixed, "4", std::nullopt},
        {&mixed, "2.3", std::nullopt}, {&mixed, "1.2", std::nullopt}, {&mixed, "", std::nullopt},
        {&mixed, "a.-1", std::nullopt},
    };
    for (const auto& [root, number, expected] : cases) EXPECT_EQ(part_transfer_encoding(*root, number), expected) << number;
}

TEST(TransferDecoding, DecodesOrNamesTheFault) {
    struct Case {
        const char* encoding;
        std::string raw;
        std::string expected;  // the bytes, or the error's display text
        bool fails = false;
    } cases[] = {
        {" Base64 ", "SGVsbG8=", "Hello"},
        {"base64", "SGVs\r\nbG8g\tbXVu ZG8=\r\n", "Hello mundo"},
        {"base64", "", ""},
        {"base64", "SGVsbG8", "base64 inválido no payload: Invalid padding", true},
        {"base64", "SGVs\fbG8=", "base64 inválido no payload: Invalid symbol 12, offset 4.", true},
        {"base64", "SG=sbG8=", "base64 inválido no payload: Invalid symbol 61, offset 2.", true},
        {"base64", "SGVsbG9=", "base64 inválido no payload: Invalid last symbol 57, offset 6.", true},
        {"base64", "SGVsb", "base64 inválido no payload: Invalid input length: 5", true},
        {"QUOTED-PRINTABLE", "caf=C3=A9 =3d=ZZ", "caf\xC3\xA9 ==ZZ"},
        {"quoted-printable", "a\x80" "b", "ab"},
        {"quoted-printable", "linha longa=\r\ncontinua   \r\nfim\r\n", "linha longacontinua\r\nfim\r\n"},
        {"quoted-printable", "sem quebra\nno fim", "sem quebra\r\nno fim"},
        {"", std::string("cru\0\xFF", 5), std::string("cru\0\xFF", 5)},
        {"  ", "x", "x"},
        {"8BIT", "x", "x"},
        {"binary", "x", "x"},
        {"X-UUENCODE ", "x", "Content-Transfer-Encoding não suportado: x-uuencode", true},
    };
    for (const Case& c : cases) {
        auto decoded = decode_transfer_encoding(c.raw, c.encoding);
        if (c.fails) {
            ASSERT_FALSE(decoded) << c.encoding << " " << c.raw;
            EXPECT_EQ(decoded.error().message(), c.expected);
        } else {
            ASSERT_TRUE(decoded) << c.encoding << " " << decoded.error().message();
            EXPECT_EQ(*decoded, c.expected) << c.encoding;
        }
    }
    const auto error = decode_transfer_encoding("!", "base64").error();
    EXPECT_EQ(MailError(MailError::AttachmentDecode{error}).message(),
              "falha ao decodificar anexo: base64 inválido no payload: Invalid symbol 33, offset 0.");
}

constexpr const char* kPngBase64 = "iVBORw0KGgo=";  // the eight bytes of the PNG signature

std::string cid_message() {
    return std::string(
               "From: a@x\r\nTo: b@x\r\nSubject: fotos\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n"
               "--B\r\nContent-Type: text/html; charset=utf-8\r\nContent-ID: <dup@x>\r\n\r\n<p>corpo</p>\r\n"
               "--B\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-ID: <Image001.PNG.01D2>\r\n\r\n") +
           kPngBase64 +
           "\r\n--B\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <velho@x>\r\n"
           "Content-ID: <novo@x>\r\n\r\nR0lG\r\n"
           "--B\r\nContent-Disposition: attachment\r\nContent-ID: <semtipo@x>\r\n\r\nsem tipo\r\n"
           "--B\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=d.pdf\r\n"
           "Content-ID: <dup@x>\r\n\r\n%PDF\r\n--B--\r\n";
}

TEST(Attachments, ContentIdLookup) {
    const std::string raw = cid_message();
    const std::string png("\x89PNG\r\n\x1A\n", 8);
    const std::pair<const char*, std::optional<CidPart>> cases[] = {
        {"image001.png.01d2", CidPart{"image/png", png}},
        {"<IMAGE001.png.01D2>", CidPart{"image/png", png}},
        {"  <image001.png.01d2>  ", CidPart{"image/png", png}},
        {"cid:image001.png.01d2", std::nullopt},
        {"novo@x", CidPart{"image/gif", "GIF"}},
        {"velho@x", std::nullopt},
        {"semtipo@x", CidPart{"application/octet-stream", "sem tipo"}},
        {"dup@x", CidPart{"application/pdf", "%PDF"}},
        {"ninguem@x", std::nullopt},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(find_cid_part(raw, id), expected) << id;
}

TEST(Attachments, SafeFileNames) {
    const std::string long_stem(300, 'a');
    std::string accented;
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    const std::tuple<std::string, std::uint32_t, const char*, std::string> cases[] = {
        {"../../relatorio.pdf", 1, "2", "relatorio.pdf"},
        {"..\\..\\relatorio.pdf", 1, "2", "relatorio.pdf"},
        {"fatura.pdf.exe", 1, "2", "fatura.pdf.exe.txt"},
        {"script.PS1", 1, "2", "script.PS1.txt"},
        {"Atalho.Desktop", 1, "2", "Atalho.Desktop.txt"},
        {"app.AppImage", 1, "2", "app.AppImage.txt"},
        {"foto.jpg", 1, "2", "foto.jpg"},
        {"archive.tar.gz", 1, "2", "archive.tar.gz"},
        {"report.pdf.js", 1, "2", "report.pdf.js.txt"},
        {"", 812, "2.1", "anexo-812-2_1"},
        {"  . .. ", 812, "2.1", "anexo-812-2_1"},
        {"pasta/", 7, "1.2", "anexo-7-1_2"},
        {"C:nome.pdf", 1, "2", "Cnome.pdf"},
        {"a\tb\x7F" "c\xC2\x85.pdf", 1, "2", "abc.pdf"},
        {".bashrc", 1, "2", "bashrc"},
        {long_stem + ".pdf", 1, "2", std::string(251, 'a') + ".pdf"},
        // The extension kept is the one that decides how the file opens.
        {long_stem + ".exe", 1, "2", std::string(251, 'a') + ".txt"},
    };
    for (const auto& [name, uid, part, expected] : cases) EXPECT_EQ(safe_attachment_file_name(name, uid, part), expected) << name;
    // Cut on a character boundary, the extension kept.
    const std::string cut = safe_attachment_file_name(accented + ".pdf", 1, "2");
    EXPECT_LE(cut.size(), 255u);
    EXPECT_TRUE(cut.ends_with("\xC3\xA9.pdf"));
    EXPECT_TRUE(text::is_valid_utf8(cut));
}

}  // namespace
}  // namespace ondrel::mail
