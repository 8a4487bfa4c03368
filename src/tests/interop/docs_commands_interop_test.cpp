// The word processor's commands end to end through `lumaro invoke`, on files that python-docx
// wrote and LibreOffice saved again: open, save under a new name and reopen; the saved text as
// python-docx and LibreOffice read it; an autosave copy written with --out; the opening password
// of a file whose protection hash Python's hashlib made.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/time/clock.hpp"
#include "core/zip/writer.hpp"
#include "src/tests/command_runner.hpp"

namespace ondrel::app::testing {
namespace {
namespace fs = std::filesystem;
using serde::Json;

struct Ran {
    int status = -1;
    std::string out;
};

Ran run_program(const fs::path& exe, const std::vector<std::string>& args, const std::vector<std::string>& env) {
    AppProcess process(exe, args, env);
    Ran ran;
    while (auto line = process.out().next(std::chrono::minutes(3))) ran.out += *line + "\n";
    ran.status = process.wait(std::chrono::minutes(3));
    if (ran.status != 0) ran.out += process.read_stderr();
    return ran;
}

// Writes original.docx and protected.docx into the folder given.
constexpr std::string_view kMakeFixtures = R"PY(
import sys, os, base64, hashlib, struct, docx
from docx.oxml.ns import qn
from docx.oxml import OxmlElement
os.chdir(sys.argv[1])
d = docx.Document()
d.add_heading('Relatório anual', 1)
d.add_paragraph('Primeiro parágrafo com acentuação: ção, ñ, €.')
p = d.add_paragraph('Texto com ')
p.add_run('negrito').bold = True
p.add_run(' e ')
p.add_run('itálico').italic = True
d.add_paragraph('Item um', style='List Bullet')
d.add_paragraph('Item dois', style='List Bullet')
t = d.add_table(rows=2, cols=2)
for r in range(2):
    for c in range(2):
        t.cell(r, c).text = f'C{r}{c}'
d.add_paragraph('Último parágrafo.')
d.save('original.docx')

salt = bytes(range(16))
h = hashlib.sha512(salt + 'segredo'.encode('utf-16-le')).digest()
for i in range(1000):
    h = hashlib.sha512(h + struct.pack('<I', i)).digest()
e = docx.Document()
e.add_paragraph('Documento protegido')
prot = OxmlElement('w:documentProtection')
for k, v in [('w:edit', 'readOnly'), ('w:enforcement', '1'), ('w:cryptProviderType', 'rsaFull'),
             ('w:cryptAlgorithmClass', 'hash'), ('w:cryptAlgorithmType', 'typeAny'),
             ('w:cryptAlgorithmSid', '14'), ('w:cryptSpinCount', '1000'),
             ('w:hash', base64.b64encode(h).decode()), ('w:salt', base64.b64encode(salt).decode())]:
    prot.set(qn(k), v)
e.settings.element.insert(0, prot)
e.save('protected.docx')
)PY";

constexpr std::string_view kParagraphTexts = R"PY(
import sys, docx
for path in sys.argv[1:]:
    d = docx.Document(path)
    texts = [p.text for p in d.paragraphs]
    cells = [c.text for t in d.tables for r in t.rows for c in r.cells]
    print(repr((texts, cells)))
)PY";

std::string blocks_but_tables(const Json& document) {
    Json kept = Json::array();
    for (const Json& block : document["blocks"].items()) {
        if (block["type"].get_string() != "table") kept.push_back(block);
    }
    return serde::to_json_text(kept);
}

class DocsCommandsInterop : public ::testing::Test {
protected:
    Ran python(std::string_view script, std::vector<std::string> args) {
        args.insert(args.begin(), {"-c", std::string(script)});
        return run_program("/usr/bin/python3", args, home_.env);
    }
    CommandReply invoke(const std::string& command, const Json& args, std::vector<std::string> extra = {}) {
        InvokeRunner runner(home_, std::move(extra));
        return runner.call({command, serde::to_json_text(args)});
    }
    // A document with its style list runs past the 128 KiB the system allows one command-line
    // argument, so the commands that carry one go over a session's channel, as the front end sends them.
    CommandReply in_session(const std::string& command, const Json& args) {
        SessionRunner runner(home_);
        EXPECT_TRUE(runner.ready());
        return runner.call({command, serde::to_json_text(args)});
    }
    Json open(const fs::path& path) {
        const CommandReply reply = invoke("open_docx", Json::object({{"path", path.string()}}));
        EXPECT_TRUE(reply.ok) << reply.error();
        return reply.value;
    }
    fs::path dir(const std::string& name) {
        const fs::path path = home_.root() / name;
        fs::create_directories(path);
        return path;
    }
    AppHome home_;
};

