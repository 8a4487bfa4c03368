#include "src/commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <set>
#include <thread>

#include "platform/headless/headless_host.hpp"
#include "sheets/model/edit_records.hpp"
#include "sheets/model/workbook.hpp"
#include "src/commands/command_table.hpp"

namespace ondrel::app::commands {
namespace {

using serde::Json;

struct Group {
    CommandArea area;
    CommandKind kind;
    std::vector<std::string_view> names;
};

// The interface's command list, grouped by the area that answers and the kind, as the front end
// knows it.
const std::vector<Group> kInterface = {
    {CommandArea::Dispatch, CommandKind::Sync,
     {"atualizacao_reiniciar_cmd", "calendar_build_attachment_ics", "delete_pptx_image", "fetch_mailbox",
      "list_presentation_monitors", "list_system_fonts", "python_status", "tasks_list"}},
    {CommandArea::App, CommandKind::Sync,
     {"app_info", "append_crash_report", "append_error_log", "check_dir_exists", "check_file_exists",
      "clear_recent_files_cmd", "db_path", "delete_autosave_cmd", "delete_setting_cmd",
      "detect_legacy_format", "file_associations_list", "file_associations_set", "get_all_settings",
      "get_launch_surface", "get_setting", "jump_list_set_new_task", "list_autosaves_cmd",
      "list_crash_reports", "list_recent", "path_contains_vba_macros", "pin_recent_file_cmd",
      "read_crash_report", "read_recent_logs_count_cmd", "regiao_numerica_do_sistema", "remove_recent_file",
      "rename_document_file", "request_quit_app", "resolve_font_bytes", "resolve_font_meta",
      "set_keep_in_tray", "set_setting", "system_info_cmd", "take_pending_open_files",
      "unpin_recent_file_cmd", "updater_get_channel_cmd", "updater_set_channel_cmd"}},
    {CommandArea::App, CommandKind::Async,
     {"autosave_document_cmd", "autostart_get_enabled", "autostart_set_enabled", "document_export_pdf",
      "document_export_pdf_in_memory", "document_save_as", "open_document_window", "open_new_window",
      "read_recent_logs_cmd", "reset_cache_cmd", "set_document_properties", "updater_check_now_cmd",
      "window_focus", "window_list_open", "window_set_title"}},
    {CommandArea::SheetsServices, CommandKind::Sync,
     {"close_workbook_cache", "eval_cf_formula_batch", "goal_seek_solve", "read_xlsx_media",
      "sheets_advanced_filter", "sheets_audit_prepare", "sheets_consulta_cancelar",
      "sheets_consulta_progresso", "sheets_csv_fechar_dados", "sheets_db_forget_password",
      "sheets_edit_sparkline", "sheets_import_csv", "sheets_insert_chart", "sheets_insert_pivot_chart",
      "sheets_insert_sparkline", "sheets_read_image_file", "sheets_refresh_pivot", "sheets_remove_sparkline",
      "sheets_solve", "sheets_sqlite_fechar", "sheets_sync_pivot_charts", "sheets_update_pivot",
      "update_sheets_chart_title"}},
    {CommandArea::SheetsServices, CommandKind::Async,
     {"autosave_xlsx_cmd", "serialize_xlsx_for_autosave", "sheets_set_sheet_protection"}},
    {CommandArea::SheetsData, CommandKind::Sync,
     {"new_workbook"}},
    {CommandArea::SheetsData, CommandKind::Async,
     {"eval_formula", "open_xlsx", "open_xlsx_meta", "open_xlsx_progressive", "read_sheet_cells",
      "read_sheet_window", "recompute_after_edit", "save_xlsx", "sheets_apply_scenario", "sheets_consolidate",
      "sheets_consulta_executar", "sheets_csv_abrir_como_dados", "sheets_csv_contar_linhas",
      "sheets_db_query", "sheets_dependents", "sheets_evaluate_steps", "sheets_export_csv",
      "sheets_fill_data_table", "sheets_import_json", "sheets_import_parquet", "sheets_open_autosave_csv",
      "sheets_precedents", "sheets_read_csv_file", "sheets_read_csv_head", "sheets_save_sheet_csv",
      "sheets_set_workbook_protection", "sheets_sqlite_abrir", "sheets_sqlite_salvar"}},
    {CommandArea::Docs, CommandKind::Sync,
     {"add_user_dict_docs", "autotexto_apagar", "autotexto_listar", "autotexto_salvar",
      "docs_markdown_losses", "docs_markdown_to_document", "docs_resolve_style_cascade",
      "document_detect_format", "glossario_areas", "new_document", "ortografia_adicionar", "read_docx_image",
      "register_docx_image", "spellcheck_text"}},
    {CommandArea::Docs, CommandKind::Async,
     {"docs_abrir_modelo_embutido", "docs_compare_documents", "docs_dados_do_grafico", "docs_glossario",
      "docs_inspect_document", "docs_open_markdown", "docs_open_plaintext", "docs_open_template",
      "docs_read_embed_fonts_option", "docs_save_markdown", "docs_save_plaintext", "document_export_html",
      "document_export_markdown", "document_export_odt", "document_export_rtf", "document_import_html",
      "document_import_markdown", "document_import_pdf", "document_import_rtf", "glossario_analisar",
      "gramatica_verificar", "mail_merge_cmd", "open_document_with_password", "open_docx",
      "ortografia_sugerir", "ortografia_verificar", "read_docx_embedded_fonts", "save_docx",
      "serialize_docx_for_autosave", "sornel_export_page_write"}},
    {CommandArea::Slides, CommandKind::Sync,
     {"add_pptx_slide", "build_pptx_ink", "cache_pptx_image_bytes", "gif_export_begin", "gif_export_cancel",
      "gif_export_finish", "gif_export_frame", "insert_pptx_image", "insert_pptx_image_bytes",
      "insert_pptx_media", "insert_pptx_media_bytes", "list_pptx_themes", "new_presentation",
      "read_pptx_image", "read_pptx_svg_file", "replace_pptx_image", "restore_presentation_screens"}},
    {CommandArea::Slides, CommandKind::Async,
     {"apply_pptx_theme", "apply_pptx_theme_variant", "apply_slide_arrangement",
      "arrange_presentation_screens", "change_slide_layout", "edit_pptx_template",
      "new_presentation_with_theme", "open_pptx", "open_pptx_template", "open_presenter_window",
      "pptx_read_embed_fonts_option", "read_pptx_embedded_fonts", "save_pptx",
      "serialize_pptx_for_autosave"}},
    {CommandArea::Mail, CommandKind::Async,
     {"calendar_delete_password", "calendar_list_events", "calendar_save_password", "calendar_subscribe_url",
      "mail_create_caldav_event", "mail_delete_caldav_event", "mail_download_attachment", "mail_export_mbox",
      "mail_fetch_message_body", "mail_get_cid_image", "mail_import_mbox", "mail_index_message_body",
      "mail_list_attachments", "mail_list_folders", "mail_list_inbox", "mail_move_message",
      "mail_open_attachment", "mail_push_contact_to_server", "mail_put_caldav_resource", "mail_save_password",
      "mail_search_messages", "mail_send_calendar_invite", "mail_send_decline_counter", "mail_send_email",
      "mail_send_email_with_attachments", "mail_send_mdn", "mail_send_rsvp", "mail_send_rsvp_counter",
      "mail_set_flag", "mail_start_idle", "mail_stop_idle", "mail_sync_carddav", "mail_sync_draft_to_imap",
      "mail_sync_inbox", "mail_update_caldav_event", "mail_validate_credentials"}},
    {CommandArea::Organiser, CommandKind::Sync,
     {"calendar_export_ics", "calendar_import_ics", "desktop_notify", "detect_email_provider",
      "mail_cancel_scheduled", "mail_categories_delete", "mail_categories_list_all", "mail_categories_upsert",
      "mail_delete_contact", "mail_delete_contact_group", "mail_delete_draft", "mail_delete_search_folder",
      "mail_expand_contact_group", "mail_export_vcf", "mail_get_free_busy", "mail_get_message_categories",
      "mail_import_vcf", "mail_list_cached_messages", "mail_list_contact_groups", "mail_list_contacts",
      "mail_list_drafts", "mail_list_pending_mdns", "mail_list_scheduled", "mail_list_search_folders",
      "mail_mark_mdn_declined", "mail_parse_invite_ics", "mail_quickparts_delete", "mail_quickparts_list",
      "mail_quickparts_save", "mail_run_search_folder", "mail_save_contact", "mail_save_contact_group",
      "mail_save_draft", "mail_save_search_folder", "mail_schedule_email", "mail_set_message_categories",
      "mail_suggest_recipients", "mail_templates_delete", "mail_templates_list", "mail_templates_save",
      "mail_vacation_clear_log", "tasks_delete", "tasks_upsert"}},
    {CommandArea::Organiser, CommandKind::Async,
     {"mail_delete_password"}},
    {CommandArea::Plugins, CommandKind::Sync,
     {"macros_apagar", "macros_listar", "macros_salvar", "plugins_conceder", "plugins_contador_de_rede",
      "plugins_historico_apagar", "plugins_historico_listar", "plugins_ligar", "plugins_listar",
      "plugins_permitir_nao_verificados", "plugins_rede_recusar", "plugins_remover",
      "plugins_segredo_definir", "python_remover", "script_parar"}},
    {CommandArea::Plugins, CommandKind::Async,
     {"extensoes_catalogo", "extensoes_instalar_do_catalogo", "extensoes_listar", "extensoes_remover",
      "macros_executar", "plugins_executar", "plugins_instalar", "plugins_rede_enviar", "python_baixar",
      "script_executar", "tabrix_macro_executar"}},
    {CommandArea::Versions, CommandKind::Async,
     {"versoes_abrir", "versoes_apagar", "versoes_configurar", "versoes_estado", "versoes_listar",
      "versoes_restaurar"}},
    {CommandArea::Account, CommandKind::Sync,
     {"suporte_contexto"}},
    {CommandArea::Account, CommandKind::Async,
     {"conta_atualizar", "conta_entrar", "conta_enviar_foto", "conta_estado", "conta_excluir",
      "conta_pedir_codigo", "conta_remover_foto", "conta_sair", "suporte_enviar_pedido"}},
    {CommandArea::Updater, CommandKind::Sync,
     {"atualizacao_pendente_cmd"}},
};

// Collects the answers of invokes made by a test.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, platform::Reply>> replies;  // command, reply

