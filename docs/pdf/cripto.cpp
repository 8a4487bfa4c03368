// The standard security handler of PDF (password-based RC4 and AES, revisions 2 to 6): deriving
// and checking the file key from the encrypt dictionary and a password, and decrypting loaded
// objects. MD5, the SHA-2 digests and AES come from OpenSSL's EVP interface; RC4 is ours, since
// OpenSSL 3 keeps it in the legacy provider only. Decryption never fails: data that cannot be
// decrypted becomes empty, and a wrong key yields bytes that later steps treat as any others.
#include "docs/pdf/tipos.hpp"

#include "core/text/utf8.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <openssl/evp.h>

namespace ondrel::docs::pdf {

namespace {

// ISO 32000-1, 7.6.3.3, Algorithm 2 step a.
constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
// The salt appended to AESV2 object keys (Algorithm 1): "sAlT".
constexpr std::string_view kAesSalt = "sAlT";

std::string_view padding() { return {reinterpret_cast<const char*>(kPadding), sizeof kPadding}; }

std::string digest(const EVP_MD* md, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &n, md, nullptr);
    return {reinterpret_cast<const char*>(out), n};
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// AES in CBC mode without padding over whole blocks; the caller checks the length.
std::string aes_cbc(const EVP_CIPHER* cipher, bool encrypt, std::string_view key, std::string_view iv,
                    std::string_view data, EVP_CIPHER_CTX* ctx) {
    std::string out(data.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                      reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                     reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

std::string aes_cbc(const EVP_CIPHER* cipher, bool encrypt, std::string_view key, std::string_view iv,
                    std::string_view data) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    return aes_cbc(cipher, encrypt, key, iv, data, ctx.get());
}

std::string concat(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (auto part : parts) size += part.size();
    std::string out;
    out.reserve(size);
    for (auto part : parts) out.append(part);
    return out;
}

std::string pad_password(std::string_view password) {
    std::string padded(password.substr(0, 32));
    padded.append(padding().substr(0, 32 - padded.size()));
    return padded;
}

std::string xor_key(std::string_view key, unsigned value) {
    std::string out(key);
    for (auto& c : out) c = static_cast<char>(static_cast<unsigned char>(c) ^ value);
    return out;
}

std::optional<std::int64_t> number(const PdfDict& dict, std::string_view key) {
    const PdfObject* value = dict.get(key);
    return value ? as_integer(*value) : std::nullopt;
}

std::string string_entry(const PdfDict& dict, std::string_view key) {
    const PdfObject* value = dict.get(key);
    const std::string* bytes = value ? value->as_string() : nullptr;
    return bytes ? *bytes : std::string();
}

std::string le32(std::int64_t p) {
    const auto v = static_cast<std::uint32_t>(p);
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

}  // namespace

std::string md5(std::string_view bytes) { return digest(EVP_md5(), bytes); }

std::string rc4(std::string_view key, std::string_view data) {
    if (key.empty()) return std::string(data);
    std::array<unsigned char, 256> s;
    for (unsigned i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (unsigned i = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::string out(data);
    unsigned i = 0;
    j = 0;
    for (auto& c : out) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

bool user_key_matches(std::string_view key, std::string_view u, std::string_view file_id, std::int64_t revision) {
    if (revision == 2) return u.size() >= 32 && rc4(key, padding()) == u.substr(0, 32);
    if (u.size() < 16) return false;
    std::string value = rc4(key, md5(concat({padding(), file_id})));
    for (unsigned i = 1; i <= 19; ++i) value = rc4(xor_key(key, i), value);
    return value == u.substr(0, 16);
}

std::optional<std::string> unwrap_file_key(std::string_view hash, std::string_view entry) {
    if (hash.size() < 32 || entry.size() < 32) return std::nullopt;
    return aes_cbc(EVP_aes_256_cbc(), false, hash.substr(0, 32), std::string(16, '\0'), entry.substr(0, 32));
}

std::string compute_file_key(std::string_view password, std::string_view o, std::int64_t p, std::string_view file_id,
                             std::int64_t revision, std::size_t length, bool encrypt_metadata) {
    std::string input = pad_password(password);
    input.append(o.substr(0, 32));
    input += le32(p);
    input.append(file_id);
    if (revision >= 4 && !encrypt_metadata) input.append(4, '\xFF');
    std::string hash = md5(input);
    if (revision >= 3) {
        for (int i = 0; i < 50; ++i) hash = md5(std::string_view(hash).substr(0, length));
    }
    return hash.substr(0, length);
}

CryptMethod crypt_filter_method(const PdfDict& encrypt, const std::string* name) {
    if (!name) return CryptMethod::Rc4;
    if (*name == "Identity") return CryptMethod::Identity;
    const PdfObject* cf = encrypt.get("CF");
    const PdfDict* filters = cf ? cf->dict_or_stream_dict() : nullptr;
    const PdfObject* entry = filters ? filters->get(*name) : nullptr;
    const PdfDict* filter = entry ? entry->dict_or_stream_dict() : nullptr;
    const PdfObject* cfm = filter ? filter->get("CFM") : nullptr;
    if (!cfm) return CryptMethod::Rc4;
    if (cfm->is_name("AESV2")) return CryptMethod::AesV2;
    if (cfm->is_name("AESV3")) return CryptMethod::AesV3;
    if (cfm->is_name("None")) return CryptMethod::Identity;
    return CryptMethod::Rc4;
}

std::string hash_password_aes256(std::string_view password, std::string_view salt, std::string_view user_key,
                                 std::int64_t revision) {
    std::string k = digest(EVP_sha256(), concat({password, salt, user_key}));
    if (revision < 6) return k;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    std::string k1;
    for (int round = 0;; ++round) {
        const std::string unit = concat({password, k, user_key});
        k1.clear();
        k1.reserve(unit.size() * 64);
        for (int i = 0; i < 64; ++i) k1 += unit;
        const std::string e = aes_cbc(EVP_aes_128_cbc(), true, std::string_view(k).substr(0, 16),
                                      std::string_view(k).substr(16, 16), k1, ctx.get());
        unsigned sum = 0;
        for (int i = 0; i < 16; ++i) sum += static_cast<unsigned char>(e[static_cast<std::size_t>(i)]);
        const EVP_MD* md = sum % 3 == 0 ? EVP_sha256() : sum % 3 == 1 ? EVP_sha384() : EVP_sha512();
        k = digest(md, e);
        const int last = static_cast<unsigned char>(e.back());
        if (round + 1 >= 64 && last <= round + 1 - 32) break;
    }
    return k.substr(0, 32);
}

PdfResult<StandardSecurity> setup_standard_decryption(const PdfDict& encrypt, std::string_view file_id,
                                                      const std::optional<std::string>& password) {
    if (const PdfObject* filter = encrypt.get("Filter")) {
        if (const auto* name = filter->as_name(); name && *name != "Standard") {
            return std::unexpected(PdfError::malformado("proteção não suportada (" + text::to_utf8_lossy(*name) + ")"));
        }
    }
    const std::int64_t v = number(encrypt, "V").value_or(0);
    const std::int64_t r = number(encrypt, "R").value_or(2);
    const std::string o = string_entry(encrypt, "O");
    const std::string u = string_entry(encrypt, "U");
    const std::int64_t p = number(encrypt, "P").value_or(0);
    const PdfObject* em = encrypt.get("EncryptMetadata");
    const bool encrypt_metadata = !(em && em->as_bool()) || *em->as_bool();

    StandardSecurity security;
    if (v > 3) {
        const PdfObject* strf = encrypt.get("StrF");
        const PdfObject* stmf = encrypt.get("StmF");
        security.string_method = crypt_filter_method(encrypt, strf ? strf->as_name() : nullptr);
        security.stream_method = crypt_filter_method(encrypt, stmf ? stmf->as_name() : nullptr);
    }
    const std::string pw = password.value_or(std::string());
    auto fail = [&]() { return std::unexpected(password ? PdfError::senha_errada() : PdfError::senha()); };

    if (r <= 4) {
        std::size_t n = 5;
        if (r != 2) {
            const std::int64_t bits = number(encrypt, "Length").value_or(40);
            n = bits < 40 ? 5 : bits >= 128 ? 16 : static_cast<std::size_t>(bits / 8);
        }
        std::string key = compute_file_key(pw, o, p, file_id, r, n, encrypt_metadata);
        if (user_key_matches(key, u, file_id, r)) {
            security.key = std::move(key);
            return security;
        }
        // Owner password: it decrypts O into the user password.
        std::string hash = md5(pad_password(pw));
        if (r >= 3) {
            for (int i = 0; i < 50; ++i) hash = md5(hash);
        }
        const std::string rc4_key = hash.substr(0, n);
        std::string user = o.substr(0, std::min<std::size_t>(o.size(), 32));
        if (r == 2) {
            user = rc4(rc4_key, user);
        } else {
            for (int i = 19; i >= 0; --i) user = rc4(xor_key(rc4_key, static_cast<unsigned>(i)), user);
        }
        key = compute_file_key(user, o, p, file_id, r, n, encrypt_metadata);
        if (user_key_matches(key, u, file_id, r)) {
            security.key = std::move(key);
            return security;
        }
        return fail();
    }

    const std::string oe = string_entry(encrypt, "OE");
    const std::string ue = string_entry(encrypt, "UE");
    if (o.size() < 48 || u.size() < 48) return fail();
    const std::string_view pw127 = std::string_view(pw).substr(0, 127);
    const std::string_view uv = u, ov = o;
    std::optional<std::string> key;
    if (hash_password_aes256(pw127, uv.substr(32, 8), {}, r) == uv.substr(0, 32)) {
        key = unwrap_file_key(hash_password_aes256(pw127, uv.substr(40, 8), {}, r), ue);
    } else if (hash_password_aes256(pw127, ov.substr(32, 8), uv.substr(0, 48), r) == ov.substr(0, 32)) {
        key = unwrap_file_key(hash_password_aes256(pw127, ov.substr(40, 8), uv.substr(0, 48), r), oe);
    }
    if (!key) return fail();
    security.key = std::move(*key);
    return security;
}

std::string object_key(std::string_view key, std::uint32_t number, std::uint16_t generation, CryptMethod method) {
    if (method == CryptMethod::AesV3) return std::string(key);
    std::string input(key);
    input += {static_cast<char>(number), static_cast<char>(number >> 8), static_cast<char>(number >> 16),
              static_cast<char>(generation), static_cast<char>(generation >> 8)};
    if (method == CryptMethod::AesV2) input.append(kAesSalt);
    return md5(input).substr(0, std::min<std::size_t>(key.size() + 5, 16));
}

std::string decrypt_bytes(std::string_view key, std::string_view data, std::uint32_t number,
                          std::uint16_t generation, CryptMethod method) {
    switch (method) {
        case CryptMethod::Identity: return std::string(data);
        case CryptMethod::Rc4: return rc4(object_key(key, number, generation, method), data);
        case CryptMethod::AesV2:
        case CryptMethod::AesV3: break;
    }
    const std::string k = object_key(key, number, generation, method);
    if (data.size() < 32 || data.size() % 16 != 0 || k.size() < 16) return {};
    std::string out = k.size() >= 32
                          ? aes_cbc(EVP_aes_256_cbc(), false, std::string_view(k).substr(0, 32), data.substr(0, 16),
                                    data.substr(16))
                          : aes_cbc(EVP_aes_128_cbc(), false, std::string_view(k).substr(0, 16), data.substr(0, 16),
                                    data.substr(16));
    const auto last = out.empty() ? 0u : static_cast<unsigned char>(out.back());
    if (last >= 1 && last <= 16 && last <= out.size()) out.erase(out.size() - last);
    return out;
}

namespace {

void decrypt_dict_values(PdfDict& dict, const StandardSecurity& security, std::uint32_t number,
                         std::uint16_t generation, int depth) {
    for (auto& entry : dict.entries()) {
        entry.value = decrypt_object(std::move(entry.value), security, number, generation, depth + 1);
    }
}

}  // namespace

PdfObject decrypt_object(PdfObject object, const StandardSecurity& security, std::uint32_t number,
                         std::uint16_t generation, int depth) {
    if (depth > MAX_OBJECT_DEPTH) return object;
    auto& value = object.value;
    if (auto* s = std::get_if<PdfString>(&value)) {
        s->bytes = decrypt_bytes(security.key, s->bytes, number, generation, security.string_method);
    } else if (auto* array = std::get_if<PdfObject::Array>(&value)) {
        for (auto& element : *array) element = decrypt_object(std::move(element), security, number, generation, depth + 1);
    } else if (auto* dict = std::get_if<PdfDict>(&value)) {
        decrypt_dict_values(*dict, security, number, generation, depth);
    } else if (auto* stream = std::get_if<PdfStream>(&value)) {
        const PdfObject* type = stream->dict.get("Type");
        if (!(type && type->is_name("XRef"))) {
            stream->data = decrypt_bytes(security.key, stream->data, number, generation, security.stream_method);
        }
        decrypt_dict_values(stream->dict, security, number, generation, depth);
    }
    return object;
}

}  // namespace ondrel::docs::pdf
