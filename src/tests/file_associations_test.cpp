// File associations against a hive in a temporary folder: registering and undoing with a foreign
// default backed up and given back, the extension normalised, the refusals that leave the hive
// untouched, the languages of the texts, the shell's own choice and the launcher and icon picked.
#include <gtest/gtest.h>

#include <fstream>

#include "core/tests/temp_dir.hpp"
#include "src/file_associations.hpp"

namespace ondrel::app {
namespace {
namespace fs = std::filesystem;
using platform::FileUserRegistry;
using platform::SetString;

constexpr std::string_view kDocxKey = "Software\\Classes\\.docx";
constexpr std::string_view kDocxClass = "Software\\Classes\\Lumaro.docx";

class FileAssociations : public ::testing::Test {
protected:
    std::expected<FileAssociationEntry, std::string> set(std::string_view ext, std::string_view prog_id, bool enabled,
                                                         std::optional<std::string_view> language = std::nullopt) {
        return set_file_associations(registry_, fs::path("/opt/ondrel/lumaro"), ext, prog_id, language, enabled);
    }
    std::string hive_text() { return ondrel::testing::read_file(temp_ / "hive.json"); }

    ondrel::testing::TempDir temp_;
    FileUserRegistry registry_{temp_ / "hive.json"};
};

TEST_F(FileAssociations, ForeignDefaultIsBackedUpAndGivenBack) {
    ASSERT_TRUE(registry_.apply_registry_op(SetString{std::string(kDocxKey), "", "OutroEditor.Documento"}));
    auto on = set("docx", "Lumaro.docx", true);
    ASSERT_TRUE(on) << on.error();
    EXPECT_TRUE(on->associated);
    EXPECT_EQ(registry_.read_user_string(kDocxKey, ""), "Lumaro.docx");
    EXPECT_EQ(registry_.read_user_string(kDocxKey, "Lumaro.docx_backup"), "OutroEditor.Documento");
    EXPECT_EQ(registry_.read_user_string(std::string(kDocxClass) + "\\shell\\open\\command", ""),
              "\"/opt/ondrel/lumaro\" \"%1\"");

    // Registering again must not back up our own class over the foreign one.
    ASSERT_TRUE(set("docx", "lumaro.DOCX", true));
    EXPECT_EQ(registry_.read_user_string(kDocxKey, "Lumaro.docx_backup"), "OutroEditor.Documento");

    auto off = set("docx", "Lumaro.docx", false);
    ASSERT_TRUE(off) << off.error();
    EXPECT_FALSE(off->associated);
    EXPECT_EQ(registry_.read_user_string(kDocxKey, ""), "OutroEditor.Documento");
    EXPECT_EQ(registry_.read_user_string(kDocxKey, "Lumaro.docx_backup"), std::nullopt);
    EXPECT_EQ(registry_.read_user_string(std::string(kDocxClass) + "\\shell", ""), std::nullopt);
}

TEST_F(FileAssociations, UndoWithoutBackupClearsTheDefault) {
    ASSERT_TRUE(set("..DOCX", "Lumaro.docx", true));
    ASSERT_TRUE(set("docx", "Lumaro.docx", false));
    EXPECT_EQ(registry_.read_user_string(kDocxKey, ""), std::nullopt);
    EXPECT_EQ(registry_.read_user_string(kDocxClass, ""), std::nullopt);
}

TEST_F(FileAssociations, UndoAfterAnotherProgramTookTheExtensionLeavesItsDefault) {
    ASSERT_TRUE(registry_.apply_registry_op(SetString{std::string(kDocxKey), "", "Primeiro.Editor"}));
    ASSERT_TRUE(set("docx", "Lumaro.docx", true));
    ASSERT_TRUE(registry_.apply_registry_op(SetString{std::string(kDocxKey), "", "Terceiro.Editor"}));
    ASSERT_TRUE(set("docx", "Lumaro.docx", false));
    EXPECT_EQ(registry_.read_user_string(kDocxKey, ""), "Terceiro.Editor");
    EXPECT_EQ(registry_.read_user_string(kDocxKey, "Lumaro.docx_backup"), std::nullopt);
    EXPECT_EQ(registry_.read_user_string(kDocxClass, ""), std::nullopt);
}

TEST_F(FileAssociations, RefusalsLeaveTheHiveUntouched) {
    ASSERT_TRUE(set("xlsx", "Tabrix.xlsx", true));
    const std::string before = hive_text();
    struct Case {
        std::string ext, prog_id, message;
    };
    const std::vector<Case> cases = {
        {"odt", "Lumaro.odt", ".odt não é uma extensão que o Ondrel abre"},
        {"", "Lumaro.", ". não é uma extensão que o Ondrel abre"},
        {".DOCX", "Tabrix.docx", ".docx usa a classe Lumaro.docx, não Tabrix.docx"},
        {"xlsx", "Tabrix.xlsm", ".xlsx usa a classe Tabrix.xlsx, não Tabrix.xlsm"},
    };
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            auto result = set(c.ext, c.prog_id, enabled);
            EXPECT_EQ(result ? "ok" : result.error(), c.message) << c.ext;
        }
    }
    auto unknown = set_file_associations(registry_, std::unexpected(std::string("sem /proc")), "docx", "Lumaro.docx",
                                         std::nullopt, true);
    EXPECT_EQ(unknown ? "ok" : unknown.error(), "caminho do programa: sem /proc");
    EXPECT_EQ(hive_text(), before);
}