    platform::Invoke invoke(platform::Host& host, std::string command, Json args = Json::object()) {
        platform::Invoke inv;
        inv.host = &host;
        inv.message.command = command;
        inv.message.args = std::move(args);
        inv.responder = platform::Responder(command, [this, command](platform::Reply r) {
            std::lock_guard lock(mutex);
            replies.emplace_back(command, std::move(r));
            changed.notify_all();
        });
        return inv;
    }

    bool wait_for(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return replies.size() >= count; });
    }
};

std::unique_ptr<platform::HeadlessHost> quiet_host() {
    return std::move(*platform::HeadlessHost::create({.use_stdio = false, .socket_path = {}, .monitors = {}, .observer = {}}));
}

const Spawner kInline = [](std::function<void()> f) { f(); };
const Spawner kThreads = [](std::function<void()> f) { std::thread(std::move(f)).detach(); };

TEST(CommandTable, EveryInterfaceNameIsACommandOfItsAreaAndKind) {
    std::set<std::string_view> seen;
    size_t sync = 0;
    for (const Group& g : kInterface) {
        for (std::string_view name : g.names) {
            auto row = find_command(name);
            ASSERT_TRUE(row) << name;
            EXPECT_EQ(kCommandRows[*row].name, name);
            EXPECT_EQ(kCommandRows[*row].kind, g.kind) << name;
            EXPECT_EQ(kCommandRows[*row].area, g.area) << name;
            EXPECT_TRUE(seen.insert(name).second) << "listed twice: " << name;
            sync += g.kind == CommandKind::Sync;
        }
    }
    EXPECT_EQ(seen.size(), kCommandCount);
    EXPECT_EQ(sync, 159u);
    for (const CommandRow& row : kCommandRows) EXPECT_TRUE(seen.contains(row.name)) << "not in the interface: " << row.name;
}

