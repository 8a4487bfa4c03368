#pragma once
// Errors of the presentation component. Every fallible entry point returns SlidesError; the
// commands show its message() to the user unchanged, so these texts are the whole contract with
// the front end. Inner errors show through their own text after a fixed prefix. Texts of I/O
// and ZIP failures inside them are the platform's and are held as text.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/fs/file_robustness.hpp"
#include "core/zip/package.hpp"
#include "storage/storage_error.hpp"

namespace ondrel::slides {

// Deepest nesting of group shapes the shape reader accepts; the read error always names it.
inline constexpr std::uint32_t max_group_depth = 32;

// Failures of the ZIP package operations (opening a package, reading its entries), shared with
// the other office components.
using PackageEntryError = zip::PackageReadError;

// Failures of the package reader; it aborts only on these.
struct PptxReadError {
    struct Zip {
        PackageEntryError error;
        bool operator==(const Zip&) const = default;
    };
    struct Xml {
        std::string part;
        std::string message;
        bool operator==(const Xml&) const = default;
    };
    struct Io {
        std::string entry;
        std::string message;
        bool operator==(const Io&) const = default;
    };
    struct GroupDepthExceeded {
        bool operator==(const GroupDepthExceeded&) const = default;
    };

    std::variant<Zip, Xml, Io, GroupDepthExceeded> value;

    std::string message() const;
    bool operator==(const PptxReadError&) const = default;
};

struct PptxWriteError {
    struct Zip {
        std::string entry;
        std::string message;
        bool operator==(const Zip&) const = default;
    };
    struct Io {
        std::string entry;
        std::string message;
        bool operator==(const Io&) const = default;
    };
    struct ImageWithoutBytes {
        std::string image_id;
        std::string detail;  // what the writer says about the image
        bool operator==(const ImageWithoutBytes&) const = default;
    };

    std::variant<Zip, Io, ImageWithoutBytes> value;

    std::string message() const;
    bool operator==(const PptxWriteError&) const = default;
};

struct ImageValidationError {
    struct Metadata {
        std::string path;
        std::string reason;
        bool operator==(const Metadata&) const = default;
    };
    struct TooLarge {
        std::uint64_t size_bytes = 0;
        bool operator==(const TooLarge&) const = default;
    };
    struct NotRasterImage {
        bool operator==(const NotRasterImage&) const = default;
    };
    struct SvgNeedsFallback {
        bool operator==(const SvgNeedsFallback&) const = default;
    };
    struct UnsupportedFormat {
        std::string format;
        bool operator==(const UnsupportedFormat&) const = default;
    };
    struct InvalidSvg {
        bool operator==(const InvalidSvg&) const = default;
    };
    struct ExternalResource {
        std::string reference;
        bool operator==(const ExternalResource&) const = default;
    };

    std::variant<Metadata, TooLarge, NotRasterImage, SvgNeedsFallback, UnsupportedFormat,
                 InvalidSvg, ExternalResource>
        value;

    std::string message() const;
    bool operator==(const ImageValidationError&) const = default;
};

struct MediaValidationError {
    struct TooLarge {
        std::uint64_t size_bytes = 0;
        std::uint64_t max_mb = 0;
        bool operator==(const TooLarge&) const = default;
    };
    struct NotVideoMp4 {
        bool operator==(const NotVideoMp4&) const = default;
    };
    struct NotAudio {
        bool operator==(const NotAudio&) const = default;
    };

    std::variant<TooLarge, NotVideoMp4, NotAudio> value;

    std::string message() const;
    bool operator==(const MediaValidationError&) const = default;
};

struct ChartEditError {
    struct SeriesIndexOutOfRange {
        std::uint64_t series_idx = 0;
        std::uint64_t total = 0;
        bool operator==(const SeriesIndexOutOfRange&) const = default;
    };
    struct NoPlotArea {
        bool operator==(const NoPlotArea&) const = default;
    };
    struct SeriesCountMismatch {
        std::uint64_t expected = 0;
        std::uint64_t got = 0;
        bool operator==(const SeriesCountMismatch&) const = default;
    };
    struct CategoryIndexOutOfRange {
        std::uint64_t category_idx = 0;
        std::uint64_t total = 0;
        bool operator==(const CategoryIndexOutOfRange&) const = default;
    };
    struct InvalidHexColor {
        std::string text;
        bool operator==(const InvalidHexColor&) const = default;
    };

    std::variant<SeriesIndexOutOfRange, NoPlotArea, SeriesCountMismatch, CategoryIndexOutOfRange,
                 InvalidHexColor>
        value;

    std::string message() const;
    bool operator==(const ChartEditError&) const = default;
};

struct ThemeVariationError {
    struct NoSuchTheme {
        std::string theme_id;
        bool operator==(const NoSuchTheme&) const = default;
    };
    struct NoSuchVariant {
        std::string theme;
        std::uint64_t variant = 0;  // 0-based
        bool operator==(const NoSuchVariant&) const = default;
    };