TEST_F(FileAssociations, LanguageOfTheDescriptionAndVerb) {
    struct Case {
        std::optional<std::string_view> language;
        std::string ext, prog_id, description, verb;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "pptx", "Sornel.pptx", "Apresentação do Sornel", "Abrir com o Sornel"},
        {"EN-us", "xlsx", "Tabrix.xlsx", "Tabrix Spreadsheet", "Open with Tabrix"},
        {"es", "docx", "Lumaro.docx", "Documento de Lumaro", "Abrir con Lumaro"},
        {"e", "csv", "Tabrix.csv", "Planilha do Tabrix", "Abrir com o Tabrix"},
        {"fr", "md", "Lumaro.md", "Documento do Lumaro", "Abrir com o Lumaro"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(set(c.ext, c.prog_id, true, c.language));
        const std::string key = "Software\\Classes\\" + c.prog_id;
        EXPECT_EQ(registry_.read_user_string(key, ""), c.description) << c.ext;
        EXPECT_EQ(registry_.read_user_string(key + "\\shell\\open", ""), c.verb) << c.ext;
    }
}

TEST_F(FileAssociations, ShellUserChoice) {
    const std::string choice_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.xlsx\\UserChoice";
    struct Case {
        std::optional<std::string> choice;
        bool overridden;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false},
        {"TABRIX.XLSX", false},
        {"Applications\\Tabrix.exe", false},
        {"Applications\\lumaro.exe", true},
        {"OutraPlanilha.xlsx", true},
    };
    for (const Case& c : cases) {
        if (c.choice) {
            ASSERT_TRUE(registry_.apply_registry_op(SetString{choice_key, "ProgId", *c.choice}));
        }
        EXPECT_EQ(is_overridden_by_user_choice(registry_, "xlsx", "Tabrix.xlsx", "tabrix"), c.overridden)
            << c.choice.value_or("(nenhuma)");
        auto entry = set("xlsx", "Tabrix.xlsx", true);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->overridden_by_user_choice, c.overridden);
    }
}

TEST_F(FileAssociations, ListInTableOrder) {
    ASSERT_TRUE(set("pptx", "Sornel.pptx", true));
    const serde::Json list = list_file_associations(true, registry_);
    const std::string text = serde::to_json_text(list);
    EXPECT_TRUE(text.starts_with(
        R"({"supported":true,"entries":[{"ext":"docx","module":"docs","prog_id":"Lumaro.docx","associated":false,"overridden_by_user_choice":false},)"))
        << text;
    EXPECT_TRUE(text.ends_with(
        R"({"ext":"pptx","module":"slides","prog_id":"Sornel.pptx","associated":true,"overridden_by_user_choice":false},)"
        R"({"ext":"potx","module":"slides","prog_id":"Sornel.potx","associated":false,"overridden_by_user_choice":false}]})"))
        << text;
    const auto entries = file_association_entries(registry_);
    ASSERT_EQ(entries.size(), supported_extensions().size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].ext, supported_extensions()[i].extension);
        EXPECT_EQ(entries[i].prog_id, prog_id_for(entries[i].module, entries[i].ext));
    }
}

TEST(FileAssociationLauncher, LauncherAndIconBesideTheProgram) {
    ondrel::testing::TempDir dir;
    const fs::path running = dir / "ondrel";
    EXPECT_EQ(registration_executable(running, "tabrix"), running);
    EXPECT_EQ(registration_icon(running, "tabrix-documento.ico"), "\"" + running.string() + "\",0");

    fs::create_directory(dir / "sornel.exe");  // a folder is no launcher
    EXPECT_EQ(registration_executable(running, "sornel"), running);

    std::ofstream(dir / "tabrix.exe") << "x";
    fs::create_directory(dir / "icons");
    std::ofstream(dir / "icons" / "tabrix-documento.ico") << "x";
    EXPECT_EQ(registration_executable(running, "tabrix"), dir / "tabrix.exe");
    EXPECT_EQ(registration_icon(dir / "tabrix.exe", "tabrix-documento.ico"),
              "\"" + (dir / "icons" / "tabrix-documento.ico").string() + "\",0");
}

}  // namespace
}  // namespace ondrel::app