TEST_F(DocsCommandsInterop, OpenSaveReopenAndPeersReadTheSameText) {
    const fs::path made = dir("feitos");
    ASSERT_EQ(python(kMakeFixtures, {made.string()}).status, 0);
    const fs::path lo = dir("lo");
    const Ran resaved = run_program("/usr/bin/soffice",
                                    {"-env:UserInstallation=file://" + (home_.root() / "perfil").string(), "--headless",
                                     "--convert-to", "docx", "--outdir", lo.string(), (made / "original.docx").string()},
                                    home_.env);
    ASSERT_EQ(resaved.status, 0) << resaved.out;
    const fs::path original = lo / "original.docx";
    ASSERT_TRUE(fs::exists(original));

    const Json first = open(original);
    const fs::path out = dir("saida");
    const fs::path saved = out / "salvo.docx";
    const CommandReply save = in_session(
        "save_docx", Json::object({{"path", saved.string()}, {"source", original.string()}, {"document", first}}));
    ASSERT_TRUE(save.ok) << save.error();
    ASSERT_TRUE(save.value.find("warnings") != nullptr);
    const Json second = open(saved);
    // Table cells come back with the widths the table writer lays out, not those of the file; the
    // tables' text is compared through python-docx below.
    EXPECT_EQ(blocks_but_tables(second), blocks_but_tables(first));
    // A second round trip is a fixed point of the whole document.
    const fs::path again = out / "de-novo.docx";
    ASSERT_TRUE(in_session("save_docx", Json::object({{"path", again.string()}, {"source", saved.string()}, {"document", second}})).ok);
    EXPECT_EQ(serde::to_json_text(open(again)), serde::to_json_text(second));

    const fs::path autosave = out / "auto.docx";
    // Written with --out, the autosave goes through `lumaro invoke`: the style list stays out of the
    // argument, and the save supplies the built-in styles the body uses.
    Json slim = first;
    slim.set("styles", Json::array());
    const CommandReply copy = invoke("serialize_docx_for_autosave", Json::object({{"document", slim}}),
                                     {"--out", autosave.string()});
    ASSERT_TRUE(copy.ok) << copy.error();

    const Ran texts = python(kParagraphTexts, {original.string(), saved.string(), autosave.string()});
    ASSERT_EQ(texts.status, 0) << texts.out;
    std::vector<std::string> lines;
    for (std::size_t at = 0, nl; (nl = texts.out.find('\n', at)) != std::string::npos; at = nl + 1) {
        lines.push_back(texts.out.substr(at, nl - at));
    }
    ASSERT_EQ(lines.size(), 3U) << texts.out;
    EXPECT_NE(lines[0].find("Relatório anual"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], lines[0]);

    const fs::path txt = dir("txt");
    const Ran converted = run_program(
        "/usr/bin/soffice",
        {"-env:UserInstallation=file://" + (home_.root() / "perfil").string(), "--headless", "--convert-to", "txt:Text",
         "--outdir", txt.string(), original.string(), saved.string()},
        home_.env);
    ASSERT_EQ(converted.status, 0) << converted.out;
    EXPECT_EQ(ondrel::testing::read_file(txt / "salvo.txt"), ondrel::testing::read_file(txt / "original.txt"));
}

TEST_F(DocsCommandsInterop, PasswordOfAFileHashedByPython) {
    const fs::path made = dir("feitos");
    ASSERT_EQ(python(kMakeFixtures, {made.string()}).status, 0);
    const std::string path = (made / "protected.docx").string();
    const CommandReply right =
        invoke("open_document_with_password", Json::object({{"path", path}, {"password", "segredo"}}));
    ASSERT_TRUE(right.ok) << right.error();
    EXPECT_TRUE(right.value["was_write_protected"].as_bool());
    const CommandReply wrong =
        invoke("open_document_with_password", Json::object({{"path", path}, {"password", "errada"}}));
    EXPECT_EQ(wrong.error(), "senha incorreta para este documento.");
}

// A package whose main part is about 200 MB of paragraphs (the file itself is small: the text
// repeats, so it deflates well).
std::string large_package() {
    const std::string text(10'000, 'a');
    std::string body = R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    body.reserve(205'000'000);
    for (int i = 0; i < 20'000; ++i) body += "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
    body += "</w:body></w:document>";
    zip::Writer writer(time::system_clock());
    (void)writer.add("[Content_Types].xml",
                     R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)");
    (void)writer.add("_rels/.rels",
                     R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)");
    (void)writer.add("word/document.xml", body);
    return writer.finish().value();
}

TEST_F(DocsCommandsInterop, SettingsAnswerWhileALargeDocumentOpens) {
    const fs::path path = dir("grande") / "grande.docx";
    {
        std::ofstream out(path, std::ios::binary);
        out << large_package();
    }
    AppProcess app(lumaro_path(), {}, home_.env);
    ASSERT_TRUE(app.out().next_of("ready").has_value());
    ASSERT_TRUE(app.send(R"({"type":"invoke","id":"abrir","command":"open_docx","args":{"path":)" +
                         serde::to_json_text(Json(path.string())) + "}}"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the parse is under way
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(app.send(R"({"type":"invoke","id":"ajuste","command":"get_setting","args":{"key":"x"}})"));
    // The first reply must be the setting's: the open is still parsing, and it holds no lock that
    // the setting waits for.
    std::optional<Json> first;
    while (!first) {
        auto line = app.out().next(std::chrono::minutes(1));
        ASSERT_TRUE(line.has_value());
        Json reply = parse_as_written(*line);
        if (reply["type"].get_string() == "reply") first = std::move(reply);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    EXPECT_EQ((*first)["id"].get_string(), "ajuste");
    EXPECT_LT(waited.count(), 50);
    app.kill_hard();
}

}  // namespace
}  // namespace ondrel::app::testing
