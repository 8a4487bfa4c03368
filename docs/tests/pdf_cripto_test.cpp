// The standard security handler: digests and ciphers, key lengths, the user and owner password
// paths of the RC4 revisions (with encrypt dictionaries written by a small encoder below), crypt
// filter methods, AES padding and the decryption of objects. Files encrypted by qpdf (revisions 2
// to 6, AES and RC4) are opened in the interop tests.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "docs/pdf/tipos.hpp"
#include "docs/tests/pdf_test_support.hpp"

namespace ondrel::docs::pdf {
namespace {

using testing::name;
using testing::parsed;
using testing::string;

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

const std::string kPad(
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C"
    "\xA9\xFE\x64\x53\x69\x7A",
    32);

std::string padded(std::string_view password) {
    std::string out(password.substr(0, 32));
    return out + kPad.substr(0, 32 - out.size());
}

std::string xored(std::string key, unsigned i) {
    for (auto& c : key) c = static_cast<char>(static_cast<unsigned char>(c) ^ i);
    return key;
}

// The encrypting side of the RC4 revisions (the owner entry and the user entry from the
// passwords), as a writer of encrypted files computes them.
struct Rc4Encryption {
    PdfDict dict;
    std::string file_key;
};

Rc4Encryption encrypt_rc4(std::string_view user, std::string_view owner, int revision, int length_bits,
                          std::string_view id, bool encrypt_metadata = true) {
    const std::size_t n = revision == 2 ? 5 : static_cast<std::size_t>(std::clamp(length_bits, 40, 128) / 8);
    std::string hash = md5(padded(owner));
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) hash = md5(hash);
    }
    const std::string owner_key = hash.substr(0, n);
    std::string o = rc4(owner_key, padded(user));
    if (revision >= 3) {
        for (unsigned i = 1; i <= 19; ++i) o = rc4(xored(owner_key, i), o);
    }
    const std::int64_t p = -3904;
    Rc4Encryption out;
    out.file_key = compute_file_key(user, o, p, id, revision, n, encrypt_metadata);
    std::string u;
    if (revision == 2) {
        u = rc4(out.file_key, kPad);
    } else {
        u = rc4(out.file_key, md5(kPad + std::string(id)));
        for (unsigned i = 1; i <= 19; ++i) u = rc4(xored(out.file_key, i), u);
        u += std::string(16, '\x5A');
    }
    out.dict.set("Filter", name("Standard"));
    out.dict.set("V", PdfObject{std::int64_t{revision == 4 ? 4 : revision == 2 ? 1 : 2}});
    out.dict.set("R", PdfObject{std::int64_t{revision}});
    out.dict.set("Length", PdfObject{std::int64_t{length_bits}});
    out.dict.set("O", string(o));
    out.dict.set("U", string(u));
    out.dict.set("P", PdfObject{p});
    if (!encrypt_metadata) out.dict.set("EncryptMetadata", PdfObject{false});
    return out;
}

std::string aes_encrypt(std::string_view key, std::string_view iv, std::string_view plain) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, key.size() == 32 ? EVP_aes_256_cbc() : EVP_aes_128_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()), reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::string out(plain.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return std::string(iv) + out;
}