TEST(CommandTable, NearMissesAreNotCommands) {
    for (const CommandRow& row : kCommandRows) {
        const std::string name(row.name);
        std::vector<std::string> misses = {name + " ", " " + name, name.substr(0, name.size() - 1), name.substr(1),
                                           name + "s", name + '\0'};
        for (size_t i = 0; i < name.size(); ++i) {
            std::string upper = name;
            if (upper[i] >= 'a' && upper[i] <= 'z') upper[i] = static_cast<char>(upper[i] - 'a' + 'A');
            if (upper != name) misses.push_back(upper);
        }
        for (const std::string& miss : misses) {
            auto found = find_command(miss);
            // A miss may only land on another command spelled exactly like it.
            if (found) {
                EXPECT_EQ(kCommandRows[*found].name, miss) << "from " << name;
            }
        }
        EXPECT_FALSE(find_command(name + " ")) << name;
        EXPECT_FALSE(find_command(std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + name.substr(1))) << name;
    }
}

TEST(CommandTable, LengthsOutsideTheTableAreRejected) {
    EXPECT_TRUE(find_command("db_path"));
    EXPECT_TRUE(find_command("mail_send_email_with_attachments"));
    EXPECT_TRUE(find_command("plugins_permitir_nao_verificados"));
    for (size_t n : {0u, 1u, 6u, 31u, 33u, 64u}) {
        for (const CommandRow& row : kCommandRows) {
            std::string padded = std::string(row.name).append(n > row.name.size() ? n - row.name.size() : 0, '_');
            if (padded.size() == n) {
                EXPECT_FALSE(find_command(padded)) << padded;
            }
        }
        EXPECT_FALSE(find_command(std::string(n, 'a'))) << n;
    }
    // 31 bytes: a 32-byte name without its last letter; 33: with one more.
    EXPECT_FALSE(find_command("mail_send_email_with_attachment"));
    EXPECT_FALSE(find_command("mail_send_email_with_attachmentss"));
}

