#pragma once
// Errors of the spreadsheet component and of its neighbouring features, with their Portuguese
// display texts. A wrapping error writes its own prefix and then the text of the error it wraps,
// so nested errors read as one sentence ("falha ao escrever .xlsx: falha ao pós-processar
// .xlsx: ..."). Errors of other components that a spreadsheet error wraps (the application
// database, the file-level save and open checks, the package reader, the operating system) are
// held by their display text: that text is all the spreadsheet ever shows of them. The file-level
// error of open and save is the exception, kept whole.
#include "core/fs/file_robustness.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ondrel::zip {
struct PackageReadError;
}

namespace ondrel::sheets {

// A value shown "quoted": between double quotes, with \" \\ \t \r \n \0 escaped and other
// non-printable characters as \u{hex}; printable characters (accents, apostrophes) unchanged.
std::string quoted_text(std::string_view text);

struct FormatTableMismatch {
    std::uint32_t format_id = 0;
    std::uint64_t count = 0;
    std::string message() const;
    bool operator==(const FormatTableMismatch&) const = default;
};

enum class ChartEditError : std::uint8_t { missing_plot_area };
std::string message(ChartEditError error);

struct StylesError {
    struct Package { std::string cause; };  // the package reader's error text
    struct Xml { std::string part; std::string message; };
    std::variant<Package, Xml> v;
    std::string message() const;
};

struct PostProcessError {
    struct Open { std::string message; };
    struct ReadEntry { std::string entry; std::string message; };
    struct WriteEntry { std::string entry; std::string message; };
    struct Finish { std::string message; };
    struct WorkbookWithoutSheets {};
    struct NotUtf8 { std::string part; };
    std::variant<Open, ReadEntry, WriteEntry, Finish, WorkbookWithoutSheets, NotUtf8> v;
    std::string message() const;
};

// The readers of single parts of a package (hyperlinks, notes): "falha ao abrir pacote xlsx: {}",
// "falha ao ler entry {entry}: {message}", "XML mal-formado em {part}: {message}".
struct SheetPartError {
    struct ZipOpen {
        std::string cause;  // the ZIP reader's error text
        bool operator==(const ZipOpen&) const = default;
    };
    struct ZipRead {
        std::string entry;
        std::string message;
        bool operator==(const ZipRead&) const = default;
    };
    struct XmlMalformed {
        std::string part;
        std::string message;
        bool operator==(const XmlMalformed&) const = default;
    };
    std::variant<ZipOpen, ZipRead, XmlMalformed> v;
    std::string message() const;
    bool operator==(const SheetPartError&) const = default;
};

// ZipRead naming the part, with the display text of the error met reading it.
SheetPartError zip_read_error(std::string_view entry, const zip::PackageReadError& error);

struct XlsxParseError {
    struct Reader { std::string message; };
    struct Sheet { std::string sheet; std::string message; };
    struct Styles { StylesError cause; };
    struct UnreadablePart { std::string what; std::string part; std::string reason; };
    std::variant<Reader, Sheet, Styles, UnreadablePart> v;
    std::string message() const;
};

// The row capacity of a SpreadsheetML worksheet.
inline constexpr std::uint64_t kXlsxMaxRows = 1048576;

struct XlsxWriteError {
    struct Writer { std::string cause; };
    struct Io { std::string path; std::string source; };
    struct PostProcess { PostProcessError cause; };
    struct SheetNotLoaded { std::string sheet; };
    struct UnexpandedFormat { std::string sheet; std::uint32_t format_id = 0; };
    struct TooManyRows { std::string sheet; std::uint64_t rows = 0; std::uint64_t excess = 0; };
    std::variant<Writer, Io, PostProcess, SheetNotLoaded, UnexpandedFormat, TooManyRows> v;
    std::string message() const;
};

struct SheetsError {
    struct ReadFile { std::string path; std::string source; };
    struct Parse { XlsxParseError cause; };
    struct Write { XlsxWriteError cause; };
    struct Storage { std::string cause; };     // the application database error's text
    struct UnsupportedExtension { std::string extension; };  // without its dot
    struct SheetIndexOutOfBounds { std::uint64_t sheet_idx = 0; std::uint64_t total = 0; };
    struct ChartNotFound { std::string chart_id; std::uint64_t sheet_idx = 0; };
    struct ChartEdit { ChartEditError cause = ChartEditError::missing_plot_area; };
    struct InvalidArgument { std::string message; };
    struct Robustness { fs::FileRobustnessError cause; };  // shown alone, without a prefix
    struct FormatTable { FormatTableMismatch cause; };
    struct UnloadedSheetsWithoutSource { std::vector<std::string> sheets; };
    struct SourceUnavailable { std::string path; std::vector<std::string> sheets; };
    struct SnapshotWithoutCells { std::string sheet; };
    struct UnloadedSheetMissingFromSource { std::string sheet; };
    struct SourceChanged { std::string path; std::vector<std::string> sheets; };
    std::variant<ReadFile, Parse, Write, Storage, UnsupportedExtension, SheetIndexOutOfBounds,
                 ChartNotFound, ChartEdit, InvalidArgument, Robustness, FormatTable,
                 UnloadedSheetsWithoutSource, SourceUnavailable, SnapshotWithoutCells,
                 UnloadedSheetMissingFromSource, SourceChanged>
        v;
    std::string message() const;
};

struct AbaFriaError {
    struct BadSignature {};
    struct Version { std::uint16_t found = 0; std::uint16_t current = 1; };
    struct Decompress { std::string source; };
    struct Deserialize { std::string cause; };
    std::variant<BadSignature, Version, Decompress, Deserialize> v;
    std::string message() const;
};

// Serialised by its `codigo`; no field is quoted in the texts.
struct SqliteSaveError {
    struct NaoESqlite { std::string caminho; };
    struct Io { std::string mensagem; };
    struct Banco { std::string mensagem; };
    struct Ocupado {};
    struct ColunasMudaram {
        std::string aba;
        std::vector<std::string> faltando;
        std::vector<std::string> sobrando;
    };
    struct ChaveDuplicada { std::string aba; std::uint64_t linha = 0; };
    struct ChaveVazia { std::string aba; std::uint64_t linha = 0; };
    struct ArquivoDoApp {};
    std::variant<NaoESqlite, Io, Banco, Ocupado, ColunasMudaram, ChaveDuplicada, ChaveVazia,
                 ArquivoDoApp>
        v;
    std::string_view codigo() const;
    std::string message() const;
};

struct SparklineXmlError {
    struct MissingWorksheetEnd {};
    struct GroupNotFound { std::uint64_t group = 0; };
    struct EmptySpec {};
    std::variant<MissingWorksheetEnd, GroupNotFound, EmptySpec> v;
    std::string message() const;
};

struct CsvImportError {
    struct Read { std::string source; };
    struct TempDatabase { std::string message; };
    struct DiskFull {};
    struct Empty {};
    struct InvalidDelimiter { char32_t delimiter = 0; };
    struct Cancelled {};
    std::variant<Read, TempDatabase, DiskFull, Empty, InvalidDelimiter, Cancelled> v;
    std::string message() const;
};

// CSV import options the import refuses: the character is shown between single quotes with the
// escapes of a character literal (a tab as \t).
struct CsvImportInputError {
    struct Empty {};
    struct InvalidDelimiter { char32_t delimiter = 0; };
    struct InvalidDecimalSeparator { char32_t separator = 0; };
    std::variant<Empty, InvalidDelimiter, InvalidDecimalSeparator> v;
    std::string message() const;
};

// The texts of the eight error kinds the cell reader reports, in its order.
inline constexpr std::string_view kReaderErrorCellTexts[8] = {
    "#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!", "#VALUE!", "#DATA!"};

}  // namespace ondrel::sheets
