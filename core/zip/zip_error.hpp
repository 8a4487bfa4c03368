#pragma once
// The error of the ZIP reader and writer: a kind to match on and a Portuguese text for the user.
// The text names what was wrong in the archive (and, where it helps, the entry); wrapping errors
// (the package read errors, the post-processing errors) put their own prefix before it.
#include <string>

namespace ondrel::zip {

struct ZipError {
    enum class Kind {
        NotZip,             // no end-of-central-directory record
        Damaged,            // central directory or a header out of bounds or inconsistent
        MultiDisk,          // split or spanned archive
        Overlap,            // entries overlapping each other or the central directory
        DuplicateName,      // two entries of one name (read or write)
        BadName,            // a name that is not valid UTF-8, empty or too long
        Encrypted,          // encrypted entry: never decrypted here
        UnsupportedMethod,  // compression method outside stored/deflate/bzip2/LZMA/zstd/XZ
        CorruptData,        // the compressed stream is broken or cut short
        SizeMismatch,       // the decompressed size differs from the declared one
        BadCrc,             // CRC-32 of the decompressed data differs from the declared one
        BudgetExceeded,     // the package's total decompression budget is spent
        TooLarge,           // writer: entry or offset beyond what a ZIP without ZIP64 holds
        Io,                 // reading the archive file failed
    };

    Kind kind;
    std::string text;

    const std::string& message() const { return text; }
    bool operator==(const ZipError&) const = default;
};

}  // namespace ondrel::zip