TEST(Dispatcher, UnknownNamesAreNotHandledAndUnfilledSlotsSaySo) {
    auto host = quiet_host();
    Dispatcher dispatcher(kInline);
    Answers unknown;
    for (auto name : {"", "Open_docx", "open_docx ", "open_doc", "db_pat", "comando_que_nao_existe"}) {
        platform::Invoke inv = unknown.invoke(*host, name);
        EXPECT_FALSE(dispatcher.invoke_handler(inv)) << name;
        EXPECT_FALSE(inv.responder.answered()) << "the host answers a name that is not a command";
        inv.responder.reject(platform::command_not_found_error(name));
    }
    // Slots that no area fills: a dispatcher without areas, so the check does not depend on which
    // areas are done.
    Dispatcher unfilled(kInline, [](CommandSlots&) {});
    Answers answers;
    size_t expected = 0;
    for (const CommandRow& row : kCommandRows) {
        platform::Invoke inv = answers.invoke(*host, std::string(row.name));
        EXPECT_TRUE(unfilled.invoke_handler(inv)) << row.name;
        ++expected;
    }
    ASSERT_TRUE(answers.wait_for(expected));
    for (const auto& [command, reply] : answers.replies) {
        EXPECT_EQ(reply.kind, platform::Reply::Kind::Error);
        EXPECT_EQ(reply.json, serde::to_json_text(Json("comando ainda não implementado: " + command)));
    }
}

// A test area: one sync and one async command that read arguments in order.
void two_argument_area(CommandSlots& slots, std::atomic<int>* body_runs) {
    auto body = [body_runs](CommandCall& call) -> Answer {
        auto a = call.arg<std::string>("nomeArquivo");
        if (!a) return std::unexpected(a.error());
        auto b = call.arg<uint32_t>("sheetIdx");
        if (!b) return std::unexpected(b.error());
        auto c = call.optional_arg<bool>("forcar");
        if (!c) return std::unexpected(c.error());
        ++*body_runs;
        return Json::object({{"a", *a}, {"b", *b}, {"c", c->value_or(false)}});
    };
    slots.fill(CommandArea::App, "db_path", body);               // synchronous
    slots.fill(CommandArea::SheetsData, "read_sheet_window", body);  // asynchronous
}