    std::variant<NoSuchTheme, NoSuchVariant> value;

    std::string message() const;
    bool operator==(const ThemeVariationError&) const = default;
};

struct SlidesError {
    struct ReadFile {
        std::string path;
        std::string source;
        bool operator==(const ReadFile&) const = default;
    };
    struct Parse {
        PptxReadError error;
        bool operator==(const Parse&) const = default;
    };
    struct Write {
        PptxWriteError error;
        bool operator==(const Write&) const = default;
    };
    struct Storage {
        storage::StorageError error;
        bool operator==(const Storage& other) const {
            return error.kind() == other.error.kind() && error.message() == other.error.message();
        }
    };
    struct UnsupportedExtension {
        std::string path;
        bool operator==(const UnsupportedExtension&) const = default;
    };
    struct ImageNotCached {
        std::string image_id;
        std::string path;
        bool operator==(const ImageNotCached&) const = default;
    };
    struct SlideIndexOutOfRange {
        std::uint64_t slide_idx = 0;
        std::uint64_t total = 0;
        bool operator==(const SlideIndexOutOfRange&) const = default;
    };
    struct LayoutNotFound {
        std::string layout_id;
        bool operator==(const LayoutNotFound&) const = default;
    };
    struct UnsupportedImageExtension {
        std::string extension;
        bool operator==(const UnsupportedImageExtension&) const = default;
    };
    struct ImageDimensions {
        std::string path;
        std::string reason;
        bool operator==(const ImageDimensions&) const = default;
    };
    struct ImageValidation {
        ImageValidationError error;
        bool operator==(const ImageValidation&) const = default;
    };
    struct ChartEdit {
        ChartEditError error;
        bool operator==(const ChartEdit&) const = default;
    };
    // The shared file checks' error (size, lock, encryption, disk full, I/O).
    struct Robustness {
        fs::FileRobustnessError error;
        bool operator==(const Robustness&) const = default;
    };
    struct MediaValidation {
        MediaValidationError error;
        bool operator==(const MediaValidation&) const = default;
    };
    struct ThemeVariation {
        ThemeVariationError error;
        bool operator==(const ThemeVariation&) const = default;
    };
    struct ThemeNotFromSuite {
        bool operator==(const ThemeNotFromSuite&) const = default;
    };
    struct Master {
        std::string reason;
        bool operator==(const Master&) const = default;
    };
    struct Arrangement {
        std::string reason;
        bool operator==(const Arrangement&) const = default;
    };

    using Value = std::variant<ReadFile, Parse, Write, Storage, UnsupportedExtension,
                               ImageNotCached, SlideIndexOutOfRange, LayoutNotFound,
                               UnsupportedImageExtension, ImageDimensions, ImageValidation,
                               ChartEdit, Robustness, MediaValidation, ThemeVariation,
                               ThemeNotFromSuite, Master, Arrangement>;

    // Not for SlidesError itself: asking whether the variant takes one would ask this constructor
    // again, a loop that clang refuses.
    template <class Alternative>
        requires(!std::is_same_v<std::remove_cvref_t<Alternative>, SlidesError> &&
                 std::is_constructible_v<Value, Alternative&&>)
    SlidesError(Alternative&& alternative)  // NOLINT: implicit, like the wrapping it stands for
        : value(std::forward<Alternative>(alternative)) {}
    // An operation that calls a part propagates the part's failure unchanged inside SlidesError.
    SlidesError(PptxReadError error) : value(std::in_place_type<Parse>, std::move(error)) {}
    SlidesError(PptxWriteError error) : value(std::in_place_type<Write>, std::move(error)) {}
    SlidesError(ImageValidationError error) : value(std::in_place_type<ImageValidation>, std::move(error)) {}
    SlidesError(MediaValidationError error) : value(std::in_place_type<MediaValidation>, std::move(error)) {}
    SlidesError(ChartEditError error) : value(std::in_place_type<ChartEdit>, std::move(error)) {}
    SlidesError(ThemeVariationError error) : value(std::in_place_type<ThemeVariation>, std::move(error)) {}
    SlidesError(fs::FileRobustnessError error) : value(std::in_place_type<Robustness>, std::move(error)) {}
    SlidesError(storage::StorageError error) : value(std::in_place_type<Storage>, std::move(error)) {}

    Value value;

    std::string message() const;
    bool operator==(const SlidesError&) const = default;
};

// The "quoted" rendering of a text in the messages above: between double quotes, with
// quotes and backslashes escaped, line feed, carriage return and tab as \n \r \t and any other
// control character as \u{hex}; every other character as it is.
std::string quoted_text(std::string_view text);

}  // namespace ondrel::slides