TEST(PdfSecurity, DigestAndCipherVectors) {
    EXPECT_EQ(hex(md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(rc4("Key", "Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(hex(rc4("Wiki", "pedia")), "1021bf0420");
    EXPECT_EQ(rc4("", "same"), "same");
}

TEST(PdfSecurity, KeyLengthFollowsRevisionAndLength) {
    struct Case {
        int revision;
        int length;
        std::size_t key_bytes;
    };
    const Case cases[] = {{3, 128, 16}, {3, 56, 7}, {3, 32, 5}, {3, 200, 16}, {2, 128, 5}, {4, 128, 16}, {3, 40, 5}};
    for (const auto& c : cases) {
        const auto enc = encrypt_rc4("", "dono", c.revision, c.length, "id-bytes");
        auto security = setup_standard_decryption(enc.dict, "id-bytes", std::nullopt);
        ASSERT_TRUE(security.has_value()) << c.revision << "/" << c.length;
        EXPECT_EQ(security->key.size(), c.key_bytes) << c.revision << "/" << c.length;
        EXPECT_EQ(security->key, enc.file_key.substr(0, c.key_bytes));
    }
}

TEST(PdfSecurity, UserAndOwnerPasswordsOpenTheRc4Revisions) {
    for (int revision : {2, 3, 4}) {
        const auto enc = encrypt_rc4("usuario", "dono", revision, 128, "\x01\x02\x03");
        struct Case {
            std::optional<std::string> password;
            std::optional<PdfError> error;
        };
        const Case cases[] = {
            {"usuario", std::nullopt},
            {"dono", std::nullopt},
            {std::nullopt, PdfError::senha()},
            {"", PdfError::senha_errada()},
            {"outra", PdfError::senha_errada()},
        };
        for (const auto& c : cases) {
            auto security = setup_standard_decryption(enc.dict, "\x01\x02\x03", c.password);
            if (c.error) {
                ASSERT_FALSE(security.has_value()) << revision << " " << c.password.value_or("(none)");
                EXPECT_EQ(security.error(), *c.error);
            } else {
                ASSERT_TRUE(security.has_value()) << revision << " " << c.password.value_or("(none)");
                EXPECT_EQ(security->key, enc.file_key);
            }
        }
        // An empty user password opens without one; the owner password still opens it.
        const auto open = encrypt_rc4("", "dono", revision, 128, "");
        EXPECT_TRUE(setup_standard_decryption(open.dict, "", std::nullopt).has_value());
        EXPECT_TRUE(setup_standard_decryption(open.dict, "", "dono").has_value());
    }
}

TEST(PdfSecurity, EncryptMetadataEntersTheKeyOfRevisionFourOnly) {
    for (int revision : {3, 4}) {
        const auto with = compute_file_key("", "O", 0, "id", revision, 16, true);
        const auto without = compute_file_key("", "O", 0, "id", revision, 16, false);
        EXPECT_EQ(with == without, revision == 3) << revision;
        // A file written with EncryptMetadata false opens only when the reader adds the same bytes.
        const auto enc = encrypt_rc4("", "dono", revision, 128, "id", false);
        auto security = setup_standard_decryption(enc.dict, "id", std::nullopt);
        ASSERT_TRUE(security.has_value());
        EXPECT_EQ(security->key, enc.file_key);
        PdfDict claims_true = enc.dict;
        claims_true.set("EncryptMetadata", PdfObject{true});
        EXPECT_EQ(setup_standard_decryption(claims_true, "id", std::nullopt).has_value(), revision == 3);
    }
}

TEST(PdfSecurity, UserKeyChecksCompareTheRightBytes) {
    const auto r3 = encrypt_rc4("", "dono", 3, 128, "id");
    std::string u = *r3.dict.get("U")->as_string();
    EXPECT_TRUE(user_key_matches(r3.file_key, u, "id", 3));
    u[20] ^= 0x55;  // bytes 16 to 31 may hold anything
    EXPECT_TRUE(user_key_matches(r3.file_key, u, "id", 3));
    EXPECT_TRUE(user_key_matches(r3.file_key, u, "id", 7));  // any revision but 2 takes the 20 passes
    u[3] ^= 0x55;
    EXPECT_FALSE(user_key_matches(r3.file_key, u, "id", 3));
    EXPECT_FALSE(user_key_matches(r3.file_key, u.substr(0, 15), "id", 3));

    const auto r2 = encrypt_rc4("", "dono", 2, 40, "");
    const std::string u2 = *r2.dict.get("U")->as_string();
    EXPECT_TRUE(user_key_matches(r2.file_key, u2, "", 2));
    EXPECT_FALSE(user_key_matches(r2.file_key, u2.substr(0, 31), "", 2));

    const std::string hash(32, 'k');
    const std::string entry = aes_encrypt(hash, std::string(16, '\0'), "0123456789abcdef0123456789ABCDEF").substr(16);
    EXPECT_EQ(unwrap_file_key(hash, entry), "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(unwrap_file_key(hash, entry + "sixteen more....") , "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(unwrap_file_key(hash.substr(0, 31), entry), std::nullopt);
    EXPECT_EQ(unwrap_file_key(hash, entry.substr(0, 31)), std::nullopt);
}

TEST(PdfSecurity, SetupRefusesOtherHandlersAndShortEntries) {
    auto other = setup_standard_decryption(*parsed("<< /Filter /Adobe.PubSec /R 4 >>").as_dict(), "", std::nullopt);
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(other.error().message(), "PDF malformado: proteção não suportada (Adobe.PubSec)");

    const PdfObject empty = parsed("<< >>");
    EXPECT_EQ(setup_standard_decryption(*empty.as_dict(), "", std::nullopt).error(), PdfError::senha());
    EXPECT_EQ(setup_standard_decryption(*empty.as_dict(), "", "").error(), PdfError::senha_errada());

    PdfDict r6;
    r6.set("R", PdfObject{std::int64_t{6}});
    r6.set("V", PdfObject{std::int64_t{5}});
    r6.set("O", string(std::string(47, 'o')));
    r6.set("U", string(std::string(48, 'u')));
    EXPECT_EQ(setup_standard_decryption(r6, "", std::nullopt).error(), PdfError::senha());

    // A revision 6 dictionary written here from the hash: the user key opens, the 127-byte cut holds.
    const std::string password(130, 'p');
    const std::string validation_salt = "vsaltvsa", key_salt = "ksaltksa";
    const std::string file_key(32, 'F');
    std::string u = hash_password_aes256(std::string_view(password).substr(0, 127), validation_salt, {}, 6);
    u += validation_salt + key_salt;
    const std::string ue =
        aes_encrypt(hash_password_aes256(std::string_view(password).substr(0, 127), key_salt, {}, 6),
                    std::string(16, '\0'), file_key)
            .substr(16);
    r6.set("U", string(u));
    r6.set("UE", string(ue));
    r6.set("O", string(std::string(48, 'o')));
    for (const std::string& given : {password, password.substr(0, 127) + "xyz"}) {
        auto security = setup_standard_decryption(r6, "", given);
        ASSERT_TRUE(security.has_value());
        EXPECT_EQ(security->key, file_key);
    }
    EXPECT_EQ(setup_standard_decryption(r6, "", password.substr(0, 126)).error(), PdfError::senha_errada());
    r6.set("UE", string(ue.substr(0, 31)));
    EXPECT_EQ(setup_standard_decryption(r6, "", password).error(), PdfError::senha_errada());
}

TEST(PdfSecurity, CryptFiltersChooseTheMethod) {
    struct Case {
        std::string dict;
        CryptMethod strings;
        CryptMethod streams;
    };
    const std::string cf = "/CF << /StdCF << /CFM /AESV2 >> /A3 << /CFM /AESV3 >> /No << /CFM /None >> /V2 << /CFM /V2 >> >>";
    const Case cases[] = {
        {"<< /V 4 " + cf + " >>", CryptMethod::Rc4, CryptMethod::Rc4},
        {"<< /V 4 /StrF /StdCF /StmF /StdCF " + cf + " >>", CryptMethod::AesV2, CryptMethod::AesV2},
        {"<< /V 5 /StrF /A3 /StmF /Identity " + cf + " >>", CryptMethod::AesV3, CryptMethod::Identity},
        {"<< /V 4 /StrF /No /StmF /V2 " + cf + " >>", CryptMethod::Identity, CryptMethod::Rc4},
        {"<< /V 4 /StrF /Missing /StmF /StdCF >>", CryptMethod::Rc4, CryptMethod::Rc4},
        {"<< /V 2 /StrF /StdCF /StmF /StdCF " + cf + " >>", CryptMethod::Rc4, CryptMethod::Rc4},
    };
    for (const auto& c : cases) {
        const PdfObject dict = parsed(c.dict);
        const PdfObject* strf = dict.as_dict()->get("StrF");
        const PdfObject* stmf = dict.as_dict()->get("StmF");
        const bool crypt_filters = as_integer(*dict.as_dict()->get("V")).value_or(0) > 3;
        const auto strings = crypt_filters ? crypt_filter_method(*dict.as_dict(), strf ? strf->as_name() : nullptr)
                                           : CryptMethod::Rc4;
        const auto streams = crypt_filters ? crypt_filter_method(*dict.as_dict(), stmf ? stmf->as_name() : nullptr)
                                           : CryptMethod::Rc4;
        EXPECT_EQ(strings, c.strings) << c.dict;
        EXPECT_EQ(streams, c.streams) << c.dict;
    }
}

TEST(PdfSecurity, AesDataLosesOnlyValidPadding) {
    const std::string key16(16, 'K');
    const std::string iv(16, 'I');
    const std::string object_key16 = object_key(key16, 7, 0, CryptMethod::AesV2);
    ASSERT_EQ(object_key16.size(), 16u);
    struct Case {
        std::string name;
        std::string data;
        std::string expected;
    };
    const Case cases[] = {
        {"padded", aes_encrypt(object_key16, iv, std::string("hello") + std::string(11, '\x0B')), "hello"},
        {"full block of padding", aes_encrypt(object_key16, iv, std::string(16, 'a') + std::string(16, '\x10')),
         std::string(16, 'a')},
        {"last byte 0", aes_encrypt(object_key16, iv, std::string(15, 'a') + '\0'), std::string(15, 'a') + '\0'},
        {"last byte 0x11", aes_encrypt(object_key16, iv, std::string(15, 'a') + '\x11'), std::string(15, 'a') + '\x11'},
        {"16 bytes", std::string(16, 'x'), ""},
        {"40 bytes", std::string(40, 'x'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decrypt_bytes(key16, c.data, 7, 0, CryptMethod::AesV2), c.expected) << c.name;
    }
    // AESV3 uses the file key itself.
    const std::string key32(32, 'L');
    EXPECT_EQ(decrypt_bytes(key32, aes_encrypt(key32, iv, std::string("abc") + std::string(13, '\x0D')), 1, 0,
                            CryptMethod::AesV3),
              "abc");
    // A 5-byte file key gives 10-byte object keys: AES data becomes empty.
    EXPECT_EQ(object_key("12345", 7, 0, CryptMethod::AesV2).size(), 10u);
    EXPECT_EQ(decrypt_bytes("12345", std::string(32, 'x'), 7, 0, CryptMethod::AesV2), "");
    EXPECT_EQ(decrypt_bytes("12345", "as stored", 7, 0, CryptMethod::Identity), "as stored");
}

TEST(PdfSecurity, ObjectsDecryptStringsAndStreamsButNotXrefStreamData) {
    const StandardSecurity security{"12345", CryptMethod::Rc4, CryptMethod::Rc4};
    auto encrypt = [&](std::string_view text) { return rc4(object_key("12345", 9, 2, CryptMethod::Rc4), text); };
    PdfDict inner;
    inner.set("S", string(encrypt("dentro")));
    inner.set("N", name("Nome"));
    PdfObject array{PdfObject::Array{string(encrypt("um")), PdfObject{inner}}};
    const PdfObject plain = decrypt_object(array, security, 9, 2, 0);
    const auto& elements = *plain.as_array();
    EXPECT_EQ(*elements[0].as_string(), "um");
    EXPECT_EQ(*elements[1].as_dict()->get("S")->as_string(), "dentro");
    EXPECT_EQ(*elements[1].as_dict()->get("N")->as_name(), "Nome");

    for (bool xref : {true, false}) {
        PdfStream stream;
        if (xref) stream.dict.set("Type", name("XRef"));
        stream.dict.set("T", string(encrypt("texto")));
        stream.data = encrypt("dados");
        const PdfObject out = decrypt_object(PdfObject{stream}, security, 9, 2, 0);
        EXPECT_EQ(out.as_stream()->data, xref ? encrypt("dados") : "dados");
        EXPECT_EQ(*out.as_stream()->dict.get("T")->as_string(), "texto");
    }
    // Beyond the nesting limit the object stays as it is.
    const PdfObject deep = decrypt_object(string(encrypt("x")), security, 9, 2, 65);
    EXPECT_EQ(*deep.as_string(), encrypt("x"));
}

}  // namespace
}  // namespace ondrel::docs::pdf