TEST(Dispatcher, ArgumentsAreReadInOrderAndTheFirstFailureIsTheAnswer) {
    struct Case {
        const char* args;
        const char* answer;  // JSON text of the reply
        bool ok;
    };
    const Case cases[] = {
        {R"({"nomeArquivo":"x.xlsx","sheetIdx":2})", R"({"a":"x.xlsx","b":2,"c":false})", true},
        {R"({"nomeArquivo":"x.xlsx","sheetIdx":2,"forcar":null,"extra":1})", R"({"a":"x.xlsx","b":2,"c":false})", true},
        {R"({"nomeArquivo":"x","sheetIdx":4294967295,"forcar":true})", R"({"a":"x","b":4294967295,"c":true})", true},
        {R"({"sheetIdx":2})", R"("argumento inválido \"nomeArquivo\" do comando %s: chave obrigatória ausente")", false},
        {R"({"nomeArquivo":7,"sheetIdx":"y"})", R"("argumento inválido \"nomeArquivo\" do comando %s: esperado texto, recebido inteiro")", false},
        {R"({"nomeArquivo":"x"})", R"("argumento inválido \"sheetIdx\" do comando %s: chave obrigatória ausente")", false},
        {R"({"nomeArquivo":"x","sheetIdx":-1})", R"("argumento inválido \"sheetIdx\" do comando %s: esperado inteiro sem sinal de 32 bits: fora do intervalo")", false},
        {R"({"nomeArquivo":"x","sheetIdx":4294967296})", R"("argumento inválido \"sheetIdx\" do comando %s: esperado inteiro sem sinal de 32 bits: fora do intervalo")", false},
        {R"({"nomeArquivo":"x","sheetIdx":1.5})", R"("argumento inválido \"sheetIdx\" do comando %s: esperado inteiro sem sinal de 32 bits, recebido número")", false},
        {R"({"nomeArquivo":"x","sheetIdx":1,"forcar":"sim"})", R"("argumento inválido \"forcar\" do comando %s: esperado booleano, recebido texto")", false},
        {R"({"NomeArquivo":"x","sheetIdx":1})", R"("argumento inválido \"nomeArquivo\" do comando %s: chave obrigatória ausente")", false},
        {R"([1,2])", R"("argumento inválido \"nomeArquivo\" do comando %s: os argumentos não são um objeto JSON")", false},
    };
    auto host = quiet_host();
    std::atomic<int> runs = 0;
    Dispatcher dispatcher(kThreads, [&](CommandSlots& s) { two_argument_area(s, &runs); });
    int expected_runs = 0;
    for (const char* command : {"db_path", "read_sheet_window"}) {
        for (const Case& c : cases) {
            Answers answers;
            platform::Invoke inv = answers.invoke(*host, command, *serde::parse_json(c.args));
            ASSERT_TRUE(dispatcher.invoke_handler(inv)) << "a known name is handled whatever its arguments";
            ASSERT_TRUE(answers.wait_for(1));
            const platform::Reply& reply = answers.replies[0].second;
            char expected[512];
            std::snprintf(expected, sizeof expected, c.answer, command);
            EXPECT_EQ(reply.kind, c.ok ? platform::Reply::Kind::Json : platform::Reply::Kind::Error) << c.args;
            EXPECT_EQ(reply.json, expected) << command << " " << c.args;
            expected_runs += c.ok;
        }
    }
    EXPECT_EQ(runs.load(), expected_runs) << "a body runs only when every argument was read";
}

// A test area whose commands read model records: `save_xlsx` a required workbook, `sheets_precedents`
// an optional audit trip. Each answers what it read, written back.
void record_argument_area(CommandSlots& slots) {
    slots.fill(CommandArea::SheetsData, "save_xlsx", [](CommandCall& call) -> Answer {
        auto workbook = call.record_arg<sheets::Workbook>("workbook");
        if (!workbook) return std::unexpected(workbook.error());
        return Output::json_text(serde::to_json(*workbook));
    });
    slots.fill(CommandArea::SheetsData, "sheets_precedents", [](CommandCall& call) -> Answer {
        auto ida = call.optional_record_arg<sheets::IdaDaAuditoria>("ida");
        if (!ida) return std::unexpected(ida.error());
        return *ida ? Output::json_text(serde::to_json(**ida)) : Output::null();
    });
}

