#pragma once
// Errors of the word-processor component. Each error has message(), the Portuguese text the
// front end shows or a save step puts into its warning, and debug(), which names the variant and
// its fields for logs. Inner causes that come from other layers (operating-system I/O, the ZIP
// reader and writer, JSON, the application database, file-robustness checks) are carried as
// their own display texts.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace ondrel::docs {

// A failure to read one named entry of a package (or to open the package from a path).
class PackageReadError {
public:
    struct Open {
        std::string path;
        std::string source;  // I/O error
    };
    struct Zip {
        std::string context;
        std::string source;  // ZIP reader error
    };
    struct EntryNotFound {
        std::string name;
    };
    struct EntryRead {
        std::string name;
        std::string source;  // I/O error
    };
    struct EntryTooLarge {
        std::string name;
        std::uint64_t limit = 0;
    };
    using Value = std::variant<Open, Zip, EntryNotFound, EntryRead, EntryTooLarge>;

    PackageReadError(Value value) : value_(std::move(value)) {}  // NOLINT: variants convert
    const Value& value() const { return value_; }
    std::string message() const;
    std::string debug() const;

private:
    Value value_;
};

// Failures of checking a template package and converting it into a document package.
class TemplateError {
public:
    enum class Kind : std::uint8_t { MissingContentTypes, NotAWordPackage, Zip, Io, Parse };

    static TemplateError missing_content_types() { return {Kind::MissingContentTypes, {}}; }
    static TemplateError not_a_word_package() { return {Kind::NotAWordPackage, {}}; }
    static TemplateError zip(std::string error) { return {Kind::Zip, std::move(error)}; }
    static TemplateError io(std::string error) { return {Kind::Io, std::move(error)}; }
    static TemplateError parse(std::string error) { return {Kind::Parse, std::move(error)}; }

    Kind kind() const { return kind_; }
    std::string message() const;
    std::string debug() const;

private:
    TemplateError(Kind kind, std::string cause) : kind_(kind), cause_(std::move(cause)) {}
    Kind kind_;
    std::string cause_;
};

// The DOCX reader's failure: the object-model reader's message behind a fixed prefix.
struct ReadError {
    std::string message_text;

    std::string message() const;
};

// The error of the component's public operations (open, save, templates, legacy import).
class DocsError {
public:
    struct Io {
        std::string path;
        std::string source;  // I/O error
    };
    struct Parse {
        ReadError error;
    };
    struct Storage {
        std::string error;  // the application database layer's text
    };
    struct UnsupportedExtension {
        std::string path;
    };
    struct Write {
        std::string error;  // the DOCX builder's text
    };
    struct PreservedSerde {
        std::string error;  // JSON encoding or decoding text
    };
    struct Robustness {
        std::string error;  // the file-robustness error's text, shown unchanged
    };
    struct LegacyDoc {
        std::string message;
    };
    struct Template {
        TemplateError error;
    };
    struct ModeloDesconhecido {
        std::string id;
    };
    using Value = std::variant<Io, Parse, Storage, UnsupportedExtension, Write, PreservedSerde,
                               Robustness, LegacyDoc, Template, ModeloDesconhecido>;

    DocsError(Value value) : value_(std::move(value)) {}  // NOLINT: variants convert
    const Value& value() const { return value_; }
    std::string message() const;
    std::string debug() const;

private:
    Value value_;
};

class PdfImportError {
public:
    enum class Kind : std::uint8_t {
        NotPdf, Malformed, PasswordProtected, WrongPassword, NoText, TooLarge, Timeout,
    };

    static PdfImportError of(Kind kind) { return {kind, {}}; }
    static PdfImportError malformed(std::string message) {
        return {Kind::Malformed, std::move(message)};
    }

    Kind kind() const { return kind_; }
    std::string message() const;
    std::string debug() const;

private:
    PdfImportError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
    Kind kind_;
    std::string detail_;
};

class MailMergeError {
public:
    struct EmptyCsv {};
    struct RowFieldCount {
        std::uint64_t row = 0;
        std::uint64_t header_fields = 0;
        std::uint64_t row_fields = 0;
    };
    struct TemplateParse {
        std::string message;
    };
    struct Serialize {
        std::string message;
    };
    using Value = std::variant<EmptyCsv, RowFieldCount, TemplateParse, Serialize>;

    MailMergeError(Value value) : value_(std::move(value)) {}  // NOLINT: variants convert
    const Value& value() const { return value_; }
    std::string message() const;
    std::string debug() const;

private:
    Value value_;
};

// The string-level save passes and part writers that rewrite the package. Each has Io and Zip;
// some have the "not found" variants or InvalidUtf8 as well.
enum class SavePass : std::uint8_t {
    PostProcess, Sections, Comments, Footnotes, Endnotes, FormatChange, PprOrder, BordersShading,
    TableRawPreserve, TabStops, RunRprExtras, Styles, SoftHyphen, Forms, ImageWrap, Fields,
    ChartInjection,
};

class SavePassError {
public:
    enum class Kind : std::uint8_t {
        Io, Zip, DocumentXmlNotFound, ContentTypesNotFound, InvalidUtf8,
    };

    static SavePassError io(SavePass pass, std::string error) {
        return {pass, Kind::Io, std::move(error)};
    }
    static SavePassError zip(SavePass pass, std::string error) {
        return {pass, Kind::Zip, std::move(error)};
    }
    // PostProcess, Sections, Comments, Footnotes and Endnotes only.
    static SavePassError document_xml_not_found(SavePass pass) {
        return {pass, Kind::DocumentXmlNotFound, {}};
    }
    // Comments, Footnotes and Endnotes only.
    static SavePassError content_types_not_found(SavePass pass) {
        return {pass, Kind::ContentTypesNotFound, {}};
    }
    // PostProcess only.
    static SavePassError invalid_utf8(std::string error) {
        return {SavePass::PostProcess, Kind::InvalidUtf8, std::move(error)};
    }

    SavePass pass() const { return pass_; }
    Kind kind() const { return kind_; }
    std::string message() const;
    std::string debug() const;

private:
    SavePassError(SavePass pass, Kind kind, std::string cause)
        : pass_(pass), kind_(kind), cause_(std::move(cause)) {}
    SavePass pass_;
    Kind kind_;
    std::string cause_;
};

// The merge stage of preserved parts.
class MergeError {
public:
    struct ReadOriginal {
        PackageReadError error;
    };
    struct Io {
        std::string error;
    };
    struct Zip {
        std::string error;
    };
    using Value = std::variant<ReadOriginal, Io, Zip>;

    MergeError(Value value) : value_(std::move(value)) {}  // NOLINT: variants convert
    const Value& value() const { return value_; }
    std::string message() const;
    std::string debug() const;

private:
    Value value_;
};

}  // namespace ondrel::docs