TEST(Dispatcher, RecordArgumentsAnswerWithTheReadersTextsUnderOneWrapper) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;  // JSON text of the reply
        bool ok;
    };
    const Case cases[] = {
        {"save_xlsx", R"({"workbook":{"sheets":[]}})", R"({"sheets":[],"calc":{"iterate":false,"iterate_count":100,"iterate_delta":0.001}})", true},
        {"save_xlsx", R"({"workbook":{}})", R"("invalid args `workbook` for command `save_xlsx`: missing field `sheets`")", false},
        {"save_xlsx", R"({"workbook":{"sheets":[["Plan1",[]]]}})", R"("invalid args `workbook` for command `save_xlsx`: invalid length 2, expected struct Sheet with 36 elements")", false},
        {"save_xlsx", R"({"workbook":null})", R"("invalid args `workbook` for command `save_xlsx`: invalid type: null, expected struct Workbook")", false},
        {"save_xlsx", R"({"Workbook":{"sheets":[]}})", R"("invalid args `workbook` for command `save_xlsx`: command save_xlsx missing required key workbook")", false},
        {"save_xlsx", R"([{"sheets":[]}])", R"("invalid args `workbook` for command `save_xlsx`: command save_xlsx missing required key workbook")", false},
        {"sheets_precedents", R"({})", "null", true},
        {"sheets_precedents", R"({"ida":null})", "null", true},
        {"sheets_precedents", R"({"ida":{"path":"/t/a.xlsx","remendos":[]}})", R"({"path":"/t/a.xlsx"})", true},
        {"sheets_precedents", R"({"ida":{}})", R"("invalid args `ida` for command `sheets_precedents`: missing field `path`")", false},
        {"sheets_precedents", R"({"ida":{"path":"p","nomes_da_abertura":1}})", R"("invalid args `ida` for command `sheets_precedents`: invalid type: integer `1`, expected a boolean")", false},
    };
    auto host = quiet_host();
    Dispatcher dispatcher(kInline, record_argument_area);
    for (const Case& c : cases) {
        Answers answers;
        platform::Invoke inv = answers.invoke(*host, c.command, *serde::parse_json(c.args));
        ASSERT_TRUE(dispatcher.invoke_handler(inv));
        ASSERT_TRUE(answers.wait_for(1));
        const platform::Reply& reply = answers.replies[0].second;
        EXPECT_EQ(reply.kind, c.ok ? platform::Reply::Kind::Json : platform::Reply::Kind::Error) << c.args;
        EXPECT_EQ(reply.json, c.answer) << c.command << " " << c.args;
    }

    // A call that carries bytes instead of JSON arguments.
    Answers answers;
    platform::Invoke inv = answers.invoke(*host, "save_xlsx");
    inv.message.raw_body = std::vector<unsigned char>{1, 2, 3};
    ASSERT_TRUE(dispatcher.invoke_handler(inv));
    ASSERT_TRUE(answers.wait_for(1));
    EXPECT_EQ(answers.replies[0].second.json,
              serde::to_json_text(Json("invalid args `workbook` for command `save_xlsx`: command save_xlsx expected a "
                                       "value for key workbook but the IPC call used a bytes payload")));
}

TEST(Dispatcher, NewWorkbookAnswersOneEmptySheet) {
    auto host = quiet_host();
    Dispatcher dispatcher(kInline);
    Answers answers;
    platform::Invoke inv = answers.invoke(*host, "new_workbook");
    ASSERT_TRUE(dispatcher.invoke_handler(inv));
    ASSERT_TRUE(answers.wait_for(1));
    const platform::Reply& reply = answers.replies[0].second;
    EXPECT_EQ(reply.kind, platform::Reply::Kind::Json);
    EXPECT_EQ(reply.json, R"({"sheets":[{"name":"Plan1","rows":[],"max_col":0,"rows_loaded":true}],)"
                          R"("calc":{"iterate":false,"iterate_count":100,"iterate_delta":0.001}})");
    auto back = serde::from_json_text<sheets::Workbook>(reply.json);
    ASSERT_TRUE(back.has_value()) << back.error().message();
    ASSERT_EQ(back->sheets.size(), 1u);
    EXPECT_TRUE(back->sheets[0].rows_loaded) << "a new sheet can be saved as it stands";
}

TEST(Dispatcher, SynchronousCommandsRunInOrderOnTheCallingThread) {
    auto host = quiet_host();
    std::vector<int> order;
    std::thread::id ran_on;
    Dispatcher dispatcher(kThreads, [&](CommandSlots& s) {
        s.fill(CommandArea::App, "db_path", [&](CommandCall& call) -> Answer {
            ran_on = std::this_thread::get_id();
            order.push_back(static_cast<int>(*call.arg<int64_t>("n")));
            return Output::null();
        });
    });
    Answers answers;
    for (int i = 0; i < 50; ++i) {
        platform::Invoke inv = answers.invoke(*host, "db_path", Json::object({{"n", i}}));
        dispatcher.invoke_handler(inv);
        EXPECT_EQ(answers.replies.size(), static_cast<size_t>(i + 1)) << "answered before the dispatcher returns";
    }
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(answers.replies.back().second.json, "null");
}

TEST(Dispatcher, AsynchronousCommandsOverlap) {
    auto host = quiet_host();
    std::mutex m;
    std::condition_variable cv;
    int inside = 0;
    Dispatcher dispatcher(kThreads, [&](CommandSlots& s) {
        s.fill(CommandArea::SheetsData, "eval_formula", [&](CommandCall&) -> Answer {
            std::unique_lock lock(m);
            ++inside;
            cv.notify_all();
            // Both calls must be inside at once: a dispatcher that ran them one after the other
            // would leave this waiting until the timeout.
            bool both = cv.wait_for(lock, std::chrono::seconds(10), [&] { return inside >= 2; });
            return Json(both);
        });
    });
    Answers answers;
    for (int i = 0; i < 2; ++i) {
        platform::Invoke inv = answers.invoke(*host, "eval_formula");
        ASSERT_TRUE(dispatcher.invoke_handler(inv));
    }
    ASSERT_TRUE(answers.wait_for(2));
    for (const auto& [command, reply] : answers.replies) EXPECT_EQ(reply.json, "true");
}

TEST(Dispatcher, EveryInvokeIsAnsweredExactlyOnce) {
    auto host = quiet_host();
    Dispatcher dispatcher(kInline, [&](CommandSlots& s) {
        s.fill(CommandArea::App, "db_path", [](CommandCall&) -> Answer { throw std::runtime_error("índice fora"); });
        s.fill_raw(CommandArea::App, "app_info", [](platform::Invoke&&) { /* drops the invoke */ });
        s.fill_raw(CommandArea::App, "list_recent", [](platform::Invoke&& inv) {
            inv.responder.resolve(Json(1));
            inv.responder.resolve(Json(2));  // a second answer is ignored
        });
        s.fill(CommandArea::App, "get_setting", [](CommandCall& call) -> Answer {
            auto state = call.state<std::string>("dbState");
            if (!state) return std::unexpected(state.error());
            return Output::json_text("{\"x\":1}");
        });
        s.fill(CommandArea::App, "system_info_cmd", [](CommandCall&) -> Answer {
            return Output::bytes({1, 2, 3});
        });
    });
    struct Case {
        const char* command;
        platform::Reply::Kind kind;
        std::string json;
    };
    const Case cases[] = {
        {"db_path", platform::Reply::Kind::Error, "\"o comando db_path falhou: índice fora\""},
        {"app_info", platform::Reply::Kind::Error, "\"o comando app_info terminou sem responder\""},
        {"list_recent", platform::Reply::Kind::Json, "1"},
        {"get_setting", platform::Reply::Kind::Error, "\"estado não registrado para \\\"dbState\\\" do comando get_setting\""},
        {"system_info_cmd", platform::Reply::Kind::Bytes, ""},
    };
    for (const Case& c : cases) {
        Answers answers;
        {
            platform::Invoke inv = answers.invoke(*host, c.command);
            EXPECT_TRUE(dispatcher.invoke_handler(inv));
        }
        ASSERT_EQ(answers.replies.size(), 1u) << c.command;
        EXPECT_EQ(answers.replies[0].second.kind, c.kind) << c.command;
        EXPECT_EQ(answers.replies[0].second.json, c.json) << c.command;
    }
    host->state().emplace<std::string>("banco");
    Answers answers;
    platform::Invoke inv = answers.invoke(*host, "get_setting");
    dispatcher.invoke_handler(inv);
    EXPECT_EQ(answers.replies.at(0).second.json, "{\"x\":1}");
}

TEST(CommandSlotsDeathTest, FillingTheWrongSlotStopsStartUp) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto body = [](CommandCall&) -> Answer { return Output::null(); };
    EXPECT_DEATH(Dispatcher(kInline, [&](CommandSlots& s) { s.fill(CommandArea::App, "db_pat", body); }),
                 "db_pat não é um comando");
    EXPECT_DEATH(Dispatcher(kInline, [&](CommandSlots& s) { s.fill(CommandArea::Docs, "db_path", body); }),
                 "db_path pertence a outra área");
    EXPECT_DEATH(Dispatcher(kInline,
                            [&](CommandSlots& s) {
                                s.fill(CommandArea::App, "db_path", body);
                                s.fill(CommandArea::App, "db_path", body);
                            }),
                 "db_path já tem tratador");
}

}  // namespace
}  // namespace ondrel::app::commands
